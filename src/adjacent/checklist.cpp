/*
 * Shows one case's checklist as items with a status each, lets the user mark them, and stores,
 * prints or annotates the result. Opening takes the case number from the case window, reads its
 * CHECKLIST row (or checklist.txt when there is none) into the shared checklistItems slots, and
 * fills the list from those. From then on the list widget holds the marks; saving and printing
 * copy it back into the slots first. Save compares the stored row with the values loaded, so a
 * load must come first. Closing empties checklistCase, so the next opening loads afresh.
 */
#include "adjacent/checklist.h"

#include "cases/FormRegistry.h"
#include "cases/ZPermits.h"
#include "common/mainfrm.h"
#include "common/reportcolumns.h"
#include "common/msgbox.h"
#include "common/services.h"
#include "controls/TulnXPButton.h"
#include "dialogs/TaskFrm.h"
#include "dialogs/dialogkit.h"
#include "documents/Editor.h"
#include "documents/RichTextBox.h"
#include "documents/merge.h"
#include "documents/placeholders.h"
#include "parcels/Postit.h"
#include "platform/db/connection.h"
#include "platform/rtf/rtf.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTreeWidget>

// The case whose list is loaded. Empty means that no list is loaded: Form_Load then reads one, and
// Save refuses to write.
QString checklist::checklistCase;

namespace {
constexpr int kWidth = 6960, kHeight = 6120;  // twips
// Both columns together take 6400 of the list's 6720 twips (kWidth - 240), which leaves 320 for
// the frame and a scroll bar.
constexpr int kItemColumnWidth = 5200, kStatusColumnWidth = 1200;
// A template line is one item's caption; a longer one is not a caption.
constexpr int kMaxItemLength = 250;
// checklist.txt is a short list; what lies beyond this is never read.
constexpr qint64 kMaxTemplateBytes = 4 << 20;

const QColor kGreen(0, 128, 0), kBlue(0, 0, 255), kBlack(0, 0, 0);

// Only the first letter of a status word is stored, so the three words must keep different
// initials, and these must agree with statusWord(). The same words are compared as text in
// setStatus() and PrintChecklist(), so a status has to be set through these functions and not by a
// menu caption such as "Not Required".
QString completedWord() { return QStringLiteral("Completed"); }
QString incompleteWord() { return QStringLiteral("Incomplete"); }
QString notRequiredWord() { return QStringLiteral("N/R"); }

// The slot after the last item: item "~", status "/".
void putEndMarker(int slot) { checklistItems[slot] = {QStringLiteral("~"), QStringLiteral("/")}; }
// Both halves must match: an item whose status is a real word does not end the list, whatever its
// text.
bool isEndMarker(const ChecklistSlot& slot) {
  return slot.item == QLatin1String("~") && slot.status == QLatin1String("/");
}

QString checklistFile() { return dataFolder + QStringLiteral("/checklist.mdb"); }

// The checklist database, or nullptr after saying why it cannot be opened.
std::shared_ptr<db::Connection> openChecklistDb() {
  db::Error error;
  auto connection = db::Connection::open(checklistFile(), &error);
  // The user has been told by the time nullptr is returned, so callers just give up without a
  // second message.
  if (!connection)
    MsgBox(QStringLiteral("The checklist database ") + checklistFile() + QStringLiteral(" cannot be opened:\r\n") +
               error.text,
           vb::vbCritical, QStringLiteral(" Checklist"));
  return connection;
}

// The trimmed text of one box of the case window, or an empty string when that window does not
// exist. With no case window the checklist therefore has an empty case number, which Save refuses.
QString caseWindowBox(int index) {
  ZPermits* cases = ZPermits::existing();
  return cases ? RecordForm::controlText(cases->box(index)).trimmed() : QString();
}

// The notes pop-up's picture: a folded yellow sheet with two lines.
QPixmap notePicture() {
  QPixmap pixmap(18, 18);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(QColor(0x80, 0x70, 0x00));
  p.setBrush(QColor(0xFF, 0xF0, 0x60));
  p.drawRect(2, 2, 13, 13);
  p.drawLine(5, 7, 12, 7);
  p.drawLine(5, 10, 12, 10);
  return pixmap;
}

// A printer drawn in three parts. The grey body is painted over the foot of the upper sheet, and
// the lower sheet over the body, so the order of the calls matters.
QPixmap printerPicture() {
  QPixmap pixmap(18, 18);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(QColor(0x30, 0x30, 0x30));
  p.setBrush(Qt::white);
  p.drawRect(5, 1, 8, 6);
  p.setBrush(QColor(0x90, 0x90, 0x90));
  p.drawRect(1, 7, 16, 7);
  p.setBrush(Qt::white);
  p.drawRect(5, 12, 8, 5);
  return pixmap;
}
}  // namespace

