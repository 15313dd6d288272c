#pragma once
// The checklist of one case: the items the board requires, each Completed,
// Incomplete or not required, kept as one row of table CHECKLIST (checklist.mdb in the
// data folder). A new case's list comes from checklist.txt in the data folder.
//
// The window is modeless and keeps the case it was opened for, whatever the case window
// shows meanwhile; Save and Cancel are its only ways out. Print builds the report from
// checklist.rtf in the report preview (or the notepad), Note edits the row's NOTES in
// the note pop-up.

#include "common/DefaultInstance.h"

#include <QDialog>
#include <QString>
#include <QVariant>

class QAction;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TulnXPButton;

// Makes the checklist the window the case window's Checklist button opens.
void RegisterChecklist();

class checklist : public QDialog, public DefaultInstance<checklist> {
  Q_OBJECT

 public:
  checklist();
  ~checklist() override;

  QLabel* Label1;
  QLabel* Label78;  // case number
  QLabel* Label32;  // project name
  QTreeWidget* ListView2;
  QMenu* results;
  QAction *completed, *incomplete, *notrequired;
  TulnXPButton *iContinue, *iCancel, *iPrint, *iNote;

  // The case the window is loaded for; emptied when it closes.
  static QString checklistCase;

  // ---- public members ----------------------------------------------------------
  // STATUS of the list: the first letter of each status word, then "/". The argument
  // is not used.
  QString encodeArray(const QVariant& unused = QVariant()) const;
  // ITEM of the list: each item trimmed and followed by "~".
  QString encodeList() const;
  // True when the case has a stored row (the window then stands on it). A lookup that
  // fails says why and answers false with `failed` set.
  bool CaseExists(const QString& caseNumber, bool* failed = nullptr);
  static QString verboseStatus(const QString& code);

  // ---- the window's routines ---------------------------------------------------
  void Form_Activate();
  void ReloadChecklist();
  void iContinue_Click();  // Save
  void iCancel_Click();
  void PrintChecklist(int mode);
  void iNote_Click();
  // The pop-up on the list row `row` (what a right click on a selected row does).
  void openResultsMenu(int row, const QPoint& globalPos);
  int menuRow() const { return m_menuRow; }
  bool isClosing() const { return m_closing; }

  // The status word of a stored letter and how a loaded row shows it.
  static QString statusWord(QChar letter);
  // Items of a template text: trimmed non-empty lines without "~", at most 50.
  // `cut` is set when a line had to be shortened.
  static QStringList templateItems(const QString& text, bool* cut = nullptr);
  // Decodes a stored row into item texts and status words (at most 50 items).
  static void decodeRow(const QString& items, const QString& statuses, QStringList& itemTexts,
                        QStringList& statusWords);

 public slots:
  void reject() override;  // Escape: Cancel

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Form_Load();
  void newFromTemplate();
  void fillList();
  void fillStatusColumn();
  void setStatus(QTreeWidgetItem* item, const QString& word, bool bold);
  void copyListToItems();
  bool writeRow();
  bool writeNotes(const QString& notes);
  static QString changedElsewhere();
  void closeWindow();

  QVariant m_rowSeq;  // SEQ of the case's stored row (Null: none found)
  // The stored row as this window read it (SEQ Null: there was none); a save writes only
  // while the table still holds it, and so does the note for the note it read.
  QVariant m_loadedSeq, m_loadedItems, m_loadedStatus;
  QVariant m_notesSeq, m_loadedNotes;
  bool m_unreadable = false;  // the stored checklist could not be read: never saved over
  int m_menuRow = -1;
  bool m_closing = false;
};
