#include "meetings/scanmin.h"

#include "cases/RecordList.h"
#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "controls/TulnXPButton.h"
#include "dialogs/dialogkit.h"
#include "documents/NotepadFrm.h"
#include "documents/RichTextBox.h"
#include "platform/db/recordset.h"

#include <QApplication>
#include <QCloseEvent>
#include <QShortcut>
#include <QTimer>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>

using dialogkit::place;

namespace {
// A search first decodes what it can in this time (a hundred meetings or so); the rest is
// decoded beside the work, a step of kCatchUpStepMs at a time.
constexpr qint64 kSearchDecodeMs = 100;
constexpr qint64 kCatchUpStepMs = 50;

QString lineOf(const db::MinutesHit& hit) {
  const QDate date = storedDate(hit.date);
  const QString shown =
      date.isValid() ? QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year()) : QString();
  return shown + QStringLiteral(" -") + hit.name;
}
}  // namespace

void MinutesHitList::setHits(std::shared_ptr<db::Connection> connection, std::vector<qint64> keys) {
  beginResetModel();
  m_db = std::move(connection);
  m_keys = std::move(keys);
  m_blocks.clear();
  endResetModel();
}

QString MinutesHitList::lineText(int row) const {
  if (row < 0 || row >= rowCount()) return {};
  const int number = row / kLinesPerRead;
  auto block = m_blocks.find(number);
  if (block == m_blocks.end()) {
    const size_t from = size_t(number) * kLinesPerRead;
    const std::vector<qint64> keys(m_keys.begin() + qint64(from),
                                   m_keys.begin() + qint64(std::min(m_keys.size(), from + kLinesPerRead)));
    std::unordered_map<qint64, QString> found;
    if (m_db)
      for (const db::MinutesHit& hit : db::readMinutesHits(*m_db, keys, nullptr)) found[hit.recno] = lineOf(hit);
    QStringList texts;
    texts.reserve(qsizetype(keys.size()));
    // A meeting deleted since the search lists as an empty line.
    for (const qint64 key : keys) texts << found[key];
    block = m_blocks.emplace(number, std::move(texts)).first;
  }
  return block->second.value(row % kLinesPerRead);
}

QStringList MinutesHitList::texts() const {
  QStringList all;
  for (int row = 0; row < rowCount(); ++row) all << lineText(row);
  return all;
}

int MinutesHitList::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_keys.size()); }

QVariant MinutesHitList::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  return lineText(index.row());
}

scanmin::scanmin() {
  setObjectName(QStringLiteral("scanmin"));
  setWindowTitle(QStringLiteral(" Search Minutes"));
  setWindowFlag(Qt::Window);
  setFont(dialogkit::formFont());
  dialogkit::fixClientSize(this, 10545, 6900);

  Text1 = dialogkit::textBox(this, "Text1", QString(), 120, 150, 4400, 330);
  FindButton = dialogkit::button(this, "FindButton", QStringLiteral(" Find "), 4620, 135, 1200, 360);
  FindNextButton = dialogkit::button(this, "FindNextButton", QStringLiteral(" Find Again "), 5920, 135, 1400, 360);
  mexit = dialogkit::button(this, "mexit", QStringLiteral(" Exit Search"), 9025, 135, 1400, 360);

  m_listCaption = dialogkit::label(this, QStringLiteral("Meetings:"), 120, 630, 4150, 300);
  List1 = new QListView(this);
  List1->setObjectName(QStringLiteral("List1"));
  List1->setUniformItemSizes(true);
  // A word found in a hundred thousand meetings: the first lines show at once, the rest
  // of the list is laid out in steps after.
  List1->setLayoutMode(QListView::Batched);
  List1->setBatchSize(5000);
  List1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  List1->setSelectionMode(QAbstractItemView::NoSelection);
  lines = new MinutesHitList(this);
  List1->setModel(lines);
  place(List1, 120, 930, 4000, 4100);

  dialogkit::label(this, QStringLiteral("Preview:"), 4300, 630, 6000, 300);
  RichTextBox1 = new RichTextBox(this);
  RichTextBox1->setObjectName(QStringLiteral("RichTextBox1"));
  place(RichTextBox1, 4300, 930, 6125, 5820);

  dialogkit::label(this, QStringLiteral("Purpose / Meeting Name:"), 120, 5160, 4000, 300);
  Text2 = dialogkit::textBox(this, "Text2", QString(), 120, 5460, 4000, 330, 30);
  dialogkit::label(this, QStringLiteral("Assoc. Case Number (if any):"), 120, 5910, 2300, 300);
  Text6 = dialogkit::textBox(this, "Text6", QString(), 120, 6210, 2000, 330, 20);
  Command1 = dialogkit::button(this, "Command1", QStringLiteral("  Edit Minutes "), 2300, 6180, 1820, 400);
  // Below the client area.
  Command5 = dialogkit::button(this, "Command5", QStringLiteral("Done"), 120, 7300, 1200, 360);
  Command5->hide();

  connect(FindButton, &TulnXPButton::Click, this, &scanmin::FindButton_Click);
  connect(FindNextButton, &TulnXPButton::Click, this, &scanmin::FindNextButton_Click);
  connect(Command1, &TulnXPButton::Click, this, &scanmin::Command1_Click);
  connect(mexit, &TulnXPButton::Click, this, &QWidget::close);
  connect(Command5, &TulnXPButton::Click, this, &QWidget::close);
  connect(Text1, &QLineEdit::returnPressed, this, &scanmin::FindButton_Click);
  m_catchingUp = dialogkit::label(this, QString(), 120, 6600, 4100, 300);
  m_catchingUp->hide();
  m_catchUp = new QTimer(this);
  m_catchUp->setSingleShot(true);
  connect(m_catchUp, &QTimer::timeout, this, &scanmin::catchUp);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &scanmin::cancelSearch);
  // Opened from several windows, it places itself: in the middle of the screen.
  dialogkit::centreOn(this, nullptr);
}

