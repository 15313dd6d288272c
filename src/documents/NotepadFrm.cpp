/*
 * A rich text window for minutes and letters, whose text is bound to nothing, to a file or to a
 * database record. Loading sets m_origin together with m_path or with the connection, table and
 * key, and saveCommand picks its target from them. The commands report through shared globals:
 * dialogAnswer is true when a save was cancelled or failed, and notepadModified tells whether
 * there are changes to ask about. The constructor loads workPath, so a caller sets it before
 * creating the window; ShowMinutes does so and, when there is no minutes file, then binds the
 * window to the record with externalLoad.
 */
#include "documents/NotepadFrm.h"

#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "common/savetarget.h"
#include "common/services.h"
#include "controls/TulnXPButton.h"
#include "dialogs/TaskFrm.h"
#include "dialogs/dialogkit.h"
#include "documents/Editor.h"
#include "documents/PrintFrm.h"
#include "documents/RichTextBox.h"
#include "documents/SearchFrm.h"
#include "documents/cPrint.h"
#include "platform/db/connection.h"
#include "platform/db/minutestext.h"
#include "platform/db/schema.h"
#include "platform/db/recordset.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

using namespace dialogkit;

namespace {
const QString kFilter = QStringLiteral("Documents (*.rtf *.txt);;All Files (*)");
constexpr int kBoxWidth = 10800;  // 7.5 in

// Red sits in the lowest byte, then green, then blue: 33023 is 255 + 128 * 256, so it gives red
// 255, green 128, blue 0.
QColor fromRgbValue(double value) {
  const auto v = quint32(value);
  return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}
// The inverse of fromRgbValue, with the alpha channel dropped: red 255, green 128, blue 0 gives
// 33023.
double toRgbValue(const QColor& c) { return double(c.red() | (c.green() << 8) | (c.blue() << 16)); }

// The Font.. dialog: Qt's own has no colour. It starts from the selection's values
// and reports which of them the user changed.
class FontDialog : public QDialog {
 public:
  // The dialog only holds the controls. fontCommand fills them, remembers the starting values and
  // compares them after OK, which is why the members are public.
  QFontComboBox* family;
  QComboBox* size;
  QCheckBox *bold, *italic, *underline, *strike;
  QPushButton* colorButton;
  QColor color;

  FontDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FontDialog"));
    setWindowTitle(QStringLiteral("Font"));
    auto* form = new QFormLayout(this);
    family = new QFontComboBox(this);
    family->setObjectName(QStringLiteral("family"));
    family->setEditable(true);
    size = new QComboBox(this);
    size->setObjectName(QStringLiteral("size"));
    size->setEditable(true);
    for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 28, 36, 48, 72}) size->addItem(QString::number(s));
    bold = new QCheckBox(QStringLiteral("Bold"), this);
    italic = new QCheckBox(QStringLiteral("Italic"), this);
    underline = new QCheckBox(QStringLiteral("Underline"), this);
    strike = new QCheckBox(QStringLiteral("Strikeout"), this);
    colorButton = new QPushButton(QStringLiteral("Colour..."), this);
    colorButton->setObjectName(QStringLiteral("color"));
    connect(colorButton, &QPushButton::clicked, this, [this]() {
      const QColor c = QColorDialog::getColor(color, this, QStringLiteral("Colour"));
      // A cancelled colour dialog returns an invalid colour, and the earlier one then stays.
      if (c.isValid()) color = c;
    });
    form->addRow(QStringLiteral("Font:"), family);
    form->addRow(QStringLiteral("Size:"), size);
    form->addRow(bold);
    form->addRow(italic);
    form->addRow(underline);
    form->addRow(strike);
    form->addRow(QStringLiteral("Colour:"), colorButton);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
  }
};
}  // namespace

