#pragma once
// The notepad: edits a merged letter before it is printed, the minutes memo of a
// record, or any rich-text file. It remembers where its document came from and saves
// only there: a record's MINUTES (by the row's key, not the window's moving row set),
// a file, or nowhere (a new document or a merged result), when Save asks for a name.

#include "common/DefaultInstance.h"
#include "documents/FormatBar.h"

#include <QMainWindow>
#include <memory>

class QLabel;
class QMenu;
class QStatusBar;
class QTimer;
class RichTextBox;
class TulnXPButton;
namespace db {
class Connection;
class Recordset;
}  // namespace db

class NotepadFrm : public QMainWindow, public DefaultInstance<NotepadFrm> {
  Q_OBJECT

 public:
  NotepadFrm();
  ~NotepadFrm() override;

  RichTextBox* RichTextBox1;
  FormatBar* bar;
  QStatusBar* StatusBar1;
  QLabel* panels[5];  // 1..4
  TulnXPButton* TulnXPButton1;
  QMenu* mFile;
  QMenu* mformat;
  QMenu* minsert;
  QAction *newdoc, *opendoc, *savedoc, *saveasdoc, *printdoc, *Quit;
  QAction *font, *insertboard, *insertprop, *insertown, *insertproj, *inserdate, *inserttime;

  enum class Origin { None, File, Record };
  Origin origin() const { return m_origin; }
  QString originPath() const { return m_path; }

  // Takes the MINUTES of the row set's current row (a Null memo keeps the document)
  // and makes that row the place Save writes to.
  void externalLoad(db::Recordset& source);

  void SelChange() { bar->SelChange(); }
  void tbrHandler(int index) { bar->tbrHandler(index); }

  // The commands; each leaves dialogAnswer True when it was cancelled or failed.
  void saveCommand();
  void saveAsCommand();
  void tookFile(const QString& name);
  void openCommand();
  void newCommand();
  void printCommand();
  void fontCommand();
  void searchCommand();
  void insertText(const QString& text);
  // The save prompt: True when the caller may go on.
  bool AskSaveChanges();

  // Date and time panels.
  void refreshClock();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void loadWorkFile(const QString& path);
  bool writeFile(const QString& path);
  void ApplyTypingFont();
  void showDocName(const QString& text);

  Origin m_origin = Origin::None;
  QString m_path;
  std::shared_ptr<db::Connection> m_connection;
  QString m_table;
  QVariant m_key;
  // MINUTES as the record held it when loaded or last saved: a save is written only
  // while the record still holds it.
  QVariant m_loadedMinutes;
  bool m_sized = false;
  QTimer* m_clock;
};

// Shows a record's minutes in the notepad: the file <data folder>/mins/<fileName>
// (".rtf" added unless the name ends with it) when there is one; otherwise the window's
// template (<code>Template1.rtf, code "04" for meetings, "08" actions, "12" issues;
// an empty document without it) with the row's MINUTES over it, saved back to that
// row. A notepad with unsaved changes asks first; false when the user cancelled.
bool ShowMinutes(const QString& windowCode, const QString& fileName, db::Recordset& rows);