void RegisterChecklist() {
  RegisterFormOpener(QStringLiteral("checklist"), [] {
    // A checklist on its way out (saved or cancelled a moment ago) is not brought back:
    // the next one loads the case shown now.
    if (checklist::exists() && checklist::existing()->isClosing()) checklist::unload();
    return static_cast<QWidget*>(checklist::instance());
  });
}

// Builds the controls, wires them up and loads the list last: Form_Load() writes into the labels
// and the list, so both must exist by then.
checklist::checklist() {
  using namespace dialogkit;
  setObjectName(QStringLiteral("checklist"));
  setWindowTitle(QStringLiteral("  Checklist"));
  // Save and Cancel are the ways out: no close, minimise or maximise box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(false);

  Label1 = label(this, "Label1",
                 QStringLiteral("Click on the checklist item to highlight it. Once highlighted, use right-mouse click "
                                "to set its status from the pop-up menu."),
                 120, 90, kWidth - 240, 480);
  Label1->setWordWrap(true);
  QLabel* caseCaption = label(this, QStringLiteral("Case:"), 120, 660, 600, 285);
  Label78 = label(this, "Label78", QString(), 720, 660, 1800, 285);
  QLabel* projectCaption = label(this, QStringLiteral("Project:"), 2640, 660, 780, 285);
  Label32 = label(this, "Label32", QString(), 3420, 660, kWidth - 3540, 285);
  QFont bold = Label78->font();
  bold.setBold(true);
  Label78->setFont(bold);
  Label32->setFont(bold);
  for (QLabel* l : {caseCaption, Label78, projectCaption, Label32}) l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  ListView2 = new QTreeWidget(this);
  ListView2->setObjectName(QStringLiteral("ListView2"));
  ListView2->setRootIsDecorated(false);
  ListView2->setAllColumnsShowFocus(true);
  ListView2->setUniformRowHeights(true);
  ListView2->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView2->setContextMenuPolicy(Qt::CustomContextMenu);
  ListView2->header()->setStretchLastSection(false);
  place(ListView2, 120, 1020, kWidth - 240, kHeight - 1020 - 720);

  results = new QMenu(this);
  results->setObjectName(QStringLiteral("results"));
  completed = results->addAction(QStringLiteral("Completed"));
  completed->setObjectName(QStringLiteral("completed"));
  incomplete = results->addAction(QStringLiteral("Incomplete"));
  incomplete->setObjectName(QStringLiteral("incomplete"));
  notrequired = results->addAction(QStringLiteral("Not Required"));
  notrequired->setObjectName(QStringLiteral("notrequired"));

  // Positions are in twips: the buttons start at 6120 - 570 = 5550 and are 390 high, ending 180
  // above the lower edge. The list ends at 1020 + 4380 = 5400, so a change to its height must stay
  // clear of 5550.
  const int buttonTop = kHeight - 570;
  iPrint =
      button(this, "iPrint", QStringLiteral("Print "), QStringLiteral(" Print Checklist "), 120, buttonTop, 1200, 390);
  iPrint->setPictureNormal(printerPicture());
  iNote = button(this, "iNote", QString(), QStringLiteral(" Notepad"), 1440, buttonTop, 600, 390);
  iNote->setPictureNormal(notePicture());
  iContinue = button(this, "iContinue", QStringLiteral("Save"), QStringLiteral(" Save Checklist and Exit "),
                     kWidth - 2760, buttonTop, 1260, 390);
  iCancel = button(this, "iCancel", QStringLiteral("Cancel"), QStringLiteral(" Cancel "), kWidth - 1380, buttonTop,
                   1260, 390);

  // A right click on a row selects that row first, so the menu acts on what was clicked. A click
  // on the empty area below falls back to the current row, and does nothing unless that row is
  // selected.
  connect(ListView2, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    QTreeWidgetItem* item = ListView2->itemAt(pos);
    if (item) ListView2->setCurrentItem(item);
    else item = ListView2->currentItem();
    if (!item || !item->isSelected()) return;
    openResultsMenu(ListView2->indexOfTopLevelItem(item), ListView2->viewport()->mapToGlobal(pos));
  });
  // The row is looked up when a menu entry is triggered, from the number openResultsMenu() stored.
  // A row that no longer exists gives nullptr and nothing is marked. Any status chosen here is
  // shown bold, whereas after loading only Completed is.
  const auto mark = [this](const QString& word) {
    if (QTreeWidgetItem* item = ListView2->topLevelItem(m_menuRow)) setStatus(item, word, true);
  };
  connect(completed, &QAction::triggered, this, [mark] { mark(completedWord()); });
  connect(incomplete, &QAction::triggered, this, [mark] { mark(incompleteWord()); });
  connect(notrequired, &QAction::triggered, this, [mark] { mark(notRequiredWord()); });
  connect(iContinue, &TulnXPButton::Click, this, &checklist::iContinue_Click);
  connect(iCancel, &TulnXPButton::Click, this, &checklist::iCancel_Click);
  connect(iPrint, &TulnXPButton::Click, this, [this] { PrintChecklist(1); });
  connect(iNote, &TulnXPButton::Click, this, &checklist::iNote_Click);

  centreFixed(this, kWidth, kHeight);
  Form_Load();
}