// The format bar is built before the menus because they reuse its Edit menu and its alignment
// actions. The work file is loaded last, when the box, the status panels and the change tracking
// exist.
NotepadFrm::NotepadFrm() {
  setObjectName(QStringLiteral("NotepadFrm"));
  setWindowTitle(QStringLiteral(" Recorder Pad"));

  auto* central = new QWidget(this);
  setCentralWidget(central);
  RichTextBox1 = new RichTextBox(central);
  RichTextBox1->setObjectName(QStringLiteral("RichTextBox1"));
  RichTextBox1->setFont(QFont(QStringLiteral("Courier New"), 8));
  // The filter lets this window see the box gaining focus; see eventFilter.
  RichTextBox1->installEventFilter(this);
  TulnXPButton1 = new TulnXPButton(QStringLiteral("TulnXPButton1"), QStringLiteral("Close Recorder"), central);
  connect(TulnXPButton1, &TulnXPButton::Click, this, &QWidget::close);

  bar = new FormatBar(this, RichTextBox1, FormatBar::notepadButtons(), FormatBar::Style::Notepad);
  bar->onSave = [this]() { saveCommand(); };
  bar->onOpen = [this]() { openCommand(); };
  bar->onNew = [this]() { newCommand(); };
  bar->onPrint = [this]() { printCommand(); };
  addToolBar(bar->Toolbar1);
  bar->Toolbar1->addSeparator();
  bar->Toolbar1->addWidget(bar->Combo1);
  bar->Toolbar1->addWidget(bar->Combo2);

  // The slot is a template parameter, so an entry can be given a member function or a lambda. The
  // window is the context object, so the connection ends with it.
  const auto add = [this](QMenu* menu, const char* name, const char* caption, auto slot) {
    QAction* a = menu->addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  mFile = menuBar()->addMenu(QStringLiteral("File"));
  mFile->setObjectName(QStringLiteral("mFile"));
  newdoc = add(mFile, "newdoc", "New", &NotepadFrm::newCommand);
  opendoc = add(mFile, "opendoc", "Open", &NotepadFrm::openCommand);
  savedoc = add(mFile, "savedoc", "Save", &NotepadFrm::saveCommand);
  saveasdoc = add(mFile, "saveasdoc", "Save As..", &NotepadFrm::saveAsCommand);
  mFile->addSeparator();
  printdoc = add(mFile, "printdoc", "Print..", &NotepadFrm::printCommand);
  mFile->addSeparator();
  // Exit goes through close(), so closeEvent can still ask about unsaved changes.
  Quit = add(mFile, "Quit", "Exit", &QWidget::close);

  menuBar()->addMenu(bar->medit);
  bar->medit->addSeparator();
  bar->search = add(bar->medit, "search", "Find/Replace..", &NotepadFrm::searchCommand);

  mformat = menuBar()->addMenu(QStringLiteral("Format"));
  mformat->setObjectName(QStringLiteral("mformat"));
  font = add(mformat, "font", "Font..", &NotepadFrm::fontCommand);
  mformat->addSeparator();
  mformat->addActions({bar->leftjust, bar->centerjust, bar->rightjust});

  minsert = menuBar()->addMenu(QStringLiteral("Insert"));
  minsert->setObjectName(QStringLiteral("minsert"));
  insertboard = add(minsert, "insertboard", "Insert Board Members", [this]() {
    QString text;
    // Members are numbered from 1 to 50. Blank entries are skipped and each name gets its own
    // line, so "A", "" and "B" insert "A", a line break, "B" and a line break.
    for (int i = 1; i <= 50; ++i)
      if (!boardMembers[i].trimmed().isEmpty()) text += boardMembers[i].trimmed() + QLatin1Char('\n');
    insertText(text);
  });
  insertprop = add(minsert, "insertprop", "Insert Property Info", [this]() { insertText(caseProperty); });
  insertown = add(minsert, "insertown", "Insert Owner Info", [this]() { insertText(caseOwner); });
  insertproj = add(minsert, "insertproj", "Insert Project Description", [this]() { insertText(caseProject); });
  // The lambda calls Now() when the entry is chosen, so a window left open overnight still inserts
  // the current day.
  inserdate = add(minsert, "inserdate", "Insert Today's Date",
                  [this]() { insertText(Now().toString(QStringLiteral("MM-dd-yyyy"))); });
  inserttime = add(minsert, "inserttime", "Insert Current Time",
                   [this]() { insertText(Now().toString(QStringLiteral("HH:mm:ss"))); });

  StatusBar1 = statusBar();
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  for (int i = 1; i <= 4; ++i) {
    panels[i] = new QLabel(this);
    panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
  }
  panels[3]->setToolTip(QStringLiteral("Current Time"));
  panels[4]->setToolTip(QStringLiteral("Current Date"));
  StatusBar1->addWidget(panels[1]);
  // The stretch factor gives the spare width to this panel, which shows the document's path or
  // record.
  StatusBar1->addWidget(panels[2], 1);
  StatusBar1->addPermanentWidget(panels[3]);
  StatusBar1->addPermanentWidget(panels[4]);
  m_clock = new QTimer(this);
  m_clock->setInterval(60 * 1000);
  connect(m_clock, &QTimer::timeout, this, &NotepadFrm::refreshClock);
  m_clock->start();
  // The timer first fires after a full minute, so the time and date are filled in once by hand.
  refreshClock();

  connect(RichTextBox1, &QTextEdit::textChanged, this, []() { notepadModified = true; });

  resize(px(kBoxWidth + 100), px(7000));
  if (!workPath.isEmpty()) loadWorkFile(workPath);
  // Loading the work file changes the text and so can raise the flag through textChanged; a
  // freshly loaded document must not count as edited.
  notepadModified = false;
}

NotepadFrm::~NotepadFrm() = default;

void NotepadFrm::refreshClock() {
  const QLocale locale;
  panels[3]->setText(locale.toString(Now().time(), QLocale::ShortFormat));
  panels[4]->setText(locale.toString(Now().date(), QLocale::ShortFormat));
}

void NotepadFrm::showDocName(const QString& text) { panels[2]->setText(text); }

// Shows a file and binds the window to it. A file reported as damaged but still loaded is kept
// after a warning.
void NotepadFrm::loadWorkFile(const QString& path) {
  const RichTextBox::LoadResult r = RichTextBox1->loadFile(path);
  if (!r.loaded()) {
    MsgBox(QStringLiteral("The document ") + path + QStringLiteral(" could not be opened:\n") +
               (r.status == RichTextBox::LoadStatus::Unrecognized ? QStringLiteral("Unrecognizable format.")
                                                                  : r.message),
           vb::vbExclamation, QStringLiteral(" Recorder Pad"));
    // After a failed load the window is bound to nothing, so Save asks for a name instead of
    // writing an empty document over the file that could not be read.
    RichTextBox1->clear();
    m_origin = Origin::None;
    m_path.clear();
    return;
  }
  if (r.status == RichTextBox::LoadStatus::Damaged)
    MsgBox(r.message, vb::vbExclamation, QStringLiteral(" Recorder Pad"));
  showDocName(path);
  // A merged result lives in the temporary folder and is replaced by the next merge:
  // it is no place to save a letter to.
  const bool merged =
      QFileInfo(path).absoluteFilePath() == QFileInfo(TempFolderPath() + QStringLiteral("tmp.rtf")).absoluteFilePath();
  // With no origin, Save turns into Save As, and the empty path keeps the temporary name from
  // being suggested there.
  m_origin = merged ? Origin::None : Origin::File;
  m_path = merged ? QString() : path;
}

// Binds the window to the current row of `source` and shows its minutes. It replaces the file
// origin that the constructor may have set from a template, so it has to run after the window is
// created. The connection is kept for later saves and must still be usable then.
void NotepadFrm::externalLoad(db::Recordset& source) {
  m_origin = Origin::Record;
  m_connection = source.connection();
  m_table = source.table();
  // The bookmark identifies the row again when saving, where it is matched against the rowid
  // column.
  m_key = source.bookmark();
  m_path.clear();
  m_loadedMinutes = QVariant();
  // Save writes into the record, not into the template the window may have opened:
  // the status line names the record.
  const db::Table* table = db::findTable(m_table);
  // The tests run from left to right, so the key is read only when the table is known, has a key
  // column and the row exists. Otherwise the status line just says "record".
  const QString key = table && !table->key.isEmpty() && source.hasCurrentRow() && source.hasField(table->key)
                          ? source.value(table->key).toString()
                          : QString();
  showDocName(QStringLiteral("Minutes of ") + m_table +
              (key.isEmpty() ? QStringLiteral(" record") : QStringLiteral(" record ") + key) +
              QStringLiteral(" (saved into the record)"));
  // Without a row, a MINUTES field or a value in it, the text loaded by the constructor stays,
  // which is how a template becomes the start of new minutes. m_loadedMinutes then stays null.
  if (!source.hasCurrentRow() || !source.hasField(QStringLiteral("MINUTES"))) return;
  const QVariant minutes = source.value(QStringLiteral("MINUTES"));
  if (minutes.isNull()) return;
  // The minutes are kept exactly as read, not as the box would write them, because saveCommand
  // hands them over as the state the record is expected to be in.
  m_loadedMinutes = minutes.toString();
  RichTextBox1->setTextRTF(minutes.toString());
}

// Returns true only once the file is written. The format is RTF whatever the extension. Neither
// the origin nor the change flag is touched here; that is left to the callers.
bool NotepadFrm::writeFile(const QString& path) {
  if (SaveTargetRefused(path, QStringLiteral(" Error Saving"))) return false;
  QString error;
  if (RichTextBox1->saveFile(path, RichTextBox::FileType::Rtf, &error)) return true;
  MsgBox(QStringLiteral("The document could not be saved as ") + path + QStringLiteral(":\n") + error,
         vb::vbExclamation, QStringLiteral(" Error Saving"));
  return false;
}

// dialogAnswer starts as true, meaning not saved, and turns false only at the end. Each early
// return thus reads as a failure to AskSaveChanges, which then keeps the document open. With no
// origin, saveAsCommand sets the answer itself.
void NotepadFrm::saveCommand() {
  dialogAnswer = true;
  switch (m_origin) {
    case Origin::None: saveAsCommand(); return;
    case Origin::File:
      // A meeting's minutes file is held to the same rule as the minutes memo.
      if (readOnlyUser && PathWithin(m_path, dataFolder + QStringLiteral("/mins"))) {
        MsgBox(QStringLiteral("Your account may only read records: the minutes were not saved."), vb::vbExclamation,
               QStringLiteral(" Save Changes"));
        return;
      }
      if (!writeFile(m_path)) return;
      break;
    case Origin::Record: {
      if (readOnlyUser) {
        MsgBox(QStringLiteral("Your account may only read records: the minutes were not saved."), vb::vbExclamation,
               QStringLiteral(" Save Changes"));
        return;
      }
      const QString text = RichTextBox1->textRTF();
      // Written only over the minutes this document was loaded from, so two workstations
      // saving the same record's minutes cannot both be told "saved".
      const bool writable = m_connection && !m_table.isEmpty();
      const db::CheckedWrite written =
          writable ? db::saveMinutes(*m_connection, m_table, QStringLiteral("rowid"), m_key, text, m_loadedMinutes)
                   : db::CheckedWrite::Failed;
      if (written != db::CheckedWrite::Written) {
        // The case of no connection or table has to be tested first: it is also recorded as
        // Failed, and the next branch asks m_connection for its last error.
        const QString reason =
            !writable                             ? QStringLiteral("The record cannot be written.")
            : written == db::CheckedWrite::Failed ? m_connection->lastError().text
            : written == db::CheckedWrite::Changed
                ? db::kChangedElsewhere + QStringLiteral(
                                              "\nSave the document to a file with Save As, or open the "
                                              "record's minutes again to see what was saved.")
                : QStringLiteral("The record no longer exists.");
        MsgBox(QStringLiteral("The minutes could not be saved:\n") + reason, vb::vbExclamation,
               QStringLiteral(" Error Saving"));
        return;
      }
      // The text just written becomes the expected state for the next save. After loading A and
      // saving B, a later save of C must be compared with B; still holding A would make this
      // window's own save look like someone else's change.
      m_loadedMinutes = text;
      minutesSaved = true;
      break;
    }
  }
  dialogAnswer = false;
  notepadModified = false;
}

// Cancelling the file dialog or failing to write leaves dialogAnswer true and the old origin in
// place, so a later Save still goes where it went before.
void NotepadFrm::saveAsCommand() {
  dialogAnswer = true;
  const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Save a Document"), m_path, kFilter, nullptr,
                                                    QFileDialog::DontUseNativeDialog);
  if (name.isEmpty() || !writeFile(name)) return;
  tookFile(name);
}