bool scanmin::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) Form_Activate();
  return QWidget::event(e);
}

std::shared_ptr<db::Connection> scanmin::connectData() {
  // The configured data folder: the one every other window works on.
  const QString path = dataFolder + QStringLiteral("/meeting.mdb");
  if (m_db && m_db->path() == path) return m_db;
  db::Error error;
  auto connection = db::Connection::open(path, &error);
  if (!connection) {
    MsgBox(QStringLiteral("The minutes cannot be searched:") + QLatin1Char('\n') + error.text,
           vb::vbOKOnly | vb::vbExclamation, QStringLiteral(" Search Minutes"));
    return nullptr;
  }
  return connection;
}

void scanmin::FindButton_Click() {
  if (m_searching) {
    cancelSearch();
    return;
  }
  const QString text = Text1->text().trimmed();
  if (text.isEmpty()) return;
  auto connection = connectData();
  if (!connection) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The decoded text of meetings whose minutes changed since the last search is
  // brought up to date for a moment first, the rest beside the work; where the file
  // cannot be written, every meeting is decoded in memory instead (slower, same answer).
  bool useTable = db::ensureMinutesText(*connection);
  if (useTable && db::staleMinutesTextCount(*connection) > 0)
    useTable = db::refreshMinutesText(*connection, {}, kSearchDecodeMs);
  bool ok = true;
  m_searching = true;
  m_cancel = false;
  int notSearched = 0;
  std::vector<qint64> hits = db::searchMinutes(
      *connection, text, useTable, &ok,
      [this] {
        QApplication::processEvents();
        return m_cancel;
      },
      &notSearched);
  m_searching = false;
  QApplication::restoreOverrideCursor();
  if (useTable) {
    // The next step of decoding comes after the answer shows.
    m_db = connection;
    m_catchUp->start(0);
  }
  if (m_closeAfterSearch) {
    m_closeAfterSearch = false;
    close();
    return;
  }
  if (!ok) {
    if (m_cancel) return;  // the user stopped it: nothing to say
    MsgBox(QStringLiteral("The minutes cannot be searched:") + QLatin1Char('\n') + connection->lastError().text,
           vb::vbOKOnly | vb::vbExclamation, QStringLiteral(" Search Minutes"));
    return;
  }
  // A search without hits leaves the last result as it was; one that could not look at
  // every meeting says so, as it would beside a list.
  if (hits.empty()) {
    if (notSearched > 0)
      MsgBox(QStringLiteral("No meeting found so far: the index is catching up, and %1 meetings could not be searched "
                            "yet. Search again in a while for a complete answer.")
                 .arg(notSearched),
             vb::vbOKOnly | vb::vbInformation, QStringLiteral(" Search Minutes"));
    return;
  }
  m_notSearched = notSearched;
  m_listCaption->setText(notSearched > 0
                             ? QStringLiteral("Meetings found so far (%1 not searched yet):").arg(notSearched)
                             : QStringLiteral("Meetings:"));
  m_db = connection;
  m_usedTable = useTable;
  lines->setHits(m_db, std::move(hits));
  m_text = text;
  FindNextButton->setEnabled(true);
  m_hitIndex = 1;
  showHit();
  searchTarget = RichTextBox1;
  m_retarget = true;
  m_occurrence = -1;
  const int found = RichTextBox1->find(m_text, 0);
  if (found >= 0) {
    m_occurrence = found;
    RichTextBox1->setFocus();
  }
}