// The notes writer holds a pointer to this window, so it must be removed before the window is
// gone.
checklist::~checklist() {
  // The note pop-up writes into no closed checklist.
  Postit::setChecklistNotesWriter({});
  postitForChecklist = false;
  checklistCase.clear();
}

// ---------------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------------
void checklist::Form_Load() {
  Label32->setText(caseWindowBox(69));
  Label78->setText(caseWindowBox(1));
  // Save and Cancel empty the case, so every opening reads the list of the case shown.
  if (checklistCase.isEmpty() || checklistCase != currentCase) ReloadChecklist();
  currentCase = checklistCase;
  currentProject = checklistCase;
}

// Makes this window the target of the notes pop-up. It runs on each activation and again from
// iNote_Click(), because the writer is shared and closing the checklist clears it.
void checklist::Form_Activate() {
  postitForChecklist = true;
  Postit::setChecklistNotesWriter([this](const QString& notes) { return writeNotes(notes); });
  TaskFrm::unload();
}

void checklist::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Qt sends ActivationChange both when the window gains and when it loses the focus; only the
  // gain counts here.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
}

// Reads the list of the case shown in the case window into the slots and then into the widget.
// There are three outcomes: a failed read gives an empty list flagged m_unreadable, no row gives a
// list from the template, and a row is decoded.
void checklist::ReloadChecklist() {
  checklistCase = caseWindowBox(1);
  currentCase = checklistCase;

  listColumnCount = 2;
  // The column arrays count from 1 while the header's sections count from 0, hence the c + 1 when
  // the widths are applied.
  listColumnCaptions[1] = QStringLiteral(" Item ");
  listColumnCaptions[2] = QStringLiteral(" Checklist ");
  listColumnWidths[1] = kItemColumnWidth;
  listColumnWidths[2] = kStatusColumnWidth;
  ListView2->clear();
  ListView2->setColumnCount(listColumnCount);
  ListView2->setHeaderLabels({listColumnCaptions[1], listColumnCaptions[2]});
  for (int c = 0; c < listColumnCount; ++c)
    ListView2->header()->resizeSection(c, dialogkit::px(listColumnWidths[c + 1]));

  // The loaded values are what Save compares the stored row with, so those of an earlier list must
  // go first. A null m_loadedSeq afterwards means that no row was found for the case.
  m_rowSeq = m_loadedSeq = m_loadedItems = m_loadedStatus = QVariant();
  m_unreadable = false;
  std::vector<QVariantList> rows;
  bool ok = false;
  if (auto connection = openChecklistDb()) {
    // CASE is an SQL keyword and has to be quoted as a column name. If a case has several rows,
    // the one with the lowest SEQ is used; CaseExists() and writeRow() sort the same way and so
    // find the same row.
    rows = connection->rows(QStringLiteral("SELECT ITEM, STATUS, SEQ FROM CHECKLIST WHERE \"CASE\" = ? ORDER BY SEQ"),
                            {checklistCase}, &ok);
    if (!ok)
      MsgBox(QStringLiteral("The checklist of case ") + checklistCase + QStringLiteral(" cannot be read:\r\n") +
                 connection->lastError().text,
             vb::vbCritical, QStringLiteral(" Checklist"));
  }
  if (!ok) {
    // Whatever is stored stays as it is: a list made up now must not be saved over it.
    m_unreadable = true;
    putEndMarker(1);
  } else if (rows.empty()) {
    newFromTemplate();
  } else {
    m_rowSeq = m_loadedSeq = rows.front().at(2);
    // Kept exactly as stored, not as decoded, because the check before an update compares them
    // with the columns themselves.
    m_loadedItems = rows.front().at(0);
    m_loadedStatus = rows.front().at(1);
    QStringList texts, words;
    decodeRow(rows.front().at(0).toString(), rows.front().at(1).toString(), texts, words);
    // decodeRow() returns at most kChecklistCapacity texts and one word for each, so the slots
    // filled are 1 to the capacity and the end marker needs one slot more.
    for (int k = 0; k < texts.size(); ++k) checklistItems[k + 1] = {texts.at(k), words.at(k)};
    putEndMarker(texts.size() + 1);
  }
  fillList();
  fillStatusColumn();
}