// The document now belongs to the file `name`: later saves go there.
void NotepadFrm::tookFile(const QString& name) {
  // This also cuts a document loose from its record: the connection, table and key keep their
  // values, but saveCommand no longer reads them once the origin is File.
  m_origin = Origin::File;
  m_path = name;
  currentDocName = name;
  dialogAnswer = false;
  notepadModified = false;
  showDocName(currentDocName);
}

// The answer ends as false only when tookFile has bound the new file. If the changes are not
// settled, no file is chosen or the load fails, it is true and the origin is unchanged.
void NotepadFrm::openCommand() {
  dialogAnswer = false;
  if (!AskSaveChanges()) return;
  dialogAnswer = true;
  const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Load a Document"), QString(), kFilter,
                                                    nullptr, QFileDialog::DontUseNativeDialog);
  if (name.isEmpty()) return;
  const RichTextBox::LoadResult r = RichTextBox1->loadFile(name);
  if (r.status == RichTextBox::LoadStatus::Unrecognized) {
    MsgBox(QStringLiteral("Unrecognizable format."), vb::vbOKOnly);
    return;
  }
  if (!r.loaded()) {
    MsgBox(QStringLiteral("The document ") + name + QStringLiteral(" could not be opened:\n") + r.message,
           vb::vbExclamation, QStringLiteral(" Recorder Pad"));
    return;
  }
  if (r.status == RichTextBox::LoadStatus::Damaged)
    MsgBox(r.message, vb::vbExclamation, QStringLiteral(" Recorder Pad"));
  tookFile(name);
}