void scanmin::FindNextButton_Click() {
  if (hitCount() == 0) return;
  if (m_retarget) searchTarget = RichTextBox1;
  auto* target = qobject_cast<RichTextBox*>(searchTarget.data());
  if (!target) target = RichTextBox1;
  target->setFocus();
  const int found = target->find(m_text, m_occurrence + 1);
  if (found >= 0) {
    m_occurrence = found;
    return;
  }
  m_occurrence = -1;
  ++m_hitIndex;
  if (m_hitIndex > hitCount()) {
    FindNextButton->setEnabled(false);
    return;
  }
  showHit();
  searchTarget = RichTextBox1;
}

// The current meeting's minutes, name and case, read by key.
void scanmin::showHit() {
  if (m_hitIndex < 1 || m_hitIndex > hitCount() || !m_db) return;
  const auto rows = m_db->rows(QStringLiteral("SELECT MINUTES, MNAME, MRECNO FROM MEETING WHERE RECNO = ?"),
                               {lines->key(m_hitIndex - 1)});
  const QVariantList row = rows.empty() ? QVariantList{QVariant(), QVariant(), QVariant()} : rows.front();
  RichTextBox1->setTextRTF(row[0].toString());
  Text2->setText(row[1].toString());
  Text6->setText(row[2].toString());
  List1->setCurrentIndex(lines->index(m_hitIndex - 1));
}

void scanmin::Command1_Click() {
  if (hitCount() == 0 || m_hitIndex < 1 || !m_db) return;
  const int index = qMin(m_hitIndex, hitCount());
  db::Recordset meeting;
  if (!meeting.open(m_db, {QStringLiteral("SELECT * FROM MEETING WHERE RECNO = ?"), {lines->key(index - 1)}}) ||
      meeting.isEmpty()) {
    MsgBox(QStringLiteral("This meeting is no longer in the database."), vb::vbOKOnly | vb::vbExclamation,
           QStringLiteral(" Search Minutes"));
    return;
  }
  meeting.moveFirst();
  minutesSaved = false;
  workPath.clear();
  ShowMinutes(QStringLiteral("04"), QString(), meeting);
}

bool scanmin::catchingUp() const { return m_catchingUp->isVisible() || m_catchUp->isActive(); }

void scanmin::catchUp() {
  // One short step of decoding, then the event loop again: the window stays usable.
  if (!m_db) return;
  if (m_searching) {
    m_catchUp->start(kCatchUpStepMs);
    return;
  }
  const bool decoded = db::refreshMinutesText(*m_db, {}, kCatchUpStepMs);
  const int left = decoded ? db::staleMinutesTextCount(*m_db) : 0;
  m_catchingUp->setText(QStringLiteral("The index is catching up: %1 meetings left").arg(left));
  m_catchingUp->setVisible(left > 0);
  // A file busy for long is left for the next search.
  if (left > 0) m_catchUp->start(10);
}

void scanmin::closeEvent(QCloseEvent* event) {
  if (m_searching) {
    // The search running is stopped first; the window closes when it has.
    cancelSearch();
    m_closeAfterSearch = true;
    event->ignore();
    return;
  }
  m_catchUp->stop();
  QWidget::closeEvent(event);
}

void scanmin::Form_Activate() {
  Text1->setFocus();
  if (!minutesSaved) return;
  minutesSaved = false;
  const int keep = m_hitIndex;
  m_hitIndex = qMin(m_hitIndex, hitCount());
  showHit();
  m_hitIndex = keep;
}