// Splits the template text into captions, one per line, skipping blank lines and stopping at the
// capacity. Either line-end character ends a line, so "Survey\r\nDeed" yields "Survey", an empty
// piece that is dropped, and "Deed". *cut becomes true when a caption had to be shortened; cut may
// be null.
QStringList checklist::templateItems(const QString& text, bool* cut) {
  QStringList items;
  if (cut) *cut = false;
  qsizetype start = 0;
  while (start <= text.size() && items.size() < kChecklistCapacity) {
    qsizetype end = start;
    while (end < text.size() && text.at(end) != QLatin1Char('\n') && text.at(end) != QLatin1Char('\r')) ++end;
    // A "~" would split the item when the list is read back, and shift every status after it.
    QString line = text.mid(start, end - start).remove(QLatin1Char('~')).trimmed();
    // The length is measured after the "~" characters and outer blanks are gone, so a line of 252
    // characters that includes two "~" still fits in 250. The second trim removes a blank left at
    // the cut.
    if (line.size() > kMaxItemLength) {
      line = line.left(kMaxItemLength).trimmed();
      if (cut) *cut = true;
    }
    if (!line.isEmpty()) items << line;
    if (end >= text.size()) break;
    start = end + 1;
  }
  return items;
}

// Makes the first list of a case: every template line becomes an item marked N/R. Nothing is
// stored until Save. A template that is missing, unreadable or not text leads to a message and an
// empty list, with the end marker in slot 1.
void checklist::newFromTemplate() {
  const QString path = dataFolder + QStringLiteral("/checklist.txt");
  QStringList items;
  QFile file(path);
  QString problem;
  if (!file.open(QIODevice::ReadOnly)) {
    problem = file.exists() ? file.errorString() : QStringLiteral("The file does not exist.");
  } else {
    const QByteArray bytes = file.read(kMaxTemplateBytes);
    // A zero byte marks the file as binary. Latin text saved as UTF-16 contains zero bytes as well
    // and is refused in the same way.
    if (bytes.contains('\0')) {
      problem = QStringLiteral("It is not a text file.");
    } else {
      bool cut = false;
      items = templateItems(DecodeText(bytes), &cut);
      if (cut)
        MsgBox(QStringLiteral("Some lines of the checklist template ") + path + QStringLiteral(" are longer than ") +
                   QString::number(kMaxItemLength) + QStringLiteral(" characters; they were shortened."),
               vb::vbExclamation, QStringLiteral(" Checklist"));
    }
  }
  if (!problem.isEmpty())
    MsgBox(QStringLiteral("The checklist template ") + path +
               QStringLiteral(" cannot be read, so the new checklist is empty.\r\n") + problem,
           vb::vbExclamation, QStringLiteral(" Checklist"));
  for (int k = 0; k < items.size(); ++k) checklistItems[k + 1] = {items.at(k), notRequiredWord()};
  putEndMarker(items.size() + 1);
}

