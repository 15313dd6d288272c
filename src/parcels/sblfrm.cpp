/*
 * Shows the parcel table in a sortable window with a search panel, and starts the notes, flags,
 * edits, printing and import from there. The list model holds only the ordered storage keys and
 * reads rows in blocks when they are asked for, so a new condition or order means a new key list.
 * Fills go through RequeryParcels, which reads by the condition in m_recordSource and leaves its
 * outcome in the shared dialogAnswer: false when parcels are listed, true when none are. Commands
 * then work on one of two keys, m_currentKey for the highlighted row and m_selectedKey for the row
 * the user chose.
 */
#include "parcels/sblfrm.h"

#include "controls/ListBlocks.h"
#include "controls/RowTable.h"
#include "controls/TulnXPButton.h"
#include "documents/Editor.h"
#include "documents/RichTextBox.h"
#include "parcels/Postit.h"
#include "parcels/SBLEdit.h"
#include "parcels/Scan.h"
#include "parcels/addrinfo.h"
#include "parcels/mdb.h"
#include "parcels/rpsimport.h"
#include "parcels/sblinfo.h"
#include "platform/db/connection.h"
#include "platform/db/keyread.h"
#include "platform/db/textindex.h"
#include "platform/db/values.h"
#include "dialogs/Delconfirm.h"
#include "dialogs/dialogkit.h"
#include "dialogs/TaskFrm.h"
#include "common/msgbox.h"
#include "common/mainfrm.h"
#include "common/reportcolumns.h"
#include "parcels/taxrollwait.h"


#include <QApplication>
#include <QContextMenuEvent>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QTableView>
#include <algorithm>

namespace {

// Window sizes in twips: the list, and the search panel alone.
constexpr int kFullWidth = 9810, kFullHeight = 7095;
constexpr int kPanelWidth = 6255, kPanelHeight = 3480;
// What a window's frame takes of those sizes (they count the border and caption).
constexpr int kFrameWidth = 8 * 15, kFrameHeight = 34 * 15;
constexpr int kDeleteLeft = 3885, kDeleteTop = 6165, kXrefLeft = 4830, kXrefTop = 5640;
constexpr int kHiddenTop = 10500;  // below the visible area

// The order matters: block() puts rowid in front and then reads the values by position, so SBLF is
// value 1 and VIOL value 7. A field added in the middle shifts those behind it.
const QString kListColumns = QStringLiteral("SBLF, ASSOC, LOCN1, PERMIT, OTHER, FAILED, VIOL");

// headerClicked flips this before it sorts, so the first header click of a program run gives a
// descending list. A fill through RequeryParcels does not consult it and lists by ascending key.
int sortDirectionValue = 0;  // 0 ascending, 1 descending; kept while the program runs

// Only a null gives "--"; a stored empty text stays empty, so the two can be told apart on screen
// and in the printed report.
QString placeholder(const QString& text, bool isNull) { return isNull ? QStringLiteral("--") : text; }

// Accepts a flag stored as a number or as text. Null gives 0, " 2 " gives 2, "1.7" is cut to 1,
// and text that is no number gives 0, which reads as no flag.
int flagNumber(const QVariant& v) {
  if (v.isNull()) return 0;
  if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) return v.toInt();
  bool ok = false;
  const double d = v.toString().trimmed().toDouble(&ok);
  return ok ? int(d) : 0;
}

void reportUnreadable(const db::Error& error) {
  MsgBox(QStringLiteral("The parcel repository could not be read.\r\n%1").arg(error.text), vb::vbCritical,
         QStringLiteral(" S-B-L Repository"));
}

}  // namespace

// ---- the list model --------------------------------------------------------------------

namespace {
// A bound on the memory reserved ahead, since the highest rowid can be far above the number of
// rows. At 8 bytes a key this allows 400 million bytes; beyond it the list simply grows as it is
// read.
constexpr qint64 kMostKeysSetAside = 50000000;

// The indexed field each column sorts by; the key's print form sorts as the key.
const char* sortField(int column) {
  // Columns 0 and 1 both fall to the default. The name goes straight into the SQL text, which is
  // why it is picked from these fixed words and never taken from outside.
  switch (column) {
    case 2: return "ASSOC";
    case 3: return "LOCN1";
    case 4: return "PERMIT";
    default: return "SBLF";
  }
}
}  // namespace

