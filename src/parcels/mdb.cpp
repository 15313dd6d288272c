/*
 * Keeps one connection to the parcel table and one current row, remembered as its stored key and
 * the values last read. SBLExists positions that row and an insert moves it to the new parcel; the
 * field readers, flag tests, updates and deletion then act on it, whatever key they are given.
 * Updates meet in writeFields, which refuses a row that has changed since it was read, and inserts
 * meet in SBLAddFields. Results also travel through shared variables: parcelOwner and its
 * companions, findCriteria, workPath for notes, and dialogAnswer, which is true after a failed add
 * or update.
 */
#include "parcels/mdb.h"

#include "parcels/sblextended.h"
#include "platform/db/connection.h"
#include "platform/db/values.h"
#include "common/msgbox.h"
#include "common/WaitCursor.h"
#include "common/mainfrm.h"

#include <QDir>
#include <QGuiApplication>
#include <optional>

namespace {

// Owner and location in the older layout were kept shorter than the columns allow;
// the layout in use decides.
constexpr int kOwnerWidth13 = 20, kOwnerWidth18 = 30;
constexpr int kLocationWidth13 = 70, kLocationWidth18 = 80;
constexpr int kKeyWidth = 40, kPermitWidth = 20;

const QString kTable = QStringLiteral("SBL");

QString quotedCriterion(const QString& field, const QString& value) {
  // A quote inside the value is doubled so that it does not end the literal: O'X gives 'O''X'. The
  // result goes to findCriteria, while the queries in this class bind their values as parameters.
  QString v = value;
  v.replace(QLatin1Char('\''), QLatin1String("''"));
  return QStringLiteral("[%1] = '%2'").arg(field, v);
}

bool readOnlyRefused() {
  // True means the action must stop and the user has been told. This looks at the user's account
  // alone, not at whether the file can be written.
  if (!readOnlyUser) return false;
  MsgBox(QStringLiteral("Your user account can view the parcel repository but cannot change it."), vb::vbExclamation,
         QStringLiteral(" Read Only"));
  return true;
}


}  // namespace

struct mdb::Impl {
  // Shared because connection() hands it out: a holder keeps its connection alive even after
  // resetsbl has let go of it here.
  std::shared_ptr<db::Connection> conn;
  // In the order in which the table reports them. readRow selects in this order, so an index into
  // columns is also an index into a row and into image.
  std::vector<db::Column> columns;
  QString currentKey;  // SBLF of the current parcel row as stored; empty: no current row
  // The current row's stored values as the lookup read them: a write goes through only
  // while the row still holds them, so another workstation's save is never overwritten.
  QVariantList image;
  // Set by SBLExists alone. It separates "no such parcel" from "could not find out", since both
  // return false.
  bool lookupFailed = false;
  db::Error error;

