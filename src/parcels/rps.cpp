/*
 * Looks up, adds and updates single parcels in the tax-roll table RPS of rps.mdb, loads whole
 * rolls into it, and runs the dialog from which an import starts. A lookup leaves the row's key in
 * m_currentKey and its values in m_image; an update needs both and is checked against them, and a
 * successful save reads them anew. A whole roll goes through beginImport(), stageRecord() for its
 * records and finishImport(), which writes them in one transaction. syncSBL() then carries the
 * table over into the parcel table. The connection and the two prepared statements are shared by
 * these paths, and a failure leaves its text in m_error.
 */
#include "parcels/rps.h"

#include "controls/TulnXPButton.h"
#include "parcels/mdb.h"
#include "parcels/rollsort.h"
#include "parcels/rpsimport.h"
#include "parcels/sblextended.h"
#include "parcels/taxroll.h"
#include "parcels/taxrollwait.h"
#include "platform/db/connection.h"
#include "platform/db/rowwriter.h"
#include "platform/db/values.h"
#include "common/msgbox.h"
#include "common/services.h"
#include "dialogs/dialogkit.h"
#include "common/mainfrm.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using dialogkit::place;

namespace {

// Field widths of RPS, to which every writer cuts its values.
constexpr int kKeyWidth = 40, kPrintableWidth = 20, kNameWidth = 30, kPlaceWidth = 80, kShortWidth = 20,
              kFlagWidth = 10;

// The fields in the order of the hidden boxes Text1 .. Text13 (Text12 is TSTAMP's
// box, which nothing fills).
const char* const kBoxFields[14] = {nullptr,   "RSBLF",   "RSSBL", "RASSOC", "RCONTACT", "RLOCN1", "RADDR1",
                                    "RCOORD1", "RCOORD2", "RMAP",  "RPRICE", "RNOTES",   nullptr,  "FLAG"};

// Positions in this list matter as much as the names: m_image holds a row in this order, store()
// pairs new and old values by index, and syncSBL() reads its fields by number. A change here has
// to be carried into valuesOf() and the placeholders of both INSERT statements.
const QString kColumns = QStringLiteral(
    "RSBLF, RSSBL, RASSOC, RCONTACT, RLOCN1, RADDR1, RCOORD1, RCOORD2, RMAP, RPRICE, RNOTES, TSTAMP, FLAG");


QString rpsPath() { return QDir(dataFolder).filePath(QStringLiteral("rps.mdb")); }

// A prepared row's values by field, in the order of kColumns.
db::ColumnValues valuesOf(const RpsRow& r, const QString& stamp) {
  // RSSBL is not a value of its own but is derived from the key each time, so the row must have
  // been through prepare() before it comes here.
  return {
      {QStringLiteral("RSBLF"), r.key},       {QStringLiteral("RSSBL"), mdb::mysbl2SBL(r.key).left(kPrintableWidth)},
      {QStringLiteral("RASSOC"), r.assoc},    {QStringLiteral("RCONTACT"), r.contact},
      {QStringLiteral("RLOCN1"), r.location}, {QStringLiteral("RADDR1"), r.address},
      {QStringLiteral("RCOORD1"), r.coord1},  {QStringLiteral("RCOORD2"), r.coord2},
      {QStringLiteral("RMAP"), r.map},        {QStringLiteral("RPRICE"), r.price},
      {QStringLiteral("RNOTES"), r.notes},    {QStringLiteral("TSTAMP"), stamp},
      {QStringLiteral("FLAG"), r.flag}};
}

}  // namespace

// Upper case comes before the cut because it can lengthen a text: "ß" becomes "SS", which could
// push a key of 40 characters past its width. An empty association, contact or location becomes
// "?", while an empty address, coordinate, map, price or flag stays empty. The notes are not cut
// at all.
void RpsRow::prepare() {
  key = key.toUpper().left(kKeyWidth);
  contact = contact.left(kNameWidth);
  assoc = assoc.left(kNameWidth);
  location = location.left(kPlaceWidth);
  address = address.left(kPlaceWidth);
  coord1 = coord1.left(kShortWidth);
  coord2 = coord2.left(kShortWidth);
  map = map.left(kShortWidth);
  price = price.left(kShortWidth);
  flag = flag.left(kFlagWidth);
  const QString unknown = QStringLiteral("?");
  if (assoc.isEmpty()) assoc = unknown;
  if (contact.isEmpty()) contact = unknown;
  if (location.isEmpty()) location = unknown;
}