// Fills the caller's list and leaves the model's own state alone, so sortByColumn can try a new
// order and drop it on failure. A search on ASSOC sorted descending by location becomes: SELECT
// rowid FROM SBL WHERE rowid IN (SELECT rowid FROM SBL WHERE ...) ORDER BY LOCN1 DESC.
bool ParcelListModel::readKeys(int column, bool descending, std::vector<qint64>* keys, db::Error* error) const {
  if (!m_connection) {
    if (error) *error = db::Error::make(db::ErrorKind::Sql, QStringLiteral("The parcel table is not open."));
    return false;
  }
  QString sql = QStringLiteral("SELECT rowid FROM SBL");
  QString order = QLatin1String(sortField(column));
  // A condition on the key alone is met along the key's index, in the key's order. Any
  // other is met in one pass, over the index of the one field it tests (which carries
  // the key) or else over the table, and the parcels found are then sorted by the key
  // ("+" keeps the planner from walking the key's index instead, reading each parcel's
  // row out of order to test it), or taken in another order's index.
  if (!m_where.sql.isEmpty()) {
    if (m_whereOnKeyOnly) {
      sql += QStringLiteral(" WHERE ") + m_where.sql;
    } else if (column <= 1) {
      sql += QStringLiteral(" WHERE ") + m_where.sql;
      order.prepend(QLatin1Char('+'));
    } else {
      // The inner select finds the parcels and the outer one only orders them. The placeholders of
      // m_where.sql occur once in each of the three forms, so the same parameter list fits them
      // all.
      sql += QStringLiteral(" WHERE rowid IN (SELECT rowid FROM SBL WHERE ") + m_where.sql + QLatin1Char(')');
    }
  }
  sql += QStringLiteral(" ORDER BY ") + order + (descending ? QStringLiteral(" DESC") : QString());
  // Room for every key is made at once: a list grown as it is read copies itself and
  // takes fresh memory at each step, which at a million parcels costs more than the
  // reading. No list holds more parcels than the highest storage key; memory set aside
  // and never written costs nothing, and a short list gives back what it did not use.
  bool ok = false;
  // An empty table gives a null maximum, read as 0, and a failed lookup leaves ok false; both
  // merely skip the reservation, and the real read below decides the result.
  const qint64 highest = m_connection->scalar(QStringLiteral("SELECT max(rowid) FROM SBL"), {}, &ok).toLongLong();
  if (ok && highest > 0 && highest <= kMostKeysSetAside) keys->reserve(size_t(highest));
  const bool read = db::readKeys(*m_connection, sql, m_where.params, keys, error);
  // A search that finds 200 parcels after room was made for 1,000,000 exceeds 2 * 200 + 4096 =
  // 4496 and gives the rest back. A full list of 1,000,000 stays below its limit of 2,004,096 and
  // is not copied. The 4096 spares short lists a pointless move.
  if (keys->capacity() > 2 * keys->size() + 4096) keys->shrink_to_fit();
  return read;
}

// Stores the condition as well as reading by it, because sortByColumn runs it again later. The
// reset is closed on failure too, so the view never stays inside a half-finished one; on false the
// caller is expected to clear the model, as RequeryParcels does.
bool ParcelListModel::setSource(std::shared_ptr<db::Connection> connection, const db::Query& where, bool onKeyOnly,
                                int column, bool descending, db::Error* error) {
  beginResetModel();
  m_connection = std::move(connection);
  m_where = where;
  m_whereOnKeyOnly = onKeyOnly;
  m_blocks.clear();
  const bool ok = readKeys(column, descending, &m_keys, error);
  endResetModel();
  return ok;
}

// Takes keys that a search has already found, in the order they are to be listed, and runs no
// query. The condition must be the one that produced them: a later sort discards these keys and
// reads anew by it.
void ParcelListModel::setFound(std::shared_ptr<db::Connection> connection, const db::Query& where, bool onKeyOnly,
                               std::vector<qint64> keys) {
  beginResetModel();
  m_connection = std::move(connection);
  m_where = where;
  m_whereOnKeyOnly = onKeyOnly;
  m_blocks.clear();
  m_keys = std::move(keys);
  endResetModel();
}

// Reads into a list of its own first, so a failed read leaves the old order on screen. The blocks
// must go with the old keys, since they are numbered by position: block 0 would otherwise still
// show the rows that used to come first.
bool ParcelListModel::sortByColumn(int column, bool descending, db::Error* error) {
  if (m_keys.empty()) return true;
  std::vector<qint64> keys;
  if (!readKeys(column, descending, &keys, error)) return false;
  beginResetModel();
  m_keys = std::move(keys);
  m_blocks.clear();
  endResetModel();
  return true;
}

// Also lets go of the connection, so an emptied list has no share in it. m_whereOnKeyOnly can stay
// as it is, because readKeys looks at it only when there is a condition.
void ParcelListModel::clear() {
  beginResetModel();
  m_keys.clear();
  m_blocks.clear();
  m_connection.reset();
  m_where = {};
  endResetModel();
}

// Gives the rows of one block, from those kept or by a single query. With blocks of 100 rows, say,
// block 2 of a 250-parcel list starts at 200 and holds min(50, 100) = 50 rows. The number must
// belong to a block that has keys: past the end the unsigned subtraction would wrap round.
const ParcelListModel::Block* ParcelListModel::block(int number) const {
  if (const Block* kept = m_blocks.use(number)) return kept;
  const size_t first = size_t(number) * kRowsPerBlock;
  const size_t count = std::min(m_keys.size() - first, size_t(kRowsPerBlock));
  QString marks;
  QVariantList params;
  // An IN query returns its rows in whatever order suits the database, so each rowid is mapped to
  // its place in the block. Without this the rows would lose the sorted order of m_keys.
  std::unordered_map<qint64, size_t> at;
  for (size_t i = 0; i < count; ++i) {
    marks += i ? QStringLiteral(",?") : QStringLiteral("?");
    params << m_keys[first + i];
    at.emplace(m_keys[first + i], i);
  }
  // A row no longer in the table lists as a parcel without values.
  Row gone;
  gone.ownerNull = gone.locationNull = gone.permitNull = true;
  Block read;
  read.items.assign(count, gone);
  QSqlQuery q(m_connection->database());
  q.setForwardOnly(true);
  bool ok = q.prepare(QStringLiteral("SELECT rowid, %1 FROM SBL WHERE rowid IN (%2)").arg(kListColumns, marks));
  for (const QVariant& p : params) q.addBindValue(p);
  ok = ok && q.exec();
  while (ok && q.next()) {
    const auto found = at.find(q.value(0).toLongLong());
    if (found == at.end()) continue;
    Row& row = read.items[found->second];
    row.key = q.value(1).toString();
    const QVariant owner = q.value(2), location = q.value(3), permit = q.value(4);
    row.owner = owner.toString();
    row.ownerNull = owner.isNull();
    row.location = location.toString();
    row.locationNull = location.isNull();
    row.permit = permit.toString();
    row.permitNull = permit.isNull();
    row.other = flagNumber(q.value(5));
    row.failed = flagNumber(q.value(6));
    // Any number but 0 counts as a violation, whereas other and failed keep their value because
    // flagColour and flagWords compare them with particular numbers.
    row.violSet = flagNumber(q.value(7)) != 0;
    row.print = mdb::mysbl2SBL(row.key);
  }
  if (!ok || q.lastError().isValid()) {
    // A busy file shows the rows empty this time; they are read again when next shown.
    qWarning("The parcel list could not be read: %s", qPrintable(q.lastError().text()));
    // Deliberately not handed to m_blocks, which is what makes the next request try the file
    // again. The one static block serves every failed read and is overwritten by the next, so a
    // row taken from it must not be held across another call.
    static Block unread;
    unread.items.assign(count, gone);
    return &unread;
  }
  q.finish();
  return m_blocks.keep(number, std::move(read));
}