void NotepadFrm::newCommand() {
  if (!AskSaveChanges()) return;
  RichTextBox1->clear();
  m_origin = Origin::None;
  m_path.clear();
  // Clearing the box raises the flag through textChanged, so it is lowered after clear(), not
  // before.
  notepadModified = false;
  showDocName(QString());
}

// Returns true when the current text may be replaced: nothing was changed, the save succeeded, or
// the user answered No. On false dialogAnswer is true as well.
bool NotepadFrm::AskSaveChanges() {
  dialogAnswer = false;
  if (!notepadModified) return true;
  const int answer = MsgBox(QStringLiteral("Do you want to save the file?"), vb::vbYesNoCancel | vb::vbQuestion,
                            QStringLiteral("Save Changes"));
  if (answer == vb::vbYes) {
    saveCommand();
    // Yes is not enough by itself: the save may have failed, or its Save As dialog may have been
    // cancelled, and the text must then stay.
    if (dialogAnswer) return false;
  } else if (answer != vb::vbNo) {
    // An answer other than Yes or No counts as Cancel.
    dialogAnswer = true;
    return false;
  }
  notepadModified = false;
  return true;
}

void NotepadFrm::closeEvent(QCloseEvent* event) {
  dialogAnswer = false;
  if (notepadModified && !AskSaveChanges()) {
    // Ignoring the event keeps the window open with its text when the user cancels or the save
    // fails.
    event->ignore();
    return;
  }
  notepadModified = false;
  event->accept();
}

