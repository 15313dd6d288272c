#pragma once
// Search & Replace over the notepad's text. Matches are found in the document itself,
// never in a copy of its text, so Replace All stays fast on long minutes; after a
// replacement the search goes on behind the inserted text, so it always ends.

#include "common/DefaultInstance.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RichTextBox;

class SearchFrm : public QDialog, public DefaultInstance<SearchFrm> {
  Q_OBJECT

 public:
  SearchFrm();
  ~SearchFrm() override;

  QLabel* Label1;
  QLineEdit* Text1;
  QLabel* Label2;
  QLineEdit* Text2;
  QCheckBox* Check1;
  QCheckBox* Check2;
  QPushButton* FindButton;
  QPushButton* FindNextButton;
  QPushButton* ReplaceButton;
  QPushButton* ReplaceAllButton;
  QPushButton* Command5;

  int openSelStart = 0;
  int openSelLength = 0;
  int lastMatch = 0;
  bool matchFound = false;
  int replacementCount = 0;

  void findClick();
  void findNextClick();
  void replaceClick();
  void replaceAllClick();
  void doneClick();

 private:
  int options() const;
  RichTextBox* notepadBox() const;
  bool selectionIsMatch(RichTextBox* box) const;
  void replaceSelection(RichTextBox* box);
  void setMatched(bool on);
};