// The reverse of the first-letter coding in encodeArray(). An unknown letter is kept as it is, so
// a save writes the same letter back instead of losing it.
QString checklist::statusWord(QChar letter) {
  if (letter == QLatin1Char('C')) return completedWord();
  if (letter == QLatin1Char('I')) return incompleteWord();
  if (letter == QLatin1Char('N')) return notRequiredWord();
  return QString(letter);
}

// Turns the two stored strings into parallel lists of equal length. Items end with "~" and
// statuses are one letter each up to "/". For example, "Survey~Deed~" with "C/" gives Survey as
// Completed and Deed, which has no letter, as N/R.
void checklist::decodeRow(const QString& items, const QString& statuses, QStringList& itemTexts,
                          QStringList& statusWords) {
  itemTexts.clear();
  statusWords.clear();
  QString collected;
  for (QChar c : items) {
    if (itemTexts.size() >= kChecklistCapacity) break;
    if (c == QLatin1Char('~')) {
      itemTexts << collected;
      collected.clear();
    } else {
      collected += c;
    }
  }
  // A list written elsewhere may lack its last "~": the text is still an item.
  if (!collected.trimmed().isEmpty() && itemTexts.size() < kChecklistCapacity) itemTexts << collected;
  const qsizetype end = statuses.indexOf(QLatin1Char('/'));
  // A status string without its "/" is used whole.
  const QString letters = end < 0 ? statuses : statuses.left(end);
  for (qsizetype k = 0; k < itemTexts.size(); ++k)
    // An item without a letter of its own is not required, rather than taking a later
    // item's status.
    statusWords << (k < letters.size() ? statusWord(letters.at(k)) : notRequiredWord());
}

// Adds one row per slot and stops at the first blank item or end marker. Stopping instead of
// skipping keeps row i on slot i + 1, which fillStatusColumn() and copyListToItems() rely on.
void checklist::fillList() {
  ListView2->clear();
  for (int slot = 1; slot <= kChecklistCapacity; ++slot) {
    const QString text = checklistItems[slot].item.trimmed();
    if (text.isEmpty() || text == QLatin1String("~")) break;
    auto* row = new QTreeWidgetItem(ListView2);
    row->setText(0, checklistItems[slot].item);
  }
}

void checklist::fillStatusColumn() {
  for (int i = 0; i < ListView2->topLevelItemCount(); ++i) {
    const QString word = checklistItems[i + 1].status;
    if (word.isEmpty() || word.startsWith(QLatin1Char('/'))) break;
    setStatus(ListView2->topLevelItem(i), word, word == completedWord());
  }
}

// Sets the word, colour and weight of the status cell: green for Completed, blue for Incomplete,
// black for anything else. The font starts from the list's own each time, so bold is also taken
// off again.
void checklist::setStatus(QTreeWidgetItem* item, const QString& word, bool bold) {
  item->setText(1, word);
  const QColor colour = word == completedWord() ? kGreen : word == incompleteWord() ? kBlue : kBlack;
  item->setForeground(1, colour);
  QFont font = ListView2->font();
  font.setBold(bold);
  item->setFont(1, font);
}

void checklist::openResultsMenu(int row, const QPoint& globalPos) {
  // Qt returns -1 for an item that is not in the list; such a row opens no menu.
  if (row < 0 || row >= ListView2->topLevelItemCount()) return;
  m_menuRow = row;
  results->popup(globalPos);
}

// ---------------------------------------------------------------------------------
// The public members
// ---------------------------------------------------------------------------------
QString checklist::encodeArray(const QVariant&) const {
  // Reads the slots, not the widget, so copyListToItems() must run first for new marks to count.
  // Completed, N/R and Incomplete give "CNI/"; an empty status counts as N, so that later letters
  // stay in line with their items.
  QString text;
  // The loop goes one past the capacity because the end marker of a full list sits there.
  for (int slot = 1; slot <= kChecklistCapacity + 1; ++slot) {
    const QString& word = checklistItems[slot].status;
    if (isEndMarker(checklistItems[slot])) break;
    text += word.isEmpty() ? QStringLiteral("N") : word.left(1);
  }
  return text + QLatin1Char('/');
}

// Joins the captions straight from the widget, each followed by "~": Survey and Deed give
// "Survey~Deed~". A blank caption ends the text after its own "~".
QString checklist::encodeList() const {
  QString text;
  for (int i = 0; i < ListView2->topLevelItemCount(); ++i) {
    const QString item = ListView2->topLevelItem(i)->text(0).trimmed();
    text += item + QLatin1Char('~');
    if (item.isEmpty() || item == QLatin1String("~")) break;
  }
  return text;
}