void NotepadFrm::printCommand() {
  // The print dialog reads its choices from these globals, numbered from 1; here the notepad is
  // the only one.
  printChoiceCount = 1;
  printChoices[1] = QStringLiteral("Current Notepad");
  PrintFrm::showModal();
  if (dialogAnswer) return;
  TaskFrm* wait = TaskFrm::instance();
  wait->Label1->setText(QStringLiteral("Printing to default printer..."));
  wait->setProgress(0);
  wait->show();
  wait->repaint();
  // The wait window stays at least 2 s, so a quick job is still seen to happen.
  const QDateTime shown = Now();
  if (Editor::exists()) Editor::existing()->clearBoxes();
  // Pending events are handled now so that the wait window can be drawn before printing occupies
  // this thread.
  QApplication::processEvents();
  PauseSeconds(1);
  cPrint::PrintRichText(RichTextBox1, 0);
  // The time already spent counts towards the 2 s: if the pause and the job took 1.3 s, 0.7 s are
  // left, and after a job of several seconds the value is negative and no pause follows.
  const double left = 2.0 - shown.msecsTo(Now()) / 1000.0;
  if (left > 0) PauseSeconds(left);
  TaskFrm::unload();
}

// Applies to the selection only those attributes that the user changed in the dialog, and
// remembers them in the typingFont globals, from which ApplyTypingFont formats an empty document.
void NotepadFrm::fontCommand() {
  RichTextBox* box = ActiveRichTextBox();
  if (!box) box = RichTextBox1;
  FontDialog dialog(this);
  const std::optional<QString> name = box->selFontName();
  const std::optional<double> size = box->selFontSize();
  if (name) dialog.family->setCurrentFont(QFont(*name));
  // The edit text is set after the current font so that the field shows the exact name from the
  // selection, or nothing when the box reports none.
  dialog.family->setEditText(name.value_or(QString()));
  dialog.size->setEditText(size ? QString::number(*size) : QString());
  dialog.bold->setChecked(box->selBold().value_or(false));
  dialog.italic->setChecked(box->selItalic().value_or(false));
  dialog.underline->setChecked(box->selUnderline().value_or(false));
  dialog.strike->setChecked(box->selStrikethru().value_or(false));
  dialog.color = box->selColor().value_or(QColor(Qt::black));
  // The starting values are read back from the controls, not from the box, so both sides of the
  // later comparison have the same form. If the box reports no size, the field starts blank, and
  // OK without typing leaves the sizes in the selection alone.
  const QString name0 = dialog.family->currentText(), size0 = dialog.size->currentText();
  const bool b0 = dialog.bold->isChecked(), i0 = dialog.italic->isChecked(), u0 = dialog.underline->isChecked(),
             s0 = dialog.strike->isChecked();
  const QColor c0 = dialog.color;
  if (dialog.exec() != QDialog::Accepted) {
    formatRefreshOff = false;
    return;
  }
  formatRefreshOff = true;
  if (dialog.family->currentText() != name0 && !dialog.family->currentText().trimmed().isEmpty()) {
    typingFontName = dialog.family->currentText().trimmed();
    box->setSelFontName(typingFontName);
  }
  // A size that does not come out above zero, such as a cleared field, is ignored.
  if (dialog.size->currentText() != size0 && Val(dialog.size->currentText()) > 0) {
    typingFontSize = float(Val(dialog.size->currentText()));
    box->setSelFontSize(typingFontSize);
  }
  // The assignment inside the call stores the new value for later typing and passes the same value
  // to the box.
  if (dialog.bold->isChecked() != b0) box->setSelBold(typingFontBold = dialog.bold->isChecked());
  if (dialog.italic->isChecked() != i0) box->setSelItalic(typingFontItalic = dialog.italic->isChecked());
  if (dialog.underline->isChecked() != u0) box->setSelUnderline(typingFontUnderline = dialog.underline->isChecked());
  if (dialog.strike->isChecked() != s0) box->setSelStrikethru(typingFontStrikethru = dialog.strike->isChecked());
  if (dialog.color != c0) {
    // The global holds the colour as a number, which ApplyTypingFont turns back with fromRgbValue.
    typingFontColor = toRgbValue(dialog.color);
    box->setSelColor(dialog.color);
  }
  notepadModified = true;
  formatRefreshOff = false;
}