// The index must lie between 0 and rowCount() - 1; nothing here checks it. With blocks of 100, row
// 250 is entry 50 of block 2. The call may run a query when that block is not at hand.
const ParcelListModel::Row& ParcelListModel::row(int index) const {
  return block(index / kRowsPerBlock)->items[size_t(index % kRowsPerBlock)];
}

// Turns the key into its rowid with one lookup and then scans the keys in memory, so no listed row
// is read for it. The answer is -1 for an empty list, a failed lookup, a key not in the table, and
// also for a parcel that exists but is outside the current search.
int ParcelListModel::indexOfKey(const QString& key) const {
  if (!m_connection || m_keys.empty()) return -1;
  bool ok = false;
  const QVariant rowKey = m_connection->scalar(QStringLiteral("SELECT rowid FROM SBL WHERE SBLF = ?"), {key}, &ok);
  if (!ok || rowKey.isNull()) return -1;
  const auto found = std::find(m_keys.begin(), m_keys.end(), rowKey.toLongLong());
  return found == m_keys.end() ? -1 : int(found - m_keys.begin());
}

QString ParcelListModel::text(int index, int column) const {
  const Row& r = row(index);
  switch (column) {
    case 0: return r.key;
    case 1: return r.print;
    case 2: return placeholder(r.owner, r.ownerNull);
    case 3: return placeholder(r.location, r.locationNull);
    case 4: return placeholder(r.permit, r.permitNull);
    default: return {};
  }
}

// A parcel with other 1 and failed 2 turns green and then magenta; a violation on top of that
// makes it red. With no flag the colour stays invalid, which data() takes as the sign to use
// neither colour nor bold.
QColor ParcelListModel::flagColour(const Row& r) {
  // Tested in this order, so the last match wins.
  QColor colour;
  if (r.other == 1) colour = QColor(0x00, 0xFF, 0x00);
  if (r.failed == 1) colour = QColor(0xFF, 0xFF, 0x00);
  if (r.failed == 2) colour = QColor(0xFF, 0x00, 0xFF);
  if (r.violSet) colour = QColor(0xFF, 0x00, 0x00);
  return colour;
}

int ParcelListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_keys.size()); }
int ParcelListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 5; }

QVariant ParcelListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return text(index.row(), index.column());
  // Only the printed key in column 1 carries the flag colour and the bold type; the other columns
  // and roles get the view's defaults.
  if (index.column() != 1 || (role != Qt::ForegroundRole && role != Qt::FontRole)) return {};
  const QColor colour = flagColour(row(index.row()));
  if (!colour.isValid()) return {};
  if (role == Qt::ForegroundRole) return colour;
  QFont bold;
  bold.setBold(true);
  return bold;
}

void ParcelListModel::setCaptions(const QStringList& captions) {
  m_captions = captions;
  // Announces all the columns at once, 0 to 4, so that the header repaints; the view does not ask
  // again for captions by itself.
  emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

QVariant ParcelListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return section >= 0 && section < m_captions.size() ? QVariant(m_captions[section]) : QVariant();
}

// ---- the window --------------------------------------------------------------------------

