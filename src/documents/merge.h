#pragma once
// The template merge: the print layer's placeholders, the addressee lines, the
// letter merge of a window's record, the windows' template lists and the hand-over
// of a merged page to the notepad.

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class RichTextBox;

// Sets addresseeName, addresseeStreet and addresseeCityStateZip from a name and a
// one-line address split at its first comma.
void SplitAddress(const QString& name, const QString& address);

// Fills the print-layer codes in the box: "##", "%dl", "%ds", "%tm", the reserved
// codes (erased), "%mh", "%nm", "%ad", "%zp", the pictures "%pi", "%si", "%lo" and
// the numbered values "%01".."%25", "%$01".."%$25".
void FillLetterPlaceholders(RichTextBox* box);

// The case a letter takes its case values from, for a window bound to a case of its own
// (the fees and bonds windows): its addressee lines (split by SplitAddress) and the fill
// of the case's placeholders, both from that case's stored row.
struct LetterCase {
  QString name, address;
  std::function<void(RichTextBox*)> fill;
};

// Merges the template (a file name in the forms folder) with the record of the
// window `windowCode` and a case: `ofCase` when given, else the case the case window
// shows. Into the report preview or, with editBeforePrint, into the notepad. False,
// after telling the user, when the template cannot be used.
bool MergeLetter(const QString& templateName, int windowCode, const std::optional<LetterCase>& ofCase = std::nullopt);

// One entry of a window's template list.
struct TemplateEntry {
  QString title, file;
};
// Reads `path` (a window code followed by "custom.txt"): the count on the first line,
// rounded, then title and file lines, trimmed; at most `cap` entries, and only the
// pairs present.
QList<TemplateEntry> ReadTemplateList(const QString& path, int cap);
// The path of a window's list: formsFolder + "/" + code + "custom.txt".
QString TemplateListPath(int windowCode);

// Saves the page body as tmp.rtf in the private temporary folder, sets
// currentDocName and workPath to it and opens the notepad. False, after saying so,
// when the file cannot be written.
bool EditBeforePrint(RichTextBox* body);