  const db::Column* column(const QString& name) const {
    for (const auto& c : columns)
      if (c.name.compare(name, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
  }

  void fail(db::ErrorKind kind, const QString& text) { error = db::Error::make(kind, text); }
  void failFromConnection() {
    // error must not stay empty after a failure, because callers test it to tell a failed read
    // from a missing row. Hence the substitute texts for a closed table and for a connection that
    // reports nothing.
    error = conn ? conn->lastError()
                 : db::Error::make(db::ErrorKind::NoCurrentRow, QStringLiteral("The parcel table is not open."));
    if (!error) error = db::Error::make(db::ErrorKind::Sql, QStringLiteral("Unknown database error"));
  }

  // The row with this key, typed by its columns and named in upper case; nullopt when
  // there is none or the read failed.
  std::optional<std::vector<std::pair<QString, QVariant>>> readRow(const QString& key, QVariantList* raw = nullptr) {
    if (!conn) {
      failFromConnection();
      return std::nullopt;
    }
    QStringList names;
    // Naming the columns, and not selecting with a star, fixes the order that image and the loop
    // below rely on.
    for (const auto& c : columns) names << c.name;
    bool ok = false;
    const auto rows =
        conn->rows(QStringLiteral("SELECT %1 FROM SBL WHERE SBLF = ?").arg(names.join(QStringLiteral(", "))), {key},
                   &ok);
    if (!ok) {
      failFromConnection();
      return std::nullopt;
    }
    // Clearing the error before the test for rows is what makes an empty result with no error mean
    // "no such parcel".
    error.clear();
    if (rows.empty()) return std::nullopt;
    std::vector<std::pair<QString, QVariant>> out;
    const QVariantList& row = rows.front();
    // raw receives the values as the connection returned them, before conversion, because the
    // later comparison with the table needs that form.
    if (raw) *raw = row;
    for (size_t i = 0; i < columns.size() && int(i) < row.size(); ++i)
      out.emplace_back(columns[i].name.toUpper(), db::fromStored(columns[i], row[int(i)]));
    return out;
  }

  // A value in its stored form: owner and location cut to the layout's widths, every
  // other text to its column.
  QVariant stored(const db::Column& c, const QVariant& value) {
    QVariant v = value;
    if (c.kind == db::Kind::Text && !v.isNull()) {
      QString text = v.toString();
      // The layout's limit can be tighter than the column: a 35-character owner keeps 30
      // characters with 18 columns and 20 otherwise.
      if (c.name.compare(QLatin1String("ASSOC"), Qt::CaseInsensitive) == 0) text.truncate(mdb::ownerWidth());
      if (c.name.compare(QLatin1String("LOCN1"), Qt::CaseInsensitive) == 0) text.truncate(mdb::locationWidth());
      v = text;
    }
    QVariant out = db::toStored(c, v, nullptr);
    // An empty text is written as empty text, never as NULL.
    if (out.typeId() == QMetaType::QString && out.toString().isNull()) out = QStringLiteral("");
    return out;
  }
};

mdb::mdb() : d(std::make_unique<Impl>()) {
  setObjectName(QStringLiteral("mdb"));
  setWindowTitle(QStringLiteral("mdbhandler"));
  // A failure here is merely recorded in error, and ensureOpen tries again when the service is
  // next used.
  resetsbl();
}

mdb::~mdb() = default;

bool mdb::resetsbl() {
  // The old state goes first, so a failed open cannot leave a current row or columns from the
  // previous file behind.
  d->currentKey.clear();
  d->image.clear();
  d->columns.clear();
  d->conn.reset();
  db::Error error;
  auto conn = db::Connection::open(parcelDbPath, &error);
  if (!conn) {
    d->error = error;
    return false;
  }
  // With no columns the local connection is dropped on return, and isOpen stays false.
  auto columns = conn->columns(kTable);
  if (columns.empty()) {
    d->fail(db::ErrorKind::Sql, QStringLiteral("%1 has no table SBL.").arg(QDir::toNativeSeparators(parcelDbPath)));
    return false;
  }
  // A synchronisation of the tax roll cut off half-way is taken back before anyone reads
  // the parcels.
  if (!readOnlyUser && !conn->readOnly()) UndoInterruptedSynchronisation(*conn);
  // The connection is stored after the checks and the undo, so the other methods never see one
  // that is half prepared.
  d->conn = std::move(conn);
  d->columns = std::move(columns);
  d->error.clear();
  // The layout is recognised by its number of columns. Exactly 18 selects the wider owner and
  // location limits, and any other number the narrower ones.
  sblVersion = int(d->columns.size());
  return true;
}

bool mdb::isOpen() const { return d->conn != nullptr; }

bool mdb::ensureOpen() {
  // An open that met a busy file at login is tried again on the next use.
  return d->conn || resetsbl();
}

bool mdb::lookupFailed() const { return d->lookupFailed; }
db::ErrorKind mdb::lastErrorKind() const { return d->error.kind; }
QVariantList mdb::currentImage() const { return d->image; }

// Restores a position without reading the table. Key and image should come from the same earlier
// lookup, because the next write compares the row with this image.
void mdb::locate(const QString& key, const QVariantList& image) {
  d->currentKey = key;
  d->image = image;
}
std::shared_ptr<db::Connection> mdb::connection() const { return d->conn; }

bool mdb::fileReadOnly() const { return d->conn && d->conn->readOnly(); }
bool mdb::mayWrite() const { return !readOnlyUser && !fileReadOnly(); }
QString mdb::lastError() const { return d->error.text; }
bool mdb::hasCurrentRow() const { return !d->currentKey.isEmpty(); }
QString mdb::currentKey() const { return d->currentKey; }
int mdb::ownerWidth() { return sblVersion == 18 ? kOwnerWidth18 : kOwnerWidth13; }
int mdb::locationWidth() { return sblVersion == 18 ? kLocationWidth18 : kLocationWidth13; }

// ---- lookup -------------------------------------------------------------------------

bool mdb::SBLExists(QString& key) {
  // The caller's own string is changed, so what it adds or updates afterwards uses the same
  // spelling.
  key = key.toUpper();
  d->lookupFailed = false;
  QVariantList raw;
  const auto row = ensureOpen() ? d->readRow(key, &raw) : std::nullopt;
  if (!row) {
    if (d->error) {  // a search that failed is no answer: say so, and let callers tell
      d->currentKey.clear();
      d->image.clear();
      d->lookupFailed = true;
      MsgBox(QStringLiteral("The parcel %1 could not be looked up.\r\n%2").arg(key, d->error.text), vb::vbCritical,
             QStringLiteral(" SBL lookup failed"));
      return false;
    }
    // An empty table answers without touching anything else.
    bool ok = false;
    // The connection is present here, since a failed open leaves an error and was dealt with
    // above. MIN yields NULL for an empty table, and in that case the previous current row and
    // findCriteria remain.
    const QVariant first = d->conn->scalar(QStringLiteral("SELECT MIN(SBLF) FROM SBL"), {}, &ok);
    if (ok && first.isNull()) return false;
    findCriteria = quotedCriterion(QStringLiteral("SBLF"), key);
    d->currentKey.clear();
    d->image.clear();
    return false;
  }
  findCriteria = quotedCriterion(QStringLiteral("SBLF"), key);
  // From here on writeFields can tell whether the row was changed after this lookup.
  d->image = raw;
  for (const auto& [name, value] : *row) {
    const QString text = value.isNull() ? QString() : value.toString();
    // The stored spelling is kept rather than the argument, because later statements search for
    // the row by this text.
    if (name == QLatin1String("SBLF")) d->currentKey = text;
    else if (name == QLatin1String("PERMIT")) parcelPermit = text;
    else if (name == QLatin1String("ASSOC")) parcelOwner = text;
    else if (name == QLatin1String("LOCN1")) parcelLocation = text;
    else if (name == QLatin1String("MAILING")) {
      parcelMailing = text;  // the older layout has none: the previous value stays
    }
  }
  return true;
}

bool mdb::SBLExists(const QString& key) {
  // The copy absorbs the upper-casing, so this caller's key stays as it was.
  QString copy = key;
  return SBLExists(copy);
}

QVariant mdb::field(const QString& name) const {
  if (d->currentKey.isEmpty()) return {};
  // The row is read again on each call, so the value may be newer than the one in image. An empty
  // result can mean no current row, a failed read, an unknown column or a NULL.
  const auto row = d->readRow(d->currentKey);
  if (!row) return {};
  for (const auto& [n, v] : *row)
    if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
  return {};
}

QString mdb::fieldText(const QString& name) const {
  const QVariant v = field(name);
  return v.isNull() ? QString() : v.toString();
}

// ---- writing ------------------------------------------------------------------------

bool mdb::writeFields(const std::vector<std::pair<QString, QVariant>>& values) {
  if (readOnlyRefused()) {
    d->fail(db::ErrorKind::ReadOnly, QStringLiteral("read-only user"));
    return false;
  }
  if (!d->conn || d->currentKey.isEmpty()) {
    d->fail(db::ErrorKind::NoCurrentRow, QStringLiteral("No parcel has been located."));
    MsgBox(QStringLiteral("The parcel could not be located, so nothing was written."), vb::vbCritical,
           QStringLiteral(" SBL not found"));
    return false;
  }
  db::ColumnValues sets;
  // The row is searched for under currentKey even when SBLF itself is among the new values. The
  // new key takes over after the write has succeeded.
  QString newKey = d->currentKey;
  std::vector<std::pair<int, QVariant>> written;
  for (const auto& [name, value] : values) {
    const db::Column* c = d->column(name);
    if (!c) continue;  // a field the layout in use does not have
    const QVariant v = d->stored(*c, value);
    sets.emplace_back(c->name, v);
    written.emplace_back(int(c - d->columns.data()), v);
    if (c->name == QLatin1String("SBLF")) newKey = v.toString();
  }
  // When the layout has none of the named fields there is nothing to write, and that counts as
  // success.
  if (sets.empty()) return true;
  // The looked-up parcel is rewritten only while it holds every value it was read with.
  db::ColumnValues read;
  // After an insert image is empty, so the next update has no earlier values to compare and read
  // stays empty.
  const bool checked = d->image.size() == qsizetype(d->columns.size());
  if (checked)
    for (size_t i = 0; i < d->columns.size(); ++i) read.emplace_back(d->columns[i].name, d->image[qsizetype(i)]);
  db::CheckedWrite outcome = db::CheckedWrite::Failed;
  {
    // The block ends the life of busy with the database call, before any message box opens.
    WaitCursor busy;
    outcome = db::updateIfUnchanged(*d->conn, QStringLiteral("SBL"), QStringLiteral("SBLF"), d->currentKey, sets, read);
  }
  switch (outcome) {
    case db::CheckedWrite::Written: break;
    case db::CheckedWrite::Failed:
      d->failFromConnection();
      MsgBox(QStringLiteral("The parcel %1 could not be saved.\r\n%2").arg(d->currentKey, d->error.text),
             vb::vbCritical, QStringLiteral(" SBL not saved"));
      return false;
    case db::CheckedWrite::Changed:
      // The key and the old image are kept, so a repeated save is compared with the same old
      // values. A new lookup is needed to pick up the other change.
      d->fail(db::ErrorKind::Changed, db::kChangedElsewhere);
      MsgBox(db::kChangedElsewhere, vb::vbExclamation, QStringLiteral(" SBL changed"));
      return false;
    case db::CheckedWrite::Gone:
      d->fail(db::ErrorKind::NoCurrentRow, QStringLiteral("The parcel is no longer in the repository."));
      MsgBox(QStringLiteral("The parcel %1 is no longer in the repository, so nothing was written.").arg(d->currentKey),
             vb::vbCritical, QStringLiteral(" SBL not found"));
      // The row no longer exists, so later calls must not go on treating it as current.
      d->currentKey.clear();
      d->image.clear();
      return false;
  }
  d->currentKey = newKey;
  // image takes over the values just written. Otherwise a second save from the same window would
  // see its own first save as a change made elsewhere.
  if (checked)
    for (const auto& [index, v] : written) d->image[index] = v;
  d->error.clear();
  return true;
}

bool mdb::deleteCurrent() {
  if (readOnlyRefused()) return false;
  if (!d->conn || d->currentKey.isEmpty()) {
    d->fail(db::ErrorKind::NoCurrentRow, QStringLiteral("No parcel has been located."));
    return false;
  }
  // The delete goes by the key alone and does not compare image. If the row had already vanished,
  // changed stays 0 and the result is false without a message or an error.
  int changed = 0;
  bool ran = false;
  {
    WaitCursor busy;
    ran = d->conn->execute(QStringLiteral("DELETE FROM SBL WHERE SBLF = ?"), {d->currentKey}, &changed);
  }
  if (!ran) {
    d->failFromConnection();
    MsgBox(QStringLiteral("The parcel %1 could not be deleted.\r\n%2").arg(d->currentKey, d->error.text),
           vb::vbCritical, QStringLiteral(" SBL not deleted"));
    return false;
  }
  d->currentKey.clear();
  d->image.clear();
  d->error.clear();
  return changed > 0;
}

bool mdb::SBLAdd(QString& key, const QString& permit, const QString& owner, const QString& notes,
                 const QString& location) {
  // The null pointers leave CONTACT and MAILING out of the insert altogether, whereas an empty
  // string would be written as empty text.
  return addRow(key, permit, owner, notes, location, nullptr, nullptr);
}

bool mdb::SBLAdd18(QString& key, const QString& permit, const QString& owner, const QString& notes,
                   const QString& location, const QString& contact, const QString& mailing) {
  return addRow(key, permit, owner, notes, location, &contact, &mailing);
}

bool mdb::addRow(QString& key, const QString& permit, const QString& owner, const QString& notes,
                 const QString& location, const QString* contact, const QString* mailing) {
  key = key.toUpper();
  // The permit is cut once so that PERMIT and the first history entry agree: "B1" is stored as
  // "B1" and "*B1", and an empty permit leaves a lone "*" as history.
  const QString cutPermit = permit.left(kPermitWidth);
  std::vector<std::pair<QString, QVariant>> values = {
      {QStringLiteral("SBLF"), key.left(kKeyWidth)},
      {QStringLiteral("ASSOC"), owner},
      {QStringLiteral("PERMIT"), cutPermit},
      {QStringLiteral("HISTORICAL"), QStringLiteral("*") + cutPermit},
      {QStringLiteral("LOCN1"), location},
      {QStringLiteral("OTHER"), 0},
      {QStringLiteral("FAILED"), 0},
      {QStringLiteral("VIOL"), 0},
      {QStringLiteral("NOTES"), notes},
  };
  if (contact) values.emplace_back(QStringLiteral("CONTACT"), *contact);
  if (mailing) values.emplace_back(QStringLiteral("MAILING"), *mailing);
  return SBLAddFields(key, values);
}

bool mdb::SBLAddFields(const QString& key, const std::vector<std::pair<QString, QVariant>>& values) {
  // False is the answer for success, and each failing path below sets it to true before returning.
  dialogAnswer = false;
  if (readOnlyRefused()) {
    dialogAnswer = true;
    return false;
  }
  if (!ensureOpen()) {
    d->failFromConnection();
    MsgBox(QStringLiteral("The parcel could not be added.\r\n%1").arg(d->error.text), vb::vbCritical,
           QStringLiteral(" SBL not saved"));
    dialogAnswer = true;
    return false;
  }
  QStringList names, marks;
  QVariantList params;
  for (const auto& [name, value] : values) {
    const db::Column* c = d->column(name);
    if (!c) continue;  // CONTACT and MAILING are not in the older layout: stored without them
    // Names, marks and parameters grow together, so a skipped column cannot shift a value into its
    // neighbour.
    names << c->name;
    marks << QStringLiteral("?");
    params << d->stored(*c, value);
  }
  bool ran = false;
  {
    WaitCursor busy;
    ran = d->conn->execute(QStringLiteral("INSERT INTO SBL (%1) VALUES (%2)")
                               .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                           params);
  }
  if (!ran) {
    d->failFromConnection();
    dialogAnswer = true;
    // The insert can meet a key that was added after the caller's lookup, so this case has its own
    // message.
    if (d->error.kind == db::ErrorKind::DuplicateKey) {
      MsgBox(QStringLiteral("The SBL entered already exists.\r\nYou cannot add another SBL with the same number."),
             vb::vbCritical, QStringLiteral(" Duplicate SBL"));
    } else {
      MsgBox(QStringLiteral("The parcel %1 could not be added.\r\n%2").arg(key, d->error.text), vb::vbCritical,
             QStringLiteral(" SBL not saved"));
    }
    return false;
  }
  // The row becomes current under this key, so the key passed in must match the SBLF among the
  // values. addRow ensures that by taking both from the same upper-cased text.
  d->currentKey = key.left(kKeyWidth);
  d->image.clear();  // nothing read yet: the next lookup reads the row
  d->error.clear();
  return true;
}

bool mdb::SBLUpdate2(QString& key, const QString& permit, const QString& owner, const QString& notes,
                     const QString& location) {
  Q_UNUSED(notes);  // flags and notes keep their values
  dialogAnswer = false;
  // This key does not choose the row. It is written into the current row as its new SBLF, so the
  // caller must have located the right parcel first.
  key = key.toUpper();
  std::vector<std::pair<QString, QVariant>> values = {
      {QStringLiteral("SBLF"), key.left(kKeyWidth)},
      {QStringLiteral("ASSOC"), owner},
  };
  const QString cutPermit = permit.left(kPermitWidth);
  // A blank permit leaves both PERMIT and HISTORICAL as they are.
  if (!cutPermit.trimmed().isEmpty()) {
    // With permit "C3" and a stored history of "*B2*A1" the new history is "*C3*B2*A1".
    values.emplace_back(QStringLiteral("PERMIT"), cutPermit);
    // The newest entry stands first.
    values.emplace_back(QStringLiteral("HISTORICAL"),
                        QStringLiteral("*") + cutPermit + fieldText(QStringLiteral("HISTORICAL")));
  }
  values.emplace_back(QStringLiteral("LOCN1"), location);
  const bool ok = writeFields(values);
  if (!ok) dialogAnswer = true;
  return ok;
}

bool mdb::SBLUpdate(const QString& key, const QString& owner, const QString& notes) {
  Q_UNUSED(key);  // the row is the one the opener's lookup positioned
  // An empty owner is stored as "UNK"; one made of blanks is not replaced.
  return writeFields(
      {{QStringLiteral("ASSOC"), owner.isEmpty() ? QStringLiteral("UNK") : owner}, {QStringLiteral("NOTES"), notes}});
}

// The whole history is replaced, so the caller passes the complete text with its "*" separators
// and not just a new entry.
bool mdb::SBLHistoryUpdate(const QString& history) { return writeFields({{QStringLiteral("HISTORICAL"), history}}); }

void mdb::ValidatePermit(const QString& caseNumber) {
  // The whole case table is searched: a number taken by a case outside the case
  // window's current selection is still taken.
  dialogAnswer = true;
  // The cases are in a file of their own, opened for this one check and released on return.
  auto conn = db::Connection::open(QDir(dataFolder).filePath(QStringLiteral("pbproj.mdb")));
  if (!conn) return;
  bool ok = false;
  const QVariant count = conn->scalar(QStringLiteral("SELECT COUNT(*) FROM PBPROJ"), {}, &ok);
  // With no cases or a failed count dialogAnswer stays true, the same answer as for an unknown
  // number.
  if (!ok || count.toInt() < 1) return;
  dialogAnswer = false;
  findCriteria = quotedCriterion(QStringLiteral("PBCASE"), caseNumber);
  const QVariant found =
      conn->scalar(QStringLiteral("SELECT COUNT(*) FROM PBPROJ WHERE PBCASE = ?"), {caseNumber}, &ok);
  // False is left when the case number was found; a failed search counts as not found.
  dialogAnswer = !ok || found.toInt() < 1;
}

// ---- flags --------------------------------------------------------------------------

bool mdb::flagTest(const QString& fieldName, int number) {
  // The row is read afresh, so a flag set at another workstation since the lookup is seen.
  const auto row = d->currentKey.isEmpty() ? std::nullopt : d->readRow(d->currentKey);
  if (!row) {
    // A read error is kept as the reason; otherwise the missing row is reported as no parcel
    // located.
    if (!d->error) d->fail(db::ErrorKind::NoCurrentRow, QStringLiteral("No parcel has been located."));
    return false;
  }
  QVariant flag, notes;
  for (const auto& [n, v] : *row) {
    if (n == fieldName) flag = v;
    if (n == QLatin1String("NOTES")) notes = v;
  }
  // This return comes before workPath is assigned, so a NULL flag leaves the earlier notes text
  // there.
  if (flag.isNull()) return false;
  // The notes are handed over even when the flag turns out not to be set.
  workPath = notes.isNull() ? QString() : notes.toString();
  // Compared as a number, so a flag written as the text "1" counts as set.
  bool ok = false;
  // The numeric comparison also takes "1.0" or " 1 " as 1, while text that is not a number counts
  // as not set.
  const double value = flag.toString().trimmed().toDouble(&ok);
  return ok && value == number;
}

bool mdb::SBLHasViol(const QString&) { return flagTest(QStringLiteral("VIOL"), 1); }
bool mdb::SBLHasFailed(const QString&) { return flagTest(QStringLiteral("FAILED"), 1); }
// FAILED holds one of two states, 1 for failed and 2 for complaint, so a parcel cannot carry both.
bool mdb::SBLHasComplaint(const QString&) { return flagTest(QStringLiteral("FAILED"), 2); }
bool mdb::SBLHasOther(const QString&) { return flagTest(QStringLiteral("OTHER"), 1); }

bool mdb::SBLHasNotes(const QString&) {
  // Without a current row workPath is not touched, so its content means something only after a
  // true result.
  if (d->currentKey.isEmpty() || !d->conn) return false;
  const auto row = d->readRow(d->currentKey);
  if (!row) return false;
  for (const auto& [n, v] : *row)
    if (n == QLatin1String("NOTES")) workPath = v.isNull() ? QString() : v.toString();
  return !workPath.isEmpty();
}

bool mdb::SBLSetViol(const QString&) {
  // The notes are overwritten with workPath, so the caller must have put this parcel's text there
  // before setting a flag. The other setters work the same way.
  return writeFields({{QStringLiteral("VIOL"), 1}, {QStringLiteral("NOTES"), workPath}});
}
bool mdb::SBLSetFailed(const QString&) {
  return writeFields({{QStringLiteral("FAILED"), 1}, {QStringLiteral("NOTES"), workPath}});
}
bool mdb::SBLSetComplaint(const QString&) {
  // Writing 2 replaces a failed mark of 1 in the same column.
  return writeFields({{QStringLiteral("FAILED"), 2}, {QStringLiteral("NOTES"), workPath}});
}
bool mdb::SBLSetOther(const QString&) {
  return writeFields({{QStringLiteral("OTHER"), 1}, {QStringLiteral("NOTES"), workPath}});
}
// The single clearing methods leave NOTES alone, unlike SBLClearFlag.
bool mdb::SBLClearViol(const QString&) { return writeFields({{QStringLiteral("VIOL"), 0}}); }
// A complaint is removed as well, because it is kept in this column too.
bool mdb::SBLClearFailed(const QString&) { return writeFields({{QStringLiteral("FAILED"), 0}}); }
bool mdb::SBLClearOther(const QString&) { return writeFields({{QStringLiteral("OTHER"), 0}}); }

bool mdb::SBLClearFlag(const QString&) {
  // One write resets the three flags and empties the notes, so either the whole change is made or
  // none of it.
  return writeFields({{QStringLiteral("FAILED"), 0},
                      {QStringLiteral("VIOL"), 0},
                      {QStringLiteral("OTHER"), 0},
                      {QStringLiteral("NOTES"), QString()}});
}