void NotepadFrm::searchCommand() {
  searchEditor = RichTextBox1;
  searchTarget = RichTextBox1;
  SearchFrm* dialog = SearchFrm::instance();
  // It belongs to the notepad, so the window manager keeps it above the notepad.
  if (dialog->parentWidget() != this) dialog->setParent(this, dialog->windowFlags() | Qt::Dialog);
  // The dialog goes to the left of the notepad but not past the screen coordinate 0: with the
  // notepad at 300 and a dialog 400 wide, -100 becomes 0. Changing the parent hides a Qt window,
  // so show() has to follow.
  dialog->move(std::max(0, frameGeometry().left() - dialog->frameGeometry().width()), frameGeometry().top());
  dialog->show();
  dialog->activateWindow();
  dialog->Text1->setFocus();
}

// Inserts at the cursor of the active text box, or of the notepad's own box when none is active.
// Selected text there is replaced, as QTextCursor does.
void NotepadFrm::insertText(const QString& text) {
  RichTextBox* box = ActiveRichTextBox();
  if (!box) box = RichTextBox1;
  box->textCursor().insertText(text);
  notepadModified = true;
}

void NotepadFrm::ApplyTypingFont() {
  // The earlier value is put back at the end instead of plain false, so a caller that had already
  // raised the flag keeps it raised.
  const bool kept = formatRefreshOff;
  formatRefreshOff = true;
  if (RichTextBox* box = ActiveRichTextBox()) {
    // An empty name or a size of 0 means that none has been chosen, and the box keeps its own.
    if (!typingFontName.isEmpty()) box->setSelFontName(typingFontName);
    if (typingFontSize > 0) box->setSelFontSize(typingFontSize);
    box->setSelBold(typingFontBold);
    box->setSelItalic(typingFontItalic);
    box->setSelUnderline(typingFontUnderline);
    box->setSelColor(fromRgbValue(typingFontColor));
  }
  formatRefreshOff = kept;
}