// Tells whether a checklist is stored for the case and leaves its SEQ in m_rowSeq, null if there
// is none. False alone is ambiguous: *failed separates a failed look-up, already reported, from a
// case without a row.
bool checklist::CaseExists(const QString& caseNumber, bool* failed) {
  if (failed) *failed = false;
  m_rowSeq = QVariant();
  // Quotes are doubled for this criteria text only; the query below passes the case number as a
  // parameter and needs none of that.
  findCriteria = QStringLiteral("CASE = '") + QString(caseNumber).replace(QLatin1Char('\''), QStringLiteral("''")) +
                 QLatin1Char('\'');
  auto connection = openChecklistDb();
  bool ok = false;
  if (connection) {
    const QVariant seq = connection->scalar(QStringLiteral("SELECT SEQ FROM CHECKLIST WHERE \"CASE\" = ? ORDER BY SEQ"),
                                            {caseNumber}, &ok);
    if (ok) {
      m_rowSeq = seq;
      return !seq.isNull();
    }
    MsgBox(QStringLiteral("The checklist of case ") + caseNumber + QStringLiteral(" cannot be looked up:\r\n") +
               connection->lastError().text,
           vb::vbCritical, QStringLiteral(" Checklist"));
  }
  if (failed) *failed = true;
  return false;
}

// Both words are ten characters wide, "Completed" being padded with a blank. Any other code, N
// included, gives an empty text.
QString checklist::verboseStatus(const QString& code) {
  if (code == QLatin1String("C")) return QStringLiteral("Completed ");
  if (code == QLatin1String("I")) return QStringLiteral("Incomplete");
  return QString();
}

// ---------------------------------------------------------------------------------
// Save and Cancel
// ---------------------------------------------------------------------------------
void checklist::copyListToItems() {
  const int n = qMin(ListView2->topLevelItemCount(), kChecklistCapacity);
  for (int i = 0; i < n; ++i) {
    QTreeWidgetItem* row = ListView2->topLevelItem(i);
    checklistItems[i + 1] = {row->text(0), row->text(1)};
  }
  putEndMarker(n + 1);
}

// Saves items and statuses as one row and returns true only after the commit. A row that was
// loaded is updated, a case without one gets an insert, and a row that appeared since loading is
// refused. Every failure is reported before false is returned.
bool checklist::writeRow() {
  copyListToItems();
  const QString statuses = encodeArray(), items = encodeList();
  auto connection = openChecklistDb();
  if (!connection) return false;
  const auto fail = [&](const QString& reason) {
    MsgBox(QStringLiteral("The checklist of case ") + checklistCase + QStringLiteral(" was not saved:\r\n") + reason,
           vb::vbCritical, QStringLiteral(" Checklist"));
    return false;
  };
  // The look-up and the write in one transaction, so two workstations saving the same
  // case's first checklist cannot both add a row.
  db::Transaction transaction(*connection);
  if (!transaction.isActive()) return fail(transaction.error().text);
  bool ok = false;
  m_rowSeq = connection->scalar(QStringLiteral("SELECT SEQ FROM CHECKLIST WHERE \"CASE\" = ? ORDER BY SEQ"),
                                {checklistCase}, &ok);
  if (!ok) return fail(connection->lastError().text);
  // Written only over the list this window read: a list another workstation saved
  // meanwhile (or a first list it added) is never overwritten.
  if (!m_loadedSeq.isNull()) {
    // Only ITEM and STATUS are compared, so a note saved meanwhile through writeNotes() does not
    // block saving the marks.
    const db::CheckedWrite written =
        db::updateIfUnchanged(*connection, QStringLiteral("CHECKLIST"), QStringLiteral("SEQ"), m_loadedSeq,
                              {{QStringLiteral("ITEM"), items}, {QStringLiteral("STATUS"), statuses}},
                              {{QStringLiteral("ITEM"), m_loadedItems}, {QStringLiteral("STATUS"), m_loadedStatus}});
    ok = written != db::CheckedWrite::Failed;
    if (ok && written != db::CheckedWrite::Written)
      return fail(m_rowSeq.isNull() ? QStringLiteral("The checklist is no longer stored.") : changedElsewhere());
  } else if (!m_rowSeq.isNull()) {
    return fail(changedElsewhere());
  } else {
    ok = connection->execute(QStringLiteral("INSERT INTO CHECKLIST (\"CASE\", ITEM, STATUS) VALUES (?, ?, ?)"),
                             {checklistCase, items, statuses});
    if (ok)
      m_rowSeq = connection->scalar(QStringLiteral("SELECT SEQ FROM CHECKLIST WHERE \"CASE\" = ? ORDER BY SEQ"),
                                    {checklistCase}, &ok);
  }
  if (!ok) return fail(connection->lastError().text);
  if (!transaction.commit()) return fail(transaction.error().text);
  // What was just written becomes the basis for the next comparison. This waits for the commit, as
  // a failed save must still be compared with the values read before.
  m_loadedSeq = m_rowSeq;
  m_loadedItems = items;
  m_loadedStatus = statuses;
  return true;
}