sblfrm::sblfrm() {
  setObjectName(QStringLiteral("sblfrm"));
  setWindowTitle(QStringLiteral("  S-B-L Repository"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
  // The controls must exist before resetdb, which fills the model, sets column widths and switches
  // the buttons on or off.
  buildControls();
  resetdb();
  setFormSize(kFullWidth, kFullHeight);
  // Users who may only read, and a parcel file that may not be written, get no commands
  // that write; the caption says which file it is.
  if (mdb::instance()->fileReadOnly())
    setWindowTitle(windowTitle() + QStringLiteral("  (read-only: changes cannot be saved)"));
  // Hiding the buttons is only the visible half. The handlers ask AdminOnlyRefused again when they
  // run, and Import_Click tests readOnlyUser.
  if (!mdb::instance()->mayWrite()) {
    IAdd->hide();
    IEdit->hide();
  }
}

sblfrm::~sblfrm() {
  recordFormOpen[kParcelList] = false;
  EnableCaseWindowButtons(kParcelList);
}

int sblfrm::sortDirection() { return sortDirectionValue; }

void sblfrm::buildControls() {
  using namespace dialogkit;
  // The search panel lies under the list; the list covers it while it is shown.
  searchPanel = new QWidget(this);
  searchPanel->setObjectName(QStringLiteral("searchPanel"));
  place(searchPanel, 0, 0, kPanelWidth - kFrameWidth, kPanelHeight - kFrameHeight);
  QLabel* title = label(searchPanel, QStringLiteral("Quick Locate"), 120, 60);
  QFont titleFont = title->font();
  titleFont.setBold(true);
  titleFont.setPointSize(titleFont.pointSize() + 1);
  title->setFont(titleFont);
  title->adjustSize();
  // These boxes have no members of their own: iLook_Click reaches them by number through
  // dialogkit::keyBox, and ILocate_Click hands the whole panel to mdb to read the key from them.
  keyBoxes(searchPanel, 120, 600);
  ILocate = button(searchPanel, "ILocate", QStringLiteral("&Find"), QStringLiteral(" Find a certain Record "), 3960,
                   570, 960, 390);
  ICancel = button(searchPanel, "ICancel", QStringLiteral("&Cancel"), QStringLiteral(" Cancel "), 5010, 570, 990, 390);
  label(searchPanel, QStringLiteral("Owner:"), 120, 1080);
  Text2 = textBox(searchPanel, "Text2", QString(), 1680, 1020, 4320, 330);
  label(searchPanel, QStringLiteral("Permit:"), 120, 1440);
  Text4 = textBox(searchPanel, "Text4", QString(), 1680, 1380, 1800, 330);
  label(searchPanel, QStringLiteral("Location:"), 120, 1800);
  Text5 = textBox(searchPanel, "Text5", QString(), 1680, 1740, 4320, 330);
  label(searchPanel, QStringLiteral("Notes/Historical:"), 120, 2160);
  Text3 = memo(searchPanel, "Text3", 1680, 2100, 4320, 750);
  Text3->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

  ListView1 = new RowTable(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  place(ListView1, 60, 60, 9570, 5460);
  ListView1->setContextMenuPolicy(Qt::DefaultContextMenu);
  QPalette grey = ListView1->palette();
  grey.setColor(QPalette::Base, QColor(0xD6, 0xD6, 0xD6));
  ListView1->setPalette(grey);
  model = new ParcelListModel(this);
  // Has to come before the connection to selectionModel() below, because the view gets its
  // selection model for this data only when the model is set.
  ListView1->setModel(model);
  ListView1->horizontalHeader()->setSectionsClickable(true);
  ListView1->horizontalHeader()->setStretchLastSection(false);
  // Both objects are watched because Qt delivers key presses to the table itself but context-menu
  // events to its viewport; eventFilter tells them apart by the watched object.
  ListView1->installEventFilter(this);
  ListView1->viewport()->installEventFilter(this);
  connect(ListView1->horizontalHeader(), &QHeaderView::sectionClicked, this, &sblfrm::headerClicked);
  // Moves of the current row by mouse or arrow keys count as the user's choice. While m_filling is
  // set the program is moving the row, and the choice must not change.
  connect(ListView1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (!m_filling && current.isValid()) selectRow(current.row(), true);
          });
  // A click selects even the row that is already current (the first row after a fill).
  connect(ListView1, &QTableView::clicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) selectRow(index.row(), true);
  });
  connect(ListView1, &QTableView::doubleClicked, this, [this] { recinfod_Click(); });

  const QStyle* s = style();
  auto pictureButton = [&](const char* name, const QString& tip, QStyle::StandardPixmap icon, int left) {
    TulnXPButton* b = button(this, name, QString(), tip, left, 5580, 510, 450);
    b->setPictureNormal(s->standardIcon(icon).pixmap(20, 20));
    b->setPicturePosition(4);
    return b;
  };
  iNote = pictureButton("iNote", QStringLiteral(" Notepad "), QStyle::SP_FileDialogDetailedView, 120);
  recinfod = pictureButton("recinfod", QStringLiteral(" Record Info "), QStyle::SP_MessageBoxInformation, 690);
  iLook = pictureButton("iLook", QStringLiteral(" Find Specific SBL  "), QStyle::SP_FileDialogContentsView, 1260);

  label(this, QStringLiteral("Total SBL's:"), 7050, 5700);
  countLabel = label(this, QString(), 8220, 5700, 1350, 270);
  countLabel->setObjectName(QStringLiteral("countLabel"));

  const int row = kDeleteTop, w = 855, h = 375;
  IAdd = button(this, "IAdd", QStringLiteral("&Add"), QStringLiteral(" Add a new S-B-L  "), 120, row, w, h);
  IEdit = button(this, "IEdit", QStringLiteral("&Edit"), QStringLiteral(" Add a new S-B-L  "), 1035, row, w, h);
  iPrint = button(this, "iPrint", QStringLiteral("Print "), QString(), 1950, row, w, h);
  iReset = button(this, "iReset", QStringLiteral("Reset "), QStringLiteral("Full Database Set"), 2865, row, w, h);
  Import = button(this, "Import", QStringLiteral("Import"), QString(), 4905, row, w, h);
  iContinue =
      button(this, "iContinue", QStringLiteral("Continue"), QStringLiteral(" Exit S-B-L Repository "), 8715, row, w, h);
  // Delete and XRef start hidden at 10500 twips, under the window's lower edge. Ctrl+U and Ctrl+R
  // in eventFilter move them into place and show them, and RequeryParcels sends Delete back when
  // the list is empty.
  iDelete = button(this, "iDelete", QStringLiteral("&Delete"), QString(), kDeleteLeft, kHiddenTop, w, h);
  iXREF = button(this, "iXREF", QStringLiteral("XRef"), QStringLiteral(" SBL Cross Referencer "), kXrefLeft, kHiddenTop,
                 w, h);
  iDelete->hide();
  iXREF->hide();  // revealed by Ctrl+R; it has no command of its own

  connect(iNote, &TulnXPButton::Click, this, &sblfrm::iNote_Click);
  connect(recinfod, &TulnXPButton::Click, this, &sblfrm::recinfod_Click);
  connect(iLook, &TulnXPButton::Click, this, &sblfrm::iLook_Click);
  connect(IAdd, &TulnXPButton::Click, this, &sblfrm::IAdd_Click);
  connect(IEdit, &TulnXPButton::Click, this, &sblfrm::IEdit_Click);
  connect(iPrint, &TulnXPButton::Click, this, &sblfrm::iPrint_Click);
  connect(iReset, &TulnXPButton::Click, this, &sblfrm::iReset_Click);
  connect(Import, &TulnXPButton::Click, this, &sblfrm::Import_Click);
  connect(iContinue, &TulnXPButton::Click, this, &sblfrm::iContinue_Click);
  connect(ILocate, &TulnXPButton::Click, this, &sblfrm::ILocate_Click);
  connect(ICancel, &TulnXPButton::Click, this, &sblfrm::ICancel_Click);
  connect(iDelete, &TulnXPButton::Click, this, &sblfrm::iDelete_Click);

  flagMenu = new QMenu(this);
  flagMenu->setObjectName(QStringLiteral("flagMenu"));
  // The captions double as command names: flagCommand compares the same texts, so a caption
  // changed here must be changed there too or its entry will do nothing after the notes window.
  for (const char* entry : {"Flag Other", "Flag Failed", "Flag Violation", "Flag Complaint", "-", "Clear Flag",
                            "Change SBL", "-", "Print"}) {
    const QString text = QString::fromLatin1(entry);
    if (text == QLatin1String("-")) {
      flagMenu->addSeparator();
      continue;
    }
    QAction* action = flagMenu->addAction(text);
    if (text == QLatin1String("Print")) connect(action, &QAction::triggered, this, &sblfrm::iPrint_Click);
    else if (text.startsWith(QLatin1String("Flag")) || text == QLatin1String("Clear Flag"))
      connect(action, &QAction::triggered, this, [this, text] { flagCommand(text); });
    // "Change SBL" has no command.
  }
}

