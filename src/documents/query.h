#pragma once
// Memo forms and the label run: the template of a label, a case letter or a roster
// put into the report preview's page body, and the loop that prints one label per
// record into the cells of the chosen sheet.

#include <functional>

class RichTextBox;

namespace query {

// Loads the template named by labelTemplate into the report preview's page body
// (names beginning "LAB", in any case, from the program folder's labels folder, others
// from its forms folder); "roster" prints the page body instead. A missing "lab.rtf"
// gives the built-in three-line label. False, after telling the user, when nothing
// could be loaded or printed; an empty name loads nothing and is no failure.
bool DoMemoForm();

// The built-in label template: "%nm", "%ad" and "%zp" in Arial 10 point.
extern const char* const kBuiltInLabel;

// Prints `count` labels on the sheet the label dialog chose, from labelStartRow and
// labelStartColumn on: for each label the template (labelTemplate) is loaded afresh,
// `fill`(index, page body) fills it, and it is printed into its cell; a new sheet
// starts only when another label follows. The sheet's offsets become the top and left
// margins. False when the printer or a template failed (the user was told); `printed`
// then says how many labels went out before the failure.
bool PrintLabels(int count, const std::function<void(int index, RichTextBox* body)>& fill, int* printed = nullptr);

}  // namespace query