QString checklist::changedElsewhere() {
  return db::kChangedElsewhere +
         QStringLiteral("\r\nClose the checklist with Cancel and open it again to see what was saved.");
}

void checklist::iContinue_Click() {
  if (readOnlyUser) {
    MsgBox(QStringLiteral("Your user account can view the checklist but cannot change it."), vb::vbExclamation,
           QStringLiteral(" Read Only"));
    return;
  }
  if (checklistCase.isEmpty()) {
    MsgBox(QStringLiteral("This checklist belongs to no case, so it cannot be saved."), vb::vbCritical,
           QStringLiteral(" No current case "));
    return;
  }
  // After a failed read m_loadedSeq is null, which writeRow() would take for a case without a
  // stored list. This stop keeps the empty list from getting that far.
  if (m_unreadable) {
    MsgBox(QStringLiteral("The stored checklist of case ") + checklistCase +
               QStringLiteral(" could not be read, so it is not saved over. Close with Cancel and try again."),
           vb::vbCritical, QStringLiteral(" Checklist"));
    return;
  }
  // A failure keeps the window open with the marks made.
  if (!writeRow()) return;
  QApplication::processEvents();
  closeWindow();
}

void checklist::iCancel_Click() { closeWindow(); }

// Qt calls reject() for the Escape key; sending it through Cancel makes sure the closing state is
// set there too.
void checklist::reject() { iCancel_Click(); }

// The case is emptied and m_closing set before close(), so that the form opener recognises a
// window on its way out and unloads it instead of showing it again.
void checklist::closeWindow() {
  checklistCase.clear();
  m_closing = true;
  close();
}

void checklist::closeEvent(QCloseEvent* event) {
  // The window manager's close is Cancel: nothing is written.
  checklistCase.clear();
  // Set here as well as in closeWindow(), because a close by the window manager arrives here
  // directly.
  m_closing = true;
  Postit::setChecklistNotesWriter({});
  postitForChecklist = false;
  // Not the dialog's own close handling, which would go round through reject().
  event->accept();
}