// The locale is fixed, so the text does not depend on the workstation's settings: 14:07:09 on
// March 5, 2024 gives "3/5/2024 2:07:09 PM", and midnight of that day just "3/5/2024".
QString GeneralDate(const QDateTime& when) {
  const QLocale us(QLocale::English, QLocale::UnitedStates);
  // The general format leaves out a midnight time, as the system's own does.
  if (when.time() == QTime(0, 0)) return us.toString(when.date(), QStringLiteral("M/d/yyyy"));
  return us.toString(when, QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

// Takes the first format that fits the whole text, so both forms GeneralDate() writes can be read
// back. "3/5/2024 14:07:09" fails the two AP formats and is taken by the third. What fits none
// goes to ParseDate() and counts as midnight; the result is an invalid QDateTime when that fails
// too.
QDateTime ParseGeneralDate(const QString& text) {
  const QLocale us(QLocale::English, QLocale::UnitedStates);
  const QString t = text.trimmed();
  for (const char* f : {"M/d/yyyy h:mm:ss AP", "M/d/yyyy h:mm AP", "M/d/yyyy H:mm:ss", "M/d/yyyy"}) {
    const QDateTime d = us.toDateTime(t, QString::fromLatin1(f));
    if (d.isValid()) return d;
  }
  const QDate d = ParseDate(t);
  return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

// ---------------------------------------------------------------------------------

rps::rps() {
  setObjectName(QStringLiteral("rps"));
  setWindowTitle(QStringLiteral("   Import Tax Parcels"));
  dialogkit::fixClientSize(this, 6540, 2475);

  auto* text1 = dialogkit::label(this, "Label1",
                                 QStringLiteral("Import Tax Parcels is a very specific utility designed to read NYS "
                                                "RPS converted text file. This file usually identifiable with names "
                                                "like RPS995T1 and usually comes on a CD."),
                                 120, 120, 6300, 660);
  text1->setWordWrap(true);
  auto* text2 = dialogkit::label(
      this, "Label2",
      QStringLiteral(
          "If you are not served by the NYS RPS converted text file, you will need to use the custom import."),
      120, 840, 6300, 450);
  text2->setWordWrap(true);
  dialogkit::label(this, "Label3", QStringLiteral("Target SWIS (leave blank for all)"), 120, 1350, 3300, 255);
  auto* target = new QLineEdit(this);
  target->setObjectName(QStringLiteral("Text14"));
  place(target, 120, 1605, 1695, 315);
  // Slot 14 is the one box the user types in; startImport() reads the target SWIS from it. Slots 1
  // to 13 are the hidden boxes made below.
  m_boxes[14] = target;

  auto* cancel = dialogkit::button(this, "iCancel", QStringLiteral("Cancel Import "), 120, 2010, 1815, 375);
  auto* proceed = dialogkit::button(this, "iProceed", QStringLiteral("Proceed to RPS Import"), 2040, 2010, 2340, 375);
  auto* custom = dialogkit::button(this, "iCustom", QStringLiteral("Custom Import"), 4485, 2010, 1935, 375);
  connect(cancel, &TulnXPButton::Click, this, &rps::cancelImport);
  connect(proceed, &TulnXPButton::Click, this, &rps::proceedToImport);
  connect(custom, &TulnXPButton::Click, this, &rps::customImport);

  // The boxes that receive a found row lie outside the visible area.
  for (int i = 1; i <= 13; ++i) {
    auto* b = new QLineEdit(this);
    b->setObjectName(QStringLiteral("Text%1").arg(i));
    // kBoxFields has no name at 12, so that box gets its tooltip from here.
    b->setToolTip(i == 12 ? QStringLiteral("TSTAMP") : QString::fromLatin1(kBoxFields[i]));
    place(b, 7000, 120 + i * 300, 1500, 285);
    b->setVisible(false);
    m_boxes[i] = b;
  }
  // A failure does not stop the dialog from opening: m_conn stays null, the reason stays in
  // m_error, and the next method that needs the table tries to open it again.
  resetRPSsbl();
}

rps::~rps() {
  abandonImport();
  // The statements are released here, while m_conn still holds the connection they were prepared
  // on, whatever the order in which the members are declared.
  for (auto* q : {&m_find, &m_insert}) q->reset();
}

// Slot 0 is unused, so it gives null just as an index past 14 does.
QLineEdit* rps::box(int index) const { return index >= 1 && index <= 14 ? m_boxes[index] : nullptr; }

void rps::fail(const QString& text) { m_error = text; }

// Closes everything and opens the database afresh. Statements, looked-up row and gathered import
// all belong to the old connection, so they go before it does. Calling this in the middle of an
// import therefore loses the records staged so far.
bool rps::resetRPSsbl() {
  for (auto* q : {&m_find, &m_insert}) q->reset();
  m_currentKey.clear();
  m_image.clear();
  abandonImport();
  m_conn.reset();
  db::Error error;
  auto conn = db::Connection::open(rpsPath(), &error);
  if (!conn) {
    fail(error.text);
    return false;
  }
  if (!conn->tableExists(QStringLiteral("RPS"))) {
    fail(QDir::toNativeSeparators(rpsPath()) + QStringLiteral(" has no table RPS."));
    return false;
  }
  // Set only once the table has been found, so a non-null m_conn means that RPS was there when the
  // file was opened.
  m_conn = conn;
  m_error.clear();
  return true;
}

std::shared_ptr<db::Connection> rps::connection() const { return m_conn; }

// Opens the connection and prepares both statements on first need. m_find doubles as the sign that
// both are ready.
bool rps::prepared() {
  if (!m_conn && !resetRPSsbl()) return false;
  if (m_find) return true;
  const QSqlDatabase database = m_conn->database();
  for (auto* q : {&m_find, &m_insert}) *q = std::make_unique<QSqlQuery>(database);
  m_find->setForwardOnly(true);
  const bool ok =
      m_find->prepare(QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM RPS WHERE RSBLF = :KEY")) &&
      m_insert->prepare(QStringLiteral("INSERT INTO RPS (") + kColumns +
                        QStringLiteral(") VALUES (:RSBLF, :RSSBL, :RASSOC, :RCONTACT, :RLOCN1, :RADDR1, :RCOORD1, "
                                       ":RCOORD2, :RMAP, :RPRICE, :RNOTES, :TSTAMP, :FLAG)"));
  if (!ok) {
    // A failed first prepare() skips the second, so usually only one of the two statements has a
    // text to add here.
    QString why;
    for (auto* q : {&m_find, &m_insert}) why += (*q)->lastError().text();
    fail(why);
    // Without this the next call would take the non-null m_find for a finished preparation and go
    // on with a statement that cannot run.
    m_find.reset();
    return false;
  }
  return true;
}

// Gives 0 for an empty table and also when the table cannot be opened or counted; in the first of
// these failures m_error has the reason.
int rps::rowCount() {
  if (!m_conn && !resetRPSsbl()) return 0;
  bool ok = false;
  const QVariant n = m_conn->scalar(QStringLiteral("SELECT COUNT(*) FROM RPS"), {}, &ok);
  return ok ? n.toInt() : 0;
}

// The query must stand on a row. Columns are found by name, so the boxes need not follow the order
// of kColumns; a NULL shows as an empty box.
void rps::fillBoxes(const QSqlQuery& q) {
  const QSqlRecord rec = q.record();
  for (int i = 1; i <= 13; ++i) {
    if (!kBoxFields[i]) continue;
    const QVariant v = q.value(rec.indexOf(QString::fromLatin1(kBoxFields[i])));
    m_boxes[i]->setText(v.isNull() ? QString() : v.toString());
  }
}

// The caller's key is changed to upper case, the form in which prepare() stores keys. On a hit the
// row becomes the current one and fills the boxes; on a miss the current key and image are
// cleared, but the boxes keep what they showed.
bool rps::RPSSBLExists(QString& key) {
  key = key.toUpper();
  if (!prepared()) return false;
  m_find->bindValue(QStringLiteral(":KEY"), key);
  if (!m_find->exec()) {
    fail(m_find->lastError().text());
    m_currentKey.clear();
    return false;
  }
  const bool found = m_find->next();
  m_image.clear();
  if (found) {
    m_currentKey = m_find->value(0).toString();
    // All 13 columns are kept as read, NULLs included, because store() later compares the table's
    // row with these values.
    for (int i = 0; i < m_find->record().count(); ++i) m_image << m_find->value(i);
    fillBoxes(*m_find);
  } else {
    m_currentKey.clear();
  }
  // Ends the read at once; in SQLite a statement left standing on a row keeps its read lock.
  m_find->finish();
  return found;
}

// Rereads a row after a save, without touching the boxes or m_currentKey. m_find must be prepared
// already. If the row cannot be read the image stays empty, and the next update is refused until a
// new lookup.
bool rps::readImage(const QString& key) {
  m_image.clear();
  m_find->bindValue(QStringLiteral(":KEY"), key);
  if (!m_find->exec()) return false;
  if (m_find->next())
    for (int i = 0; i < m_find->record().count(); ++i) m_image << m_find->value(i);
  m_find->finish();
  return !m_image.isEmpty();
}

// Works on a copy, so this caller's key keeps its case.
bool rps::RPSSBLExists(const QString& key) {
  QString copy = key;
  return RPSSBLExists(copy);
}

// Writes one row, either as a new one or over the row last looked up. The row is prepared before
// anything can fail, so the caller gets the cut values back even when nothing was written.
bool rps::store(RpsRow& row, Write how, const QString& stamp) {
  row.prepare();
  if (!prepared()) return false;
  const db::ColumnValues values = valuesOf(row, stamp);
  if (how == Write::Add) {
    // Each placeholder of the INSERT is its column's name behind a colon, so the values are bound
    // by name and their order does not matter here.
    for (const auto& [column, value] : values) m_insert->bindValue(u':' + column, value);
    if (m_insert->exec()) return true;
    fail(m_insert->lastError().text());
    return false;
  }
  if (m_image.isEmpty()) {
    fail(QStringLiteral("No tax parcel has been located."));
    return false;
  }
  // The looked-up row is rewritten only while it holds every value it was read with.
  db::ColumnValues read;
  // Old and new values are matched by index alone, which works because valuesOf() and the SELECT
  // behind m_image both follow kColumns.
  for (size_t i = 0; i < values.size(); ++i) read.push_back({values[i].first, m_image.value(qsizetype(i))});
  // The row is addressed by m_currentKey, the key it was read under, and not by row.key: the
  // values may carry a new RSBLF, and the update then renames the parcel.
  switch (db::updateIfUnchanged(*m_conn, QStringLiteral("RPS"), QStringLiteral("RSBLF"), m_currentKey, values, read)) {
    case db::CheckedWrite::Written: return true;
    // Another save is refused as well until the row is looked up again.
    case db::CheckedWrite::Changed: fail(db::kChangedElsewhere); return false;
    case db::CheckedWrite::Gone:
      fail(QStringLiteral("The tax parcel ") + m_currentKey + QStringLiteral(" is no longer in the table."));
      return false;
    // Leaves the switch for the connection's own error text below.
    case db::CheckedWrite::Failed: break;
  }
  fail(m_conn->lastError().text);
  return false;
}

namespace {
// The members hand their eleven texts by reference and get the prepared values back.
bool storeFromArgs(QString& key, QString& contact, QString& assoc, QString& location, QString& coord1, QString& coord2,
                   QString& address, QString& map, QString& price, QString& notes, QString& flag,
                   const std::function<bool(RpsRow&)>& write) {
  // Filled by position, so the eleven texts must stand in the order of RpsRow's members; all are
  // strings, and the compiler would not notice two of them swapped.
  RpsRow r{key, contact, assoc, location, coord1, coord2, address, map, price, notes, flag};
  const bool ok = write(r);
  // Copied back on failure as well, so the caller sees the texts as prepare() left them.
  key = r.key, contact = r.contact, assoc = r.assoc, location = r.location, coord1 = r.coord1;
  coord2 = r.coord2, address = r.address, map = r.map, price = r.price, notes = r.notes, flag = r.flag;
  // True means that the operation did not go through, the same sense in which cancelImport() sets
  // it.
  dialogAnswer = !ok;
  return ok;
}
}  // namespace

bool rps::RPSSBLAdd(QString& key, QString& contact, QString& assoc, QString& location, QString& coord1, QString& coord2,
                    QString& address, QString& map, QString& price, QString& notes, QString& flag) {
  return storeFromArgs(key, contact, assoc, location, coord1, coord2, address, map, price, notes, flag,
                       [this](RpsRow& r) {
                         const bool ok = store(r, Write::Add, db::toBindable(Now()).toString());
                         if (ok) {
                           // The new parcel becomes the current one, and its image is read from
                           // the table, so an update can follow without a lookup.
                           m_currentKey = r.key;
                           readImage(r.key);
                         }
                         return ok;
                       });
}

bool rps::RPSSBLUpdate2(QString& key, QString& contact, QString& assoc, QString& location, QString& coord1,
                        QString& coord2, QString& address, QString& map, QString& price, QString& notes,
                        QString& flag) {
  return storeFromArgs(key, contact, assoc, location, coord1, coord2, address, map, price, notes, flag,
                       [this](RpsRow& r) {
                         // store() is not reached on this path, so prepare() is called here to
                         // hand back cleaned texts all the same.
                         if (m_currentKey.isEmpty()) {
                           r.prepare();
                           fail(QStringLiteral("No tax parcel has been located."));
                           return false;
                         }
                         const bool ok = store(r, Write::Update, db::toBindable(Now()).toString());
                         if (ok) {
                           // The save may have changed the key; the next update must look for the
                           // row under the new one.
                           m_currentKey = r.key;
                           readImage(r.key);
                         }
                         return ok;
                       });
}

bool rps::beginImport() {
  abandonImport();
  // This has to come before m_staged is made: prepared() may reopen the database, and
  // resetRPSsbl() drops any gathered records. It also makes sure of the connection that
  // finishImport() uses without checking.
  if (!prepared()) return false;
  m_lastStagedKey.clear();
  m_staged = std::make_unique<roll::SortedRecords>();
  return true;
}

namespace {
// A value of the roll (Windows-1252) as RpsRow::prepare() leaves it, in UTF-8: cut to
// the field's width (one character a byte) and "?" for an empty one where asked.
void preparedText(std::string& out, std::string_view value, int width, bool unknownWhenEmpty = false) {
  out.clear();
  // The cut is made while one byte is still one character. Afterwards it could split one: a
  // 30-byte name with a single "é" takes 31 bytes in UTF-8. An empty value is replaced after the
  // cut and passes through the same conversion.
  value = value.substr(0, size_t(width));
  if (value.empty() && unknownWhenEmpty) value = "?";
  roll::appendUtf8(out, value);
}
}  // namespace

// Needs a successful beginImport() before it. The texts are built in the m_stagedText buffers,
// which are reused from record to record; add() copies their bytes, so the next call may overwrite
// them. Nothing reaches the table yet.
bool rps::stageRecord(const roll::bytes::Record& r, qint64 line) {
  // What RpsRow::prepare() and valuesOf() make of a row, done on the record's bytes.
  std::string& key = m_stagedText[0];
  std::string& printable = m_stagedText[1];
  // In plain ASCII a byte is a character and upper case keeps the length, so the key can be cut
  // and folded in place. Any other key takes the slower way through QString, where cutting counts
  // characters and not UTF-8 bytes.
  if (roll::bytes::isAscii(r.key)) {
    key.assign(r.key, 0, kKeyWidth);
    roll::bytes::upperAscii(key);
    mdb::mysbl2SBLAscii(key, &printable);
    // The minimum keeps resize() from lengthening a short text with zero bytes.
    printable.resize(qMin(printable.size(), size_t(kPrintableWidth)));
  } else {
    const QString text = QString::fromStdString(r.key).toUpper().left(kKeyWidth);
    key = text.toStdString();
    printable = mdb::mysbl2SBL(text).left(kPrintableWidth).toStdString();
  }
  std::string& owner = m_stagedText[2];
  std::string& location = m_stagedText[3];
  std::string& address = m_stagedText[4];
  std::string& east = m_stagedText[5];
  std::string& north = m_stagedText[6];
  // The owner stands for both association and contact; it is staged once, and finishImport()
  // writes it to both columns.
  preparedText(owner, r.owner, kNameWidth, true);
  preparedText(location, r.location, kPlaceWidth, true);
  preparedText(address, r.mailing, kPlaceWidth);
  preparedText(east, r.east, kShortWidth);
  preparedText(north, r.north, kShortWidth);
  // RSBLF, RSSBL, ROWNER (the association and the contact alike), RLOCN1, RADDR1,
  // RCOORD1, RCOORD2; the line number is the record's place.
  const std::string_view fields[roll::SortedRecords::kFields] = {key, printable, owner, location, address, east, north};
  if (!m_staged->add(fields, line)) {
    fail(m_staged->error());
    return false;
  }
  // The last key in the order of the roll, which need not be the highest one; finishImport() makes
  // it the current key.
  m_lastStagedKey = key;
  return true;
}

// Writes the gathered records and drops them whatever the outcome, so another try has to start at
// beginImport(). failedLine and failedKey are filled only when a particular record could not be
// written; with any other failure they stay 0 and empty.
bool rps::finishImport(const QString& stamp, qint64* failedLine, QString* failedKey) {
  *failedLine = 0;
  failedKey->clear();
  if (!m_staged) {
    fail(QStringLiteral("No import has been started."));
    return false;
  }
  // One transaction adds the new records and rewrites those whose key is in the table,
  // each found by the look the key index makes anyway. The records go in in key order,
  // so the key index grows at its end; of a key given twice the later record comes
  // second and rewrites the earlier. The gathered records were sorted while they came
  // in, a batch at a time, and are merged here; a roll in key order needs no sorting.
  auto stop = [this](const QString& why) {
    fail(why);
    return false;
  };
  // The work sits in a lambda so that an early return leaves the transaction uncommitted and still
  // comes to the common clean-up below; writer and transaction are gone before the gathered
  // records are released.
  const bool ok = [&] {
    // Done before the transaction begins, so the sorting of the last batch does not lengthen it.
    if (!m_staged->finish()) return stop(m_staged->error());
    db::Transaction transaction(*m_conn);
    if (!transaction.isActive()) return stop(transaction.error().text);
    // The nine placeholders are the eight columns up to RCOORD2 and the time stamp. Map, price,
    // notes and flag are written empty in both branches, so importing a parcel again clears
    // whatever had been entered in them.
    db::RowWriter writer(*m_conn,
                         QStringLiteral("INSERT INTO RPS (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '', '', '', ?, '') "
                                        "ON CONFLICT (RSBLF) DO UPDATE SET RSSBL = excluded.RSSBL, "
                                        "RASSOC = excluded.RASSOC, RCONTACT = excluded.RCONTACT, "
                                        "RLOCN1 = excluded.RLOCN1, RADDR1 = excluded.RADDR1, "
                                        "RCOORD1 = excluded.RCOORD1, RCOORD2 = excluded.RCOORD2, RMAP = '', "
                                        "RPRICE = '', RNOTES = '', TSTAMP = excluded.TSTAMP, FLAG = ''")
                             .arg(kColumns));
    if (!writer.isReady()) return stop(writer.error().text);
    const QByteArray stampText = stamp.toUtf8();
    roll::SortedRecords::Record r;
    while (m_staged->next(&r)) {
      // RSBLF, RSSBL, RASSOC and RCONTACT (both the owner), RLOCN1, RADDR1, RCOORD1, RCOORD2.
      int column = 0;
      // Seven staged fields fill eight columns, since field 2 is used twice; column then stands at
      // 8 for the stamp. The bound views last until the next call of next(), and write() runs
      // before that.
      for (int field : {0, 1, 2, 2, 3, 4, 5, 6})
        writer.bindText(column++, r.field[field].data(), qsizetype(r.field[field].size()));
      writer.bindText(column, stampText.constData(), stampText.size());
      // The record's order is its line in the roll, which lets the caller point to the place
      // although the records arrive here in key order.
      if (!writer.write()) {
        *failedLine = r.order;
        *failedKey = QString::fromUtf8(r.field[0].data(), qsizetype(r.field[0].size()));
        return stop(writer.error().text);
      }
    }
    // next() returns false at the end and on a read error alike. Without this check a roll that
    // broke off halfway would be committed as complete.
    if (!m_staged->error().isEmpty()) return stop(m_staged->error());
    if (!transaction.commit()) return stop(transaction.error().text);
    return true;
  }();
  if (ok) {
    // The last parcel of the roll becomes the current key, but with no image: an update is refused
    // until the parcel has been looked up.
    m_currentKey = QString::fromStdString(m_lastStagedKey);
    m_image.clear();
  }
  abandonImport();
  return ok;
}

void rps::abandonImport() { m_staged.reset(); }

// The argument receives the text without its quotes, blanks kept; the returned text is the same,
// or "?" when only blanks are left. A quote counts only as the very first or last character, so a
// text with a blank before its opening quote keeps that quote. A lone quote gives an empty
// argument and "?".
QString rps::StripMe(QString& text) {
  QString t = text;
  if (t.startsWith(QLatin1Char('"'))) t.remove(0, 1);
  if (t.endsWith(QLatin1Char('"'))) t.chop(1);
  text = t;
  return t.trimmed().isEmpty() ? QStringLiteral("?") : t;
}

// ---------------------------------------------------------------------------------
// Synchronisation into the parcel table
// ---------------------------------------------------------------------------------

void rps::syncSBL() {
  // The message promises that nothing has been changed, so it fits only the paths before
  // bringInStaged() has succeeded.
  auto problem = [](const QString& text) {
    MsgBox(QStringLiteral("The SBL Repository could not be synchronized:") + QLatin1Char('\n') + text +
               QLatin1Char('\n') + QStringLiteral("Nothing has been changed."),
           vb::vbCritical, QStringLiteral(" Synchronize SBL Repository"));
  };
  if (AdminOnlyRefused(QStringLiteral("synchronize the SBL Repository"))) return;
  if (!m_conn && !resetRPSsbl()) {
    problem(m_error);
    return;
  }
  const int n = rowCount();
  if (n < 1) return;
  // The steps add up to 4360 at the last parcel: with 200 parcels each one moves the bar by 21.8.
  const double step = n >= 2 ? 4360.0 / n : 4360.0;

  SblExtendedWriter writer;
  if (!writer.open(parcelDbPath)) {
    problem(writer.lastError());
    return;
  }
  bool done = false;
  {
    TaxRollWait wait(QStringLiteral("Synchronizing SBL info.."));
    // The parcels are gathered first, while other workstations go on using the parcel
    // table, and then brought in by one short transaction: all of the tax roll or
    // nothing of it.
    if (!writer.beginStaging()) {
      problem(writer.lastError());
      return;
    }
    QSqlQuery read(m_conn->database());
    read.setForwardOnly(true);
    if (!read.exec(QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM RPS"))) {
      problem(read.lastError().text());
      return;
    }
    auto field = [&](int i) {
      const QVariant v = read.value(i);
      return v.isNull() ? QString() : v.toString();
    };
    int rows = 0;
    QStringList lastRow;
    while (read.next()) {
      // RSBLF, RCONTACT, RASSOC, RLOCN1, RCOORD1, RCOORD2, RADDR1; map, price, notes
      // and flag of the tax roll stay out of the parcel table.
      const ExtendedParcel p{field(0), field(3), field(2), field(4), field(6), field(7), field(5)};
      if (!writer.stage(p)) {
        // The read is ended before the message box waits for the user, so the tax roll is not held
        // open meanwhile.
        read.finish();
        problem(QStringLiteral("Tax parcel ") + p.key + QStringLiteral(": ") + writer.lastError());
        return;
      }
      ++rows;
      wait.setBar(rows * step);
      // Only the latest row is kept, and it reaches the boxes after the parcels have been brought
      // in; a failed run leaves the boxes alone.
      lastRow.clear();
      for (int i = 0; i < 13; ++i) lastRow << field(i);
    }
    // The loop also ends when a read fails. Stopping here keeps a partly read tax roll out of the
    // parcel table.
    if (read.lastError().isValid()) {
      problem(read.lastError().text());
      return;
    }
    read.finish();
    QString failedKey;
    done = writer.bringInStaged(&failedKey);
    if (!done) {
      // An empty failedKey means that the failure belongs to no single parcel, so the writer's
      // text is shown alone.
      problem(failedKey.isEmpty()
                  ? writer.lastError()
                  : QStringLiteral("Tax parcel ") + failedKey + QStringLiteral(": ") + writer.lastError());
      return;
    }
    // The boxes hold the last row copied, as after a lookup (TSTAMP's box stays empty).
    for (int i = 0; i < lastRow.size(); ++i)
      if (i != 11) m_boxes[i < 11 ? i + 1 : 13]->setText(lastRow[i]);
  }
  if (!done) return;
  // By now the block above has closed, so the wait window and the reading query are gone before
  // the parcel data is loaded anew.
  mdb::unload();
  QApplication::processEvents();
  mdb::instance();
  // The repository window, when open, lists the parcels afresh.
  if (QWidget* repository = FindWindow(QStringLiteral("sblfrm")))
    QMetaObject::invokeMethod(repository, "resetdb", Qt::DirectConnection);
}

// ---------------------------------------------------------------------------------
// The dialog
// ---------------------------------------------------------------------------------

void rps::proceedToImport() {
  QFileDialog dialog(this, QStringLiteral("Find Import File"), QDir::homePath(), QStringLiteral("All Files (*)"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setOption(QFileDialog::ReadOnly, true);
  dialog.setObjectName(QStringLiteral("FindImportFile"));
  QString file;
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) file = dialog.selectedFiles().first();
  // Closing the file dialog without a choice counts as cancelling the import, with the same answer
  // as cancelImport() gives.
  if (file.isEmpty()) {
    dialogAnswer = true;
    close();
    return;
  }
  startImport(file);
}

// Hands the file and the target SWIS to the preview window, which does the import from there. The
// target is trimmed, so blanks alone count as no target and mean all of them.
void rps::startImport(const QString& file) {
  m_pickedFile = file;
  dialogAnswer = false;
  rpsimport* preview = rpsimport::instance();
  preview->setTarget(m_boxes[14]->text().trimmed());
  preview->setFileName(file);
  preview->ImportIn(1);
  close();
}

// The dialog closes only when the program has been started; after a refusal, a missing program or
// a failed start it stays as it was.
void rps::customImport() {
  if (AdminOnlyRefused(QStringLiteral("start a custom import"))) return;
  const QString program = QDir(programFolder).filePath(QStringLiteral("custom"));
  if (!FileExists(program)) {
    MsgBox(QStringLiteral("There is no custom import module in your Tamro program.") + QLatin1Char('\n') +
               QStringLiteral("Contact Tamro if you need a custom import solution."),
           vb::vbOKOnly);
    return;
  }
  if (RunNamedProgram(program)) close();
}

void rps::cancelImport() {
  dialogAnswer = true;
  close();
}

// ---------------------------------------------------------------------------------

void ImportTaxParcels() {
  // The dialog may already be open behind other windows, where show() alone would not bring it
  // forward.
  rps* dialog = rps::instance();
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}

// Goes through the dialog's object without showing it, so the checks and messages are those of its
// Custom Import button.
void CustomImport() { rps::instance()->customImport(); }