// Takes outer sizes and passes on what is left inside the frame: 9810 by 7095 becomes 9690 by 6585
// twips for the list, and 6255 by 3480 becomes 6135 by 2970 for the search panel.
void sblfrm::setFormSize(int widthTwips, int heightTwips) {
  dialogkit::centreFixed(this, widthTwips - kFrameWidth, heightTwips - kFrameHeight);
}

// The list and the panel are siblings on the same spot, so the list has to be raised to cover the
// panel. The buttons need no hiding: their tops start at 5580, below the edge of the small window.
void sblfrm::showList(bool visible) {
  ListView1->setVisible(visible);
  if (visible) ListView1->raise();
}

void sblfrm::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) SetFormOpenFlag(kParcelList);
  QWidget::changeEvent(event);
}

bool sblfrm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListView1 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The comparison is exact, so Ctrl+Shift+U does not count. Returning true keeps the key from
    // the table; other keys go on to it as usual.
    if (isAdmin && key->modifiers() == Qt::ControlModifier) {
      if (key->key() == Qt::Key_U) {
        iDelete->move(dialogkit::px(kDeleteLeft), dialogkit::px(kDeleteTop));
        iDelete->show();
        return true;
      }
      if (key->key() == Qt::Key_R) {
        iXREF->move(dialogkit::px(kXrefLeft), dialogkit::px(kXrefTop));
        iXREF->show();
        return true;
      }
    }
  }
  if (watched == ListView1->viewport() && event->type() == QEvent::ContextMenu) {
    if (isAdmin && model->rowCount() > 0) flagMenu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
    // The event is consumed even when no menu opens, for a user who is no administrator or for an
    // empty list, so nothing else answers the right click.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// ---- filling --------------------------------------------------------------------------

void sblfrm::resetdb() {
  // An empty condition means the whole table. Callers use this function after a change to the
  // table as well, so an add, an edit, a delete or an import also ends the search that was
  // showing.
  m_recordSource = {};
  m_sourceOnKeyOnly = true;
  static const struct {
    const char* caption;
    int width;
  } columns[] = {{" S-B-L ", 100}, {" S-B-L ", 2000}, {" Name ", 2700}, {" Location ", 3400}, {" Permit ", 1100}};
  // The shared column table is set as the other parcel lists expect; the list keeps its
  // own copy of the captions, since those lists set the table again while this one is open.
  lookupListColumnCount = 5;
  QStringList captions;
  for (int i = 0; i < 5; ++i) {
    // The shared arrays count columns from 1 while the view and the model count from 0: the
    // printed key, column 1 of the list, is entry 2 there.
    lookupListColumnCaptions[i + 1] = QString::fromLatin1(columns[i].caption);
    lookupListColumnWidths[i + 1] = columns[i].width;
    captions << lookupListColumnCaptions[i + 1];
  }
  model->setCaptions(captions);
  model->clear();
  ListView1->setColumnHidden(0, false);
  for (int i = 0; i < 5; ++i) ListView1->setColumnWidth(i, dialogkit::px(lookupListColumnWidths[i + 1]));
  RequeryParcels();
}

// With found, those keys are listed and moved out of the caller's vector; without it, a new
// connection is opened on the present parcelDbPath and read by m_recordSource. Callers test
// dialogAnswer straight after the call to learn whether anything is listed.
void sblfrm::RequeryParcels(std::vector<qint64>* found) {
  db::Error error;
  if (found) {
    model->setFound(m_found, m_recordSource, m_sourceOnKeyOnly, std::move(*found));
  } else {
    std::shared_ptr<db::Connection> conn = db::Connection::open(parcelDbPath, &error);
    // The list reads its rows from this connection while the window shows them.
    if (!conn || !model->setSource(conn, m_recordSource, m_sourceOnKeyOnly, 1, false, &error)) model->clear();
    if (error) reportUnreadable(error);  // an empty list must not pass for an empty repository
  }

  m_count = double(model->rowCount());
  // Disables what needs a parcel and hides Reset. A search that wants Reset available after
  // finding nothing must therefore show it after this call, as ILocate_Click does.
  if (model->rowCount() == 0) {
    model->clear();
    iNote->setEnabled(false);
    recinfod->setEnabled(false);
    iLook->setEnabled(false);
    iDelete->move(dialogkit::px(kDeleteLeft), dialogkit::px(kHiddenTop));
    iDelete->hide();
    iReset->hide();
    countLabel->clear();
    dialogAnswer = true;
    TaskFrm::unload();
    return;
  }
  countLabel->setText(QString::number(m_count));
  dialogAnswer = false;
  iNote->setEnabled(true);
  recinfod->setEnabled(true);
  iLook->setEnabled(true);
  FillParcelList();
  showList(true);
  TaskFrm::unload();
}

void sblfrm::FillParcelList() {
  m_filling = true;
  ListView1->setColumnHidden(0, true);  // the stored key stays the row's text, out of sight
  // Keeps the shared width table in step with the hidden column; resetdb puts the 100 back on the
  // next full fill.
  lookupListColumnWidths[1] = 0;
  selectRow(0, false);
  m_filling = false;
}

// Records a row under two names. m_currentKey follows every move and is what Delete and a re-sort
// use; m_selectedKey and findCriteria change only when the user made the move, and Edit uses
// m_selectedKey. A row outside the list changes nothing.
void sblfrm::selectRow(int row, bool byUser) {
  if (row < 0 || row >= model->rowCount()) return;
  if (!byUser) {
    // The old value is restored instead of simply clearing the flag, because headerClicked and
    // FillParcelList call this with m_filling already set and still need it afterwards.
    const bool was = m_filling;
    m_filling = true;
    ListView1->setCurrentIndex(model->index(row, 1));
    ListView1->scrollTo(model->index(row, 1));
    m_filling = was;
  }
  const QString key = model->row(row).key;
  if (byUser) {
    m_selectedKey = key;
    // Apostrophes are doubled so that one inside the key cannot end the quoted text early: the key
    // 1'2 becomes [SBLF] = '1''2'.
    findCriteria = QStringLiteral("[SBLF] = '%1'").arg(QString(key).replace(QLatin1Char('\''), QLatin1String("''")));
  }
  m_currentKey = key;
}

// Accepts the highlighted row even when a fill put it there, so notes, record info and clearing a
// flag work on the first row without a click. With no current row the earlier choice stays.
void sblfrm::takeSelectedKey() {
  const QModelIndex current = ListView1->currentIndex();
  if (current.isValid()) m_selectedKey = model->row(current.row()).key;
}

void sblfrm::headerClicked(int column) {
  sortDirectionValue = sortDirectionValue == 0 ? 1 : 0;
  // Copied before the sort because the reset of the model loses the current row. The parcel is
  // found again by its key and scrolled into view at its new position, without counting as a
  // choice of the user.
  const QString current = m_currentKey;
  m_filling = true;
  db::Error error;
  if (!model->sortByColumn(column, sortDirectionValue == 1, &error)) reportUnreadable(error);
  const int row = model->indexOfKey(current);
  if (row >= 0) selectRow(row, false);
  m_filling = false;
}

// ---- search panel ------------------------------------------------------------------------

void sblfrm::iLook_Click() {
  // Empties all the boxes first, since each filled box adds a test in ILocate_Click and one left
  // over from the last search would silently narrow the next.
  for (int i = 2; i <= 6; ++i) dialogkit::keyBox(searchPanel, i)->clear();
  Text2->clear();
  Text3->clear();
  Text4->clear();
  Text5->clear();
  setFormSize(kPanelWidth, kPanelHeight);
  showList(false);
  dialogkit::keyBox(searchPanel, 2)->setFocus();
}

// m_recordSource is not touched on the way in or out of the panel, so the list comes back with the
// parcels it had before.
void sblfrm::ICancel_Click() {
  setFormSize(kFullWidth, kFullHeight);
  showList(true);
}

void sblfrm::ILocate_Click() {
  // Every box is a "contains" test; the keys come from the data layer's find, and the
  // condition stays the list's record source, read again when the list is sorted.
  std::vector<db::ContainsTest> tests;
  bool onKey = false;
  if (mdb::SBLfilled(searchPanel)) {
    QString key = mdb::MakeSBL(searchPanel);
    mdb::TrimSBL(key);
    key = key.trimmed();
    m_selectedKey = key;
    if (!key.isEmpty()) {
      tests.push_back({{QStringLiteral("SBLF")}, key});
      onKey = true;
    }
  }
  if (const QString t = Text2->text().trimmed(); !t.isEmpty()) tests.push_back({{QStringLiteral("ASSOC")}, t});
  if (const QString t = Text4->text().trimmed(); !t.isEmpty()) tests.push_back({{QStringLiteral("PERMIT")}, t});
  if (const QString t = Text5->text().trimmed(); !t.isEmpty()) tests.push_back({{QStringLiteral("LOCN1")}, t});
  if (const QString t = Text3->toPlainText().trimmed(); !t.isEmpty())
    tests.push_back({{QStringLiteral("NOTES"), QStringLiteral("HISTORICAL")}, t});
  // With every box blank the panel simply stays open and the listing is left as it was.
  if (tests.empty()) return;
  // True only for a key typed by itself. A key together with an owner makes two tests, and the
  // condition then no longer runs along the key's index alone.
  m_sourceOnKeyOnly = onKey && tests.size() == 1;
  QVariantList params;
  const QString where = db::containsCondition(tests, &params);
  m_recordSource = {where, params};
  // A find that cannot be made (the file unreadable) is left to the list's own read,
  // which says what fails.
  std::vector<qint64> found;
  db::Error error;
  // The connection is kept from one search to the next and shared with the model, which reads its
  // rows through it. It is opened again when parcelDbPath has come to name another file.
  if (!m_found || m_found->path() != parcelDbPath) m_found = db::Connection::open(parcelDbPath, &error);
  if (m_found && db::containsKeys(*m_found, QStringLiteral("SBL"), tests, QStringLiteral("SBLF"), &found, &error))
    RequeryParcels(&found);
  else RequeryParcels();
  iReset->show();
  // Something was found, so the full list returns. Otherwise the list stays hidden and the panel
  // keeps its size and its texts, ready for a changed search.
  if (!dialogAnswer) {
    showList(true);
    setFormSize(kFullWidth, kFullHeight);
  } else {
    showList(false);
  }
}

void sblfrm::iReset_Click() {
  resetdb();
  iReset->hide();
}

void sblfrm::SurroundingSearch(const QString& key) {
  mdb* service = mdb::instance();
  double east = 0, north = 0;
  // SBLExists also makes the parcel the service's current row, which field() then reads. A parcel
  // that is not there leaves both coordinates 0 and ends in the message below; a lookup that
  // failed ends quietly here.
  if (service->SBLExists(key)) {
    east = service->field(QStringLiteral("EASTCOORD")).toDouble();
    north = service->field(QStringLiteral("NORTHCOORD")).toDouble();
  } else if (service->lookupFailed()) {
    return;
  }
  if (east == 0 && north == 0) {
    MsgBox(QStringLiteral("Subject coordinates are zero."));
    return;
  }
  // Finds the parcels inside a square reaching 500 each way from the subject, edges excluded. For
  // east 1000 and north 300 the bounds are 500 to 1500 and -200 to 800; the tests for more than 0
  // keep out parcels with no coordinates, which a range reaching below 0 would let in. The values
  // follow the order of the question marks, north first.
  m_recordSource = {QStringLiteral("NORTHCOORD > 0 AND EASTCOORD > 0 AND (NORTHCOORD > ? AND NORTHCOORD < ?) AND "
                                   "(EASTCOORD > ? AND EASTCOORD < ?)"),
                    {north - 500, north + 500, east - 500, east + 500}};
  m_sourceOnKeyOnly = false;
  RequeryParcels();
  if (!dialogAnswer) {
    iReset->show();
    showList(true);
    setFormSize(kFullWidth, kFullHeight);
  }
}

// ---- commands ----------------------------------------------------------------------------

void sblfrm::iNote_Click() {
  // Leaves dialogAnswer true when the parcel could not be found, which flagCommand relies on to
  // stop. workPath is emptied at the start because it is handed to the notes window at the end and
  // must not carry over text from another parcel.
  takeSelectedKey();
  dialogAnswer = false;
  workPath.clear();
  mdb* service = mdb::instance();
  if (!service->SBLExists(m_selectedKey)) {
    if (!service->lookupFailed())  // a failed search has shown its own message
      MsgBox(QStringLiteral(
                 "The Section, Block and Lot info cannot be found.\r\nPlease ensure the S-B-L format is followed"),
             vb::vbCritical, QStringLiteral(" SBL not found"));
    dialogAnswer = true;
    return;
  }
  service->SBLHasNotes(m_selectedKey);
  service->SBLHasFailed(m_selectedKey);
  service->SBLHasOther(m_selectedKey);
  service->SBLHasViol(m_selectedKey);
  // The owner goes back as stored: the list's "--" for a missing owner is no name.
  Postit::showNotes(m_selectedKey, service->fieldText(QStringLiteral("ASSOC")), workPath);
}

void sblfrm::flagCommand(const QString& which) {
  if (AdminOnlyRefused(QStringLiteral("flag parcels"))) return;
  mdb* service = mdb::instance();
  // Clearing needs no notes and says nothing when the parcel is not found. The four flags below go
  // through iNote_Click first and are set only if it comes back with dialogAnswer false.
  if (which == QLatin1String("Clear Flag")) {
    takeSelectedKey();
    if (service->SBLExists(m_selectedKey)) service->SBLClearFlag(m_selectedKey);
    return;
  }
  iNote_Click();
  if (dialogAnswer) return;
  if (which == QLatin1String("Flag Failed")) service->SBLSetFailed(m_selectedKey);
  else if (which == QLatin1String("Flag Other")) service->SBLSetOther(m_selectedKey);
  else if (which == QLatin1String("Flag Violation")) service->SBLSetViol(m_selectedKey);
  else if (which == QLatin1String("Flag Complaint")) service->SBLSetComplaint(m_selectedKey);
}

void sblfrm::IAdd_Click() {
  if (AdminOnlyRefused(QStringLiteral("add parcels to the S-B-L Repository"))) return;
  Scan::instance()->exec();
  Scan::unload();
  resetdb();
  QApplication::processEvents();
}

void sblfrm::IEdit_Click() {
  if (AdminOnlyRefused(QStringLiteral("edit parcels of the S-B-L Repository"))) return;
  // The row that a fill highlights does not set m_selectedKey, so a fresh window asks for a click
  // before anything can be edited.
  if (m_selectedKey.trimmed().isEmpty()) {
    MsgBox(QStringLiteral("You must click and highlight a parcel\r\nfirst before you can edit it."));
    return;
  }
  SBLEdit* editor = SBLEdit::instance();
  editor->Text11->setText(m_selectedKey);
  dialogAnswer = true;  // a dialog that closes by itself changed nothing
  editor->exec();
  SBLEdit::unload();
  if (!dialogAnswer) resetdb();
}

void sblfrm::iDelete_Click() {
  if (AdminOnlyRefused(QStringLiteral("delete parcels from the S-B-L Repository"))) return;
  Delconfirm::instance()->exec();
  Delconfirm::unload();
  // True means the deletion was not confirmed. It has to be read at once, since resetdb sets the
  // same flag.
  if (dialogAnswer) return;
  mdb* service = mdb::instance();
  // Looks the parcel up again because another workstation may have removed it since the list was
  // read, and because deleteCurrent works on the row this call makes current. No other lookup may
  // come between the two.
  if (!service->SBLExists(m_currentKey)) {
    if (service->lookupFailed()) return;  // not an answer: the parcel may well be there
    MsgBox(QStringLiteral("The parcel %1 is no longer in the repository.").arg(m_currentKey), vb::vbCritical,
           QStringLiteral(" SBL not found"));
    resetdb();
    return;
  }
  if (!service->deleteCurrent()) return;  // the service has said why
  resetdb();
  // Ends the service object, so the service pointer must not be used after this; the next
  // mdb::instance() call supplies one again.
  mdb::unload();
  QApplication::processEvents();
}

void sblfrm::recinfod_Click() {
  takeSelectedKey();
  // The window is out of sight while the box is open. Hiding and showing stand here, around the
  // call, because ShowRelatedInfo has several early returns that would otherwise leave the window
  // hidden.
  hide();
  ShowRelatedInfo();
  show();
}

// Owner, location and printed key come from the list's row for m_currentKey, the remaining text
// from the service's row for m_selectedKey. recinfod_Click calls takeSelectedKey first so that
// both name the highlighted parcel; another caller has to do the same. When either lookup finds
// nothing, no box is shown.
void sblfrm::ShowRelatedInfo() {
  dialogAnswer = false;
  workPath.clear();
  const int row = model->indexOfKey(m_currentKey);
  if (row < 0) return;
  const ParcelListModel::Row& r = model->row(row);
  addrinfo* box = addrinfo::instance();
  box->Text3->setText(placeholder(r.location, r.locationNull));
  box->Text2->setText(placeholder(r.owner, r.ownerNull));
  box->Text1->setText(mdb::mysbl2SBL(r.key.isNull() ? QStringLiteral("--") : r.key));
  mdb* service = mdb::instance();
  if (!service->SBLExists(m_selectedKey)) {
    addrinfo::unload();
    return;
  }
  box->Text4->setPlainText(addrinfo::otherInfo(*service));
  box->exec();
  addrinfo::unload();
}

namespace {
// The flags of a listed parcel in words, in the order the list's colours rank them.
QString flagWords(const ParcelListModel::Row& r) {
  // Unlike the colour, where one flag hides another, the words add up: other 1, failed 2 and a
  // violation give "Notes Complaint Violation". A parcel without flags gives an empty text.
  QStringList words;
  if (r.other == 1) words << QStringLiteral("Notes");
  if (r.failed == 1) words << QStringLiteral("Failed");
  if (r.failed == 2) words << QStringLiteral("Complaint");
  if (r.violSet) words << QStringLiteral("Violation");
  return words.join(QLatin1Char(' '));
}

}  // namespace

// Lays out one line per listed parcel in the list's present order: 22 + 28 + 30 = 80 characters of
// columns, then the flags. Going through the whole list brings in its blocks one after another. An
// empty list yields the heading with 0 parcels.
QString ParcelListReport(const ParcelListModel& list, const QDate& today) {
  QString text = QStringLiteral("S-B-L REPOSITORY\n") + today.toString(QStringLiteral("MMMM dd, yyyy")) +
                 QStringLiteral("    ") + QString::number(list.rowCount()) + QStringLiteral(" parcel(s)\n\n") +
                 FitColumn(QStringLiteral("S-B-L"), 22) + FitColumn(QStringLiteral("Owner"), 28) +
                 FitColumn(QStringLiteral("Location"), 30) + QStringLiteral("Flags\n");
  for (int i = 0; i < list.rowCount(); ++i)
    text += FitColumn(list.text(i, 1), 22) + FitColumn(list.text(i, 2), 28) + FitColumn(list.text(i, 3), 30) +
            flagWords(list.row(i)) + QLatin1Char('\n');
  return text;
}

void sblfrm::iPrint_Click() {
  // Print lists the parcels the window lists (the whole repository or what a search
  // found) in the report preview, from which they are printed.
  Editor* editor = Editor::fresh();
  editor->clearBoxes();
  // The report aligns its columns by counting characters, which works only in a font of fixed
  // width. The font is set before the text so that the text takes it on.
  QFont courier(QStringLiteral("Courier New"));
  courier.setPointSizeF(9);
  editor->RichTextBox1->document()->setDefaultFont(courier);
  editor->RichTextBox1->setCurrentFont(courier);
  editor->RichTextBox1->setText(ParcelListReport(*model, Today()));
  editor->RichTextBox1->setSelStart(0);
  editor->exec();
}

void sblfrm::Import_Click() {
  if (readOnlyUser) {
    MsgBox(QStringLiteral("Your user account can view the parcel repository but cannot change it."), vb::vbExclamation,
           QStringLiteral(" Read Only"));
    return;
  }
  // The import pass works on the roll file the tax-roll import last analysed.
  const QString file = rpsimport::exists() ? rpsimport::existing()->fileName().trimmed() : QString();
  if (file.isEmpty()) {
    MsgBox(QStringLiteral(
               "No tax-roll file has been chosen.\r\nUse \"Import Tax Parcels..\" to choose and analyse one first."),
           vb::vbExclamation, QStringLiteral(" Import"));
    return;
  }
  rpsimport::existing()->ImportIn(2);
  // The table may have changed whatever the outcome of the import, so the whole list is read
  // again.
  resetdb();
}

void sblfrm::iContinue_Click() {
  mdb::unload();
  close();
}

void openParcelRepository() {
  // Reached through the Admin menu, and held to it however it is called.
  if (AdminOnlyRefused(QStringLiteral("open the S-B-L Repository"))) return;
  sblfrm* window = sblfrm::instance();
  // Raising and activating bring forward a window that is already open behind others, for which
  // show() alone would do nothing.
  window->show();
  window->raise();
  window->activateWindow();
}