// ---------------------------------------------------------------------------------
// Printing and the note
// ---------------------------------------------------------------------------------
void checklist::PrintChecklist(int mode) {
  // The case's details come from the case window: shown for another case, it would put
  // that case's details over this checklist.
  if (caseWindowBox(1) != checklistCase) {
    MsgBox(QStringLiteral("The case window no longer shows case ") + checklistCase +
               QStringLiteral(".\r\nShow that case there again to print its checklist."),
           vb::vbExclamation, QStringLiteral(" Checklist"));
    dialogAnswer = true;
    return;
  }
  hide();
  dialogAnswer = false;

  Editor* editor = Editor::fresh();
  editor->clearBoxes();
  RichTextBox* body = editor->RichTextBox1;
  QFont courier(QStringLiteral("Courier New"));
  courier.setPointSizeF(letterFontSize > 0 ? letterFontSize : 10);
  for (RichTextBox* box : {body, editor->RichTextBox2}) {
    box->document()->setDefaultFont(courier);
    box->setCurrentFont(courier);
  }

  if (mode == 1) {
    currentProject = checklistCase;
    const QString path = formsFolder + QStringLiteral("/checklist.rtf");
    const RichTextBox::LoadResult read = body->loadForm(path);
    if (!read.loaded()) {
      // The report then holds the item lines alone.
      body->clear();
      MsgBox(QStringLiteral("The form file ") + path + QStringLiteral(" cannot be located or is not an RTF file.") +
                 read.tooLargeDetail(),
             vb::vbCritical, QStringLiteral(" Error Loading"));
    } else {
      SplitAddress(caseWindowBox(20), caseWindowBox(21));
      // If no fill function is registered for the case window, the form keeps its text as loaded.
      if (const PlugVarsFn caseFill = RegisteredPlugVars(kCaseWindow)) caseFill(body);
    }
    PauseSeconds(1);
  }
  // The caret goes behind the form text before the item lines are produced.
  body->setSelStart(body->textLength());

  copyListToItems();
  for (int slot = 1; slot <= kChecklistCapacity; ++slot) {
    const ChecklistSlot& s = checklistItems[slot];
    if (isEndMarker(s)) break;
    if (s.status == notRequiredWord()) continue;
    // The status takes a column of 14 characters, so the captions line up in the fixed-width font
    // set above.
    CopyTextToClipboard(FitColumn(s.status, 14) + s.item + QStringLiteral("\r\n"));
  }

  workPath.clear();
  show();
  if (editBeforePrint) {
    EditBeforePrint(body);
    return;
  }
  body->setSelStart(0);
  body->setReadOnly(true);
  editor->show();
  editor->raise();
}

// Opens the case's note in the pop-up. The note is a column of the checklist's row, so a list that
// has not been saved yet has nowhere to keep one and the user is asked to save first.
void checklist::iNote_Click() {
  dialogAnswer = false;
  workPath.clear();
  bool failed = false;
  if (!CaseExists(checklistCase, &failed)) {
    if (failed) return;
    response = MsgBox(QStringLiteral("You must first save your checklist\r\nbefore you can add notes to it.\r\n"),
                      vb::vbCritical | vb::vbOKOnly, QStringLiteral(" New Checklist "));
    dialogAnswer = true;
    return;
  }
  QString note;
  if (auto connection = openChecklistDb()) {
    bool ok = false;
    // CaseExists() has just set m_rowSeq. The note gets its own copy because later look-ups and
    // saves change m_rowSeq while the pop-up may still be open.
    m_notesSeq = m_rowSeq;
    // The value is kept as read, null included, for the comparison in writeNotes(); only the text
    // shown is converted to a string.
    m_loadedNotes = connection->scalar(QStringLiteral("SELECT NOTES FROM CHECKLIST WHERE SEQ = ?"), {m_rowSeq}, &ok);
    note = m_loadedNotes.toString();
    if (!ok) {
      MsgBox(QStringLiteral("The note of case ") + checklistCase + QStringLiteral(" cannot be read:\r\n") +
                 connection->lastError().text,
             vb::vbCritical, QStringLiteral(" Checklist"));
      return;
    }
  } else {
    return;
  }
  workPath = note.trimmed();
  // The pop-up writes through this window while it is the checklist's.
  Form_Activate();
  Postit::showNotes(note, checklistCase, note.trimmed());
}

// Called by the notes pop-up through the writer set in Form_Activate(). Returns true only when the
// note was stored; all refusals except that of a read-only user come with a message.
bool checklist::writeNotes(const QString& notes) {
  if (readOnlyUser) return false;
  auto connection = openChecklistDb();
  if (!connection) return false;
  // The row the note was read from, and only while it still holds that note.
  const db::CheckedWrite written =
      db::updateIfUnchanged(*connection, QStringLiteral("CHECKLIST"), QStringLiteral("SEQ"), m_notesSeq,
                            {{QStringLiteral("NOTES"), notes}}, {{QStringLiteral("NOTES"), m_loadedNotes}});
  if (written != db::CheckedWrite::Written) {
    MsgBox(QStringLiteral("The note of case ") + checklistCase + QStringLiteral(" was not saved:\r\n") +
               (written == db::CheckedWrite::Failed    ? connection->lastError().text
                : written == db::CheckedWrite::Changed ? changedElsewhere()
                                                       : QStringLiteral("The checklist is no longer stored.")),
           vb::vbCritical, QStringLiteral(" Checklist"));
    return false;
  }
  // The pop-up may save again, and that save must be compared with the note just written, not with
  // the one first read.
  m_loadedNotes = notes;
  return true;
}