bool NotepadFrm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == RichTextBox1 && event->type() == QEvent::FocusIn) {
    if (RichTextBox1->textLength() == 0) {
      // Formatting an empty document is no change of it.
      const bool modified = notepadModified;
      ApplyTypingFont();
      notepadModified = modified;
    }
    activeTextBox = RichTextBox1;
    bar->SelChange();
  }
  // The focus event is only observed; passing it on lets the box take the focus as usual.
  return QMainWindow::eventFilter(watched, event);
}

void NotepadFrm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The width is set on the first showing only, so a width the user chose later survives hiding
  // and showing the window again.
  if (!m_sized) {
    m_sized = true;
    resize(px(kBoxWidth + 100), height());
  }
}

void NotepadFrm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Qt sends this event both when the window becomes active and when it stops being so; only the
  // first case goes on.
  if (event->type() != QEvent::ActivationChange || !isActiveWindow()) return;
  // Another program may have filled the clipboard while this window was inactive, so it is looked
  // at again on activation.
  if (const QMimeData* data = QApplication::clipboard()->mimeData();
      data && (data->hasText() || data->hasImage() || data->hasFormat(QStringLiteral("text/rtf"))))
    pasteAvailable = true;
  RichTextBox1->setFocus();
  bar->SelChange();
  bar->BuildFontList();
  bar->sizeLists();
}

void NotepadFrm::resizeEvent(QResizeEvent* event) {
  // Below the minimum the window is enlarged and the layout is left to the resize event that this
  // causes. That event meets both limits, so the correction does not repeat.
  if (width() < px(7875) || height() < px(4035)) {
    resize(std::max(width(), px(7875)), std::max(height(), px(4035)));
    return;
  }
  QMainWindow::resizeEvent(event);
  QWidget* c = centralWidget();
  const int buttonHeight = px(375);
  // The 180 units are three gaps of 60: above the box, between box and button, and below the
  // button. The button starts 1800 from the right edge and is 1740 wide, which leaves 60 there
  // too.
  RichTextBox1->setGeometry(px(60), px(60), c->width() - px(120), c->height() - buttonHeight - px(180));
  TulnXPButton1->setGeometry(c->width() - px(1800), c->height() - buttonHeight - px(60), px(1740), buttonHeight);
}

// Opens a meeting's minutes from their file when it exists, otherwise from the record, with the
// window's template as the starting text. Returns false only when the user keeps the unsaved
// changes of an open notepad.
bool ShowMinutes(const QString& windowCode, const QString& fileName, db::Recordset& rows) {
  // The minutes replace what the notepad shows: its unsaved changes are asked about
  // first, and an open notepad is made again so that it loads the new document.
  if (NotepadFrm::exists()) {
    if (!NotepadFrm::existing()->AskSaveChanges()) return false;
    NotepadFrm::unload();
  }
  libraryPrefix = dataFolder + QStringLiteral("/mins/");
  // The extension is added only when missing: "a" becomes "a.rtf", while "a.RTF" stays as it is.
  const QString name =
      fileName.endsWith(QStringLiteral(".rtf"), Qt::CaseInsensitive) ? fileName : fileName + QStringLiteral(".rtf");
  const QString file = libraryPrefix + name;
  // An empty name would have become ".rtf", so it is ruled out first. When the file exists the
  // notepad is bound to it and `rows` is not used; Save then writes the file.
  if (!fileName.isEmpty() && QFileInfo(file).isFile()) {
    workPath = file;
    NotepadFrm* pad = NotepadFrm::instance();
    pad->show();
    pad->raise();
    pad->activateWindow();
    return true;
  }
  libraryFileNumber = 0;
  workPath = libraryPrefix + windowCode + QStringLiteral("Template1.rtf");
  // Without its template the minutes start from an empty document.
  const QString template_ = workPath;
  // An empty workPath makes the constructor skip loading, so a missing template brings up no error
  // message. The path is put back once the window exists.
  if (!QFileInfo(template_).isFile()) workPath.clear();
  NotepadFrm* pad = NotepadFrm::instance();
  workPath = template_;
  // The constructor has bound the window to the template file. Without this call Save would write
  // the minutes over the template.
  pad->externalLoad(rows);
  // Filling the box from the record is not an edit by the user, so closing right away must not ask
  // to save.
  notepadModified = false;
  pad->show();
  pad->raise();
  pad->activateWindow();
  return true;
}
