#pragma once
// The letterhead editor: edits gTitle.rtf of the forms folder, the "%mh" of every
// letter. The file and `letterhead` change only on OK, and the file is replaced whole,
// since start-up cannot go on without it.

#include "common/DefaultInstance.h"
#include "documents/FormatBar.h"

#include <QDialog>

class QLabel;
class QPushButton;
class RichTextBox;

class HeaderFrm : public QDialog, public DefaultInstance<HeaderFrm> {
  Q_OBJECT

 public:
  HeaderFrm();

  QLabel* Label10;
  FormatBar* bar;
  RichTextBox* RichTextBox1;
  QLabel* Label2;
  QLabel* Label3;  // says when the file is missing
  QPushButton* Command1;
  QPushButton* Command2;

  static QString headerFile();
  // Loads gTitle.rtf; a missing or unreadable file leaves the editor on `letterhead`.
  void Loadheader();
  void tbrHandler(int index) { bar->tbrHandler(index); }
  void SelChange() { bar->SelChange(); }
  // OK: writes the file and `letterhead`, then closes; a failure keeps the window.
  void okCommand();

  // Enter: a new paragraph in the alignment and the font of the line it follows.
  void newLine();

 protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};
