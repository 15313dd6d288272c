/*
 * Holds the layout of the application's tables as data and turns it into SQLite databases.
 * buildTables() fills one list, kept for the life of the program; findTable() answers from it or
 * from the separate SBL13 layout. createStatement() and createIndexStatement() write the SQL for a
 * layout, createTable() runs it in one transaction, and buildFile() makes a new file with the side
 * indexes some tables need. declaredType() and columnFromDeclared() are a pair: a kind written
 * into a table must be read back as the same kind, so change them together.
 */
#include "platform/db/schema.h"

#include "platform/db/minutestext.h"
#include "platform/db/parcelsquare.h"
#include "platform/db/textindex.h"
#include "platform/db/sqltext.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace db {

namespace {

constexpr Kind T = Kind::Text, M = Kind::Memo, I = Kind::Integer, L = Kind::Long, C = Kind::Counter, F = Kind::Double,
               D = Kind::Date, DT = Kind::DateTime;

// A family of tables sharing one layout slot for slot, differing only in names.
struct Slot {
  Kind kind;
  int width = 0;
};

// Pairs the nth name with the nth slot: for MEETING the second name, MYEAR, becomes a text of
// width 6. The first name becomes the key, so a list starts with its counter. A slot added or
// moved in a shared layout shifts the columns of every table built from it, and their name lists
// must change with it.
Table fromSlots(const char* name, const char* file, const char* names, const std::vector<Slot>& layout,
                std::vector<Index> indexes) {
  const QStringList list = QString::fromLatin1(names).split(' ', Qt::SkipEmptyParts);
  // Checked in debug builds only. The loop below indexes the layout by the number of names, so
  // both must have the same length (23 for the meeting family).
  Q_ASSERT(list.size() == int(layout.size()));
  Table t{QString::fromLatin1(name), QString::fromLatin1(file), {}, list.first(), std::move(indexes)};
  for (int i = 0; i < list.size(); ++i) t.columns.push_back({list[i], layout[i].kind, layout[i].width, {}});
  return t;
}

// The order of the columns counts: an index serves a search on its leading column, or on the
// leading ones together.
Index idx(std::initializer_list<const char*> columns) {
  Index i;
  for (const char* c : columns) i.columns << QString::fromLatin1(c);
  return i;
}

// The case table in field-map order (the second map entry of PBMISCNOTES is the same
// column), then PRMFOR, which the date-range report filters on. The number-like boxes
// (cost, areas, setbacks...) stay text: the case window stores what was typed and finds
// cases by pattern on them. PBCASE is the key: a second case with a number already taken
// must be refused by the database, which the store resolves or reports.
Table pbproj() {
  // PBCASE gets the NOCASE collation like the other texts, so "z-12" and "Z-12" are the same key
  // and the second is refused. The FILEYEAR, FILEMONTH index helps a search for a year, or for a
  // month within a year.
  return {"PBPROJ",
          "pbproj.mdb",
          {
              {"PBCASE", T, 20},
              {"PBLOCN1", T, 80},
              {"PBSUBDIV", T, 24},
              {"PBSTATUS", T, 1},
              {"PBFILEDATE", D},
              {"PBSTARTDATE", D},
              {"PBEXPIRYDATE", D},
              {"SEC", T, 6},
              {"BLK", T, 6},
              {"LOT", T, 6},
              {"LOD", T, 4},
              {"SUB", T, 4},
              {"SUD", T, 4},
              {"PBAPPNAME1", T, 40},
              {"PBAPPADDR1", T, 80},
              {"PBAPPEMAIL", T, 40},
              {"PBAPPTEL", T, 20},
              {"PBOWNRNAME1", T, 40},
              {"PBOWNRADDR1", T, 80},
              {"PBOWNEMAIL", T, 40},
              {"PBOWNTEL", T, 20},
              {"PBPROXYNAME1", T, 40},
              {"PBPROXYADDR1", T, 80},
              {"PBPROXYEMAIL", T, 40},
              {"PBPROXYTEL", T, 20},
              {"PBCONTACTNAME1", T, 40},
              {"PBCONTACTADDR1", T, 80},
              {"PBCONTACTEMAIL", T, 40},
              {"PBCONTACTTEL", T, 20},
              {"PBPROJNAME", T, 50},
              {"PBTOTAREASTRUC", T, 10},
              {"PBTOTAREAIMPRV", T, 10},
              {"PBTYPE", T, 30},
              {"PBUSE", T, 30},
              {"PBACC", T, 30},
              {"PBPROJDESC", M},
              {"PBCOST", T, 12},
              {"PBVALUE", T, 12},
              {"PBCURZONE", T, 30},
              {"PBLOTAREASQF", T, 10},
              {"PBLOTAREAACR", T, 10},
              {"PBLOTWIDTH", T, 10},
              {"PBLOTDEPTH", T, 10},
              {"PBLOTCOVPCT", T, 6},
              {"PBLOTIMPCOVPCT", T, 6},
              {"PBUSABLESQF", T, 10},
              {"PBSTRUCHEIGHT", T, 6},
              {"PBSTORIES", T, 5},
              {"PBFLOAD", T, 10},
              {"PBUNITS", T, 5},
              {"PBBEDROOMS", T, 5},
              {"PBBATHROOMS", T, 5},
              {"PBSTRUCTYPE", T, 20},
              {"PBFOOTERDEPTH", T, 6},
              {"PBFOOTERMAT", T, 20},
              {"PBFOOTTYPE", T, 20},
              {"PBSETBFRONT", T, 6},
              {"PBSETBLEFT", T, 6},
              {"PBSETBRIGHT", T, 6},
              {"PBSETBREAR", T, 6},
              {"PBDRIVEWAYWIDTH", T, 5},
              {"PBNUMOFFPARKING", T, 5},
              {"PBNUMOFFLOADING", T, 5},
              {"PBSIGNDIM", T, 16},
              {"PBSIGNLIGHTED", I},
              {"PBMISCNOTES", M},
              {"PBELECTRIC", T, 15},
              {"PBWATER", T, 15},
              {"PBGAS", T, 15},
              {"PBSEWAGE", T, 15},
              {"PBSITEPLAN", I},
              {"PBENVIRONSTUDY", I},
              {"PBGENNOTES", M},
              {"PBTRAFFICSTUDY", I},
              {"PBEXTRA1", T, 30},
              {"ZSETBACKNOTE", M},
              {"PBEXTRA2", T, 30},
              {"FILEMONTH", I},
              {"FILEDATE", I},
              {"FILEYEAR", I},
              {"BLDGPERMYY", T, 8},
              {"BLDGPRM", T, 8},
              {"PBFE", T, 1},
              {"PBFW", T, 1},
              {"PBFG", T, 1},
              {"PBFS", T, 1},
              {"PBMAPNO", T, 30},
              {"PBGISCOORD", T, 20},
              {"PBEASTGRID", T, 10},
              {"PBNORTHGRID", T, 10},
              {"PBSCHOOLDIST", T, 15},
              {"PBAMBUDIST", T, 15},
              {"PBFIREDIST", T, 15},
              {"PBLIGHTDIST", T, 15},
              {"PBWATERDIST", T, 15},
              {"PBSEWERDIST", T, 15},
              {"PBCALLCENTER", T, 30},
              {"PBKNOXLOC", T, 30},
              {"PBALARM", T, 30},
              {"PBFALARM", I},
              {"PBBALARM", I},
              {"PBSALARM", I},
              {"BYUSER", T, 20},
              {"TSTAMP", DT},
              {"PRMFOR", T, 30},
          },
          "PBCASE",
          {idx({"PBFILEDATE"}), idx({"PBSTATUS"}), idx({"SEC"}), idx({"BLK"}), idx({"LOT"}), idx({"LOD"}), idx({"SUB"}),
           idx({"FILEYEAR", "FILEMONTH"}),
           // The case list sorts by each of its columns along the column's index.
           idx({"PBPROJNAME"}), idx({"PBAPPNAME1"}), idx({"PBAPPTEL"})}};
}

// The parcel table: the older layout's 12 named fields, the extended layout's five,
// and the field nobody addresses by name, last in both.
// The owner, location and permit indexes carry the key: a search through one of those
// columns reads only its index, and the parcels found come with the key they are listed by.
// A search of the notes and history (with the owner or without) reads the last index,
// about a fifth of the table, in place of the table.
Table sbl(bool extended) {
  // Gives 18 columns when extended (12 + 5 + 1) and 13 otherwise (12 + 1). Only the extended
  // layout is in buildTables(); the other is reached through findTable(). The "0" of the flags is
  // put as it stands after DEFAULT, so a default given here must be a complete SQL literal.
  Table t{extended ? "SBL" : "SBL13",
          "sbl.mdb",
          {
              {"SBLF", T, 40},
              {"ASSOC", T, 30},
              {"LOCN1", T, 80},
              {"PERMIT", T, 20},
              {"HISTORICAL", M},
              {"NOTES", M},
              // Rows added without flags (the tax-roll synchronisation) must read as clear.
              {"OTHER", I, 0, "0"},
              {"FAILED", I, 0, "0"},
              {"VIOL", I, 0, "0"},
              {"CITY", T, 50},
              {"STATE", T, 20},
              {"ZIP", T, 20},
          },
          "SBLF",
          {idx({"ASSOC", "SBLF"}), idx({"LOCN1", "SBLF"}), idx({"PERMIT", "SBLF"}),
           idx({"NOTES", "HISTORICAL", "ASSOC", "SBLF"})}};
  // Has to run before EXTRA is added, which keeps EXTRA last: column 18 here, column 13 in the
  // shorter layout.
  if (extended)
    t.columns.insert(
        t.columns.end(),
        {{"CONTACT", T, 30}, {"MAILING", T, 80}, {"EASTCOORD", F}, {"NORTHCOORD", F}, {"GISLINK", T, 255}});
  t.columns.push_back({"EXTRA", T, 30});
  return t;
}

// There is no index besides the key's, so a search on another column reads the whole table. RPRICE
// is a text and sorts as one: "100" comes before "20".
Table rps() {
  return {"RPS",
          "rps.mdb",
          {
              {"RSBLF", T, 40},
              {"RSSBL", T, 20},
              {"RASSOC", T, 30},
              {"RCONTACT", T, 30},
              {"RLOCN1", T, 80},
              {"RADDR1", T, 80},
              {"RCOORD1", T, 20},
              {"RCOORD2", T, 20},
              {"RMAP", T, 20},
              {"RPRICE", T, 20},
              {"RNOTES", M},
              {"TSTAMP", DT},
              {"FLAG", T, 10},
          },
          "RSBLF",
          {}};
}

// MEETING, ACTIONS and ISSUES: slot 6 (duration) holds what the record windows typed,
// slot 5 the time as "hh:mm AM/PM", slot 13 the spare the dashboard writes 0 into.
const std::vector<Slot> kMeetingSlots = {{C},     {T, 6},  {L},     {D},     {T, 12}, {T, 20}, {T, 12}, {T, 30},
                                         {T, 80}, {T, 1},  {T, 4},  {T, 30}, {T, 8},  {T, 20}, {T, 30}, {T, 12},
                                         {T, 20}, {T, 30}, {T, 20}, {DT},    {T, 20}, {M},     {M}};

// PBSEQRA, PBAGENCY, PBMAPS, PBWETL.
const std::vector<Slot> kReviewSlots = {{C},    {T, 20}, {T, 1},  {T, 30}, {D},     {T, 12}, {T, 40}, {T, 30}, {T, 80},
                                        {T, 1}, {M},     {T, 20}, {DT},    {T, 50}, {M},     {T, 14}, {T, 50}};

// PBFEES, BONDS: amounts are Double, the paid/due month and year whole numbers.
const std::vector<Slot> kFeeSlots = {{C},     {T, 20}, {T, 1}, {T, 30}, {D}, {D},     {D},     {T, 20},
                                     {T, 14}, {T, 35}, {F},    {F},     {F}, {T, 40}, {T, 80}, {T, 40},
                                     {T, 20}, {T, 50}, {I},    {I},     {I}, {I},     {T, 20}, {DT}};

// The order here is the order in which buildBlankDatabases() makes the files. Table names must
// differ by more than case, because findTable() returns the first match.
std::vector<Table> buildTables() {
  std::vector<Table> v;
  v.push_back(pbproj());
  v.push_back(sbl(true));
  v.push_back(rps());
  // RECNO is the counter and so the key, while MRECNO, slot 21, is a text of width 20 with its own
  // index. ACTIONS and ISSUES share the layout but index only their column in that slot, so
  // searching them by year or date reads the whole table.
  v.push_back(fromSlots("MEETING", "meeting.mdb",
                        "RECNO MYEAR MJUL MDATE MTIME MDUR MRMID MNAME MLOC MFREQ MREC MBY EXTRA1 "
                        "EXTRA2 MTYPE MSTATUS MPROJ MPNAM BYUSER TSTAMP MRECNO MNOTES MINUTES",
                        kMeetingSlots,
                        {idx({"MRECNO"}), idx({"MYEAR"}), idx({"MFREQ"}), idx({"MJUL"}), idx({"MDATE"})}));
  v.push_back(fromSlots("ACTIONS", "actions.mdb",
                        "SEQ AYEAR AJUL ACDATE ATIME ADUR ARMID ANAME ALOC AFREQ AREC ABY EXTRA1 "
                        "EXTRA2 ATYPE ASTATUS APROJ APNAM BYUSER TSTAMP APRECNO ANOTES MINUTES",
                        kMeetingSlots, {idx({"APRECNO"})}));
  v.push_back(fromSlots("ISSUES", "issues.mdb",
                        "SEQ ISYEAR ISJUL ISDATE ISTIME ISDUR ISRMID ISNAME ISLOC ISFREQ IREC ISBY "
                        "EXTRA1 EXTRA2 ISTYPE ISTATUS ISPROJ ISPNAM BYUSER TSTAMP ISRECNO ISNOTES MINUTES",
                        kMeetingSlots, {idx({"ISRECNO"})}));
  // The four tables of this family index slot 2, so the rows of one case are found without reading
  // the table. Slot 5 is a Date but slot 6 a text of width 12, so the two neighbouring columns are
  // neither converted nor compared alike.
  v.push_back(fromSlots("PBSEQRA", "pbseqra.mdb",
                        "SEQ SCASE STATUS SCSTATUS SDATE SRDATE SORIGINATOR STO SADDR SCOMPLETED "
                        "SNOTES BYUSER TSTAMP SDOC SRES SPHONE EXTRA1",
                        kReviewSlots, {idx({"SCASE"})}));
  v.push_back(fromSlots("PBAGENCY", "pbagency.mdb",
                        "SEQ ACASE ASTATUS ACSTATUS ACDATE ARDATE AORIGINATOR ATO AGDDR ACOMPLETED "
                        "ANOTES BYUSER TSTAMP AGDOC AGRES APHONE EXTRA1",
                        kReviewSlots, {idx({"ACASE"})}));
  v.push_back(fromSlots("PBMAPS", "pbmaps.mdb",
                        "SEQ MPCASE STATUS MPCSTATUS MPDATE MPRDATE MPORIGINATOR MPTO MPADDR "
                        "MPCOMPLETED MPNOTES BYUSER TSTAMP MPDOC MPRES MPHONE EXTRA1",
                        kReviewSlots, {idx({"MPCASE"})}));
  // WPERMIT takes slot 4, where the other three tables have a status name, and WACTION and WEXPL
  // take slots 14 and 15. They are therefore a text of 30, a text of 50 and a memo; changing one
  // of these widths changes the other tables too.
  v.push_back(fromSlots("PBWETL", "pbwetl.mdb",
                        "SEQ WCASE STATUS WPERMIT WDATE WRDATE WORIGINATOR WTO WADDR WCOMPLETED "
                        "WNOTES BYUSER TSTAMP WACTION WEXPL WPHONE EXTRA1",
                        kReviewSlots, {idx({"WCASE"})}));
  // The year leads the second index although the month comes first in the table, so the index
  // serves a whole year as well as one month of it.
  v.push_back(fromSlots("PBFEES", "pbfees.mdb",
                        "SEQ PBFCASE PBFSTATUS PBFEXTRA PBFFILEDATE PBFDUEDATE PBFPAIDDATE "
                        "PBFPAYMETHOD PBFPAYID PBFPAYDESC PBFAMOUNT PBFPAID PBFBALDUE PBFAPPNAME1 "
                        "PBFAPPADDR1 PBFAPPEMAIL PBFAPPTEL PBFPROJNAME PBFPAIDMM PBFPAIDYY PBFDUEMM "
                        "PBFDUEYY BYUSER TSTAMP",
                        kFeeSlots, {idx({"PBFCASE"}), idx({"PBFPAIDYY", "PBFPAIDMM"})}));
  v.push_back(fromSlots("BONDS", "bonds.mdb",
                        "SEQ BCASE BSTATUS BEXTRA BFILEDATE BDUEDATE BPDDATE BPAYMETHOD BPAYID "
                        "BPAYDESC BAMOUNT BPAID BBALDUE BAPPNAME1 BAPPADDR1 BAPPEMAIL BAPPTEL "
                        "BPROJNAME BPIDMM BPIDYY BDUEMM BDUEYY BYUSER TSTAMP",
                        kFeeSlots, {idx({"BCASE"})}));
  // The file is not named after the table here, so take it from the layout instead of deriving it.
  // With ASBLF second in the index, the rows of one case can be read from it already in ASBLF
  // order.
  v.push_back({"ADJ",
               "pbadj.mdb",
               {
                   {"SEQ", C},
                   {"ACASE", T, 20},
                   {"STATUS", T, 1},
                   {"ASBLF", T, 40},
                   {"ASBLS", T, 30},
                   {"AASSOC", T, 30},
                   {"ALOCN1", T, 80},
                   {"AMAILING", T, 80},
                   {"AGISLINKR", T, 24},
                   {"ANOTES", M},
                   {"EXTRA1", T, 30},
                   {"BYUSER", T, 20},
                   {"TSTAMP", DT},
                   {"WPHONE", T, 14},
               },
               "SEQ",
               {idx({"ACASE", "ASBLF"})}});
  // One row per case is the rule, but SEQ orders the rows of a case should there be
  // more, so CASE is indexed, not unique. The item and status lists grow with the
  // template, hence memos.
  v.push_back({"CHECKLIST",
               "checklist.mdb",
               {
                   {"CASE", T, 20},
                   {"ITEM", M},
                   {"STATUS", M},
                   {"NOTES", M},
                   {"SEQ", C},
               },
               "SEQ",
               {idx({"CASE"})}});
  return v;
}

// The kinds createStatement() declares NOCASE: comparing, sorting and their indexes then ignore
// the case of A to Z. SQLite's NOCASE folds no letters outside ASCII.
bool isText(Kind k) { return k == Kind::Text || k == Kind::Memo; }

// Runs one statement; false with the statement and the driver's message on failure.
bool exec(QSqlDatabase& database, const QString& sql, QString* error) {
  QSqlQuery q(database);
  // Qt's SQLite driver takes one statement per call, so a list of statements has to be run one by
  // one.
  if (q.exec(sql)) return true;
  if (error) *error = q.lastError().text() + " (" + sql + ")";
  return false;
}

}  // namespace

// columnFromDeclared() reads the kind back from this text, so each kind needs its own spelling
// even where SQLite stores two alike (REAL and DOUBLE PRECISION). DATE and DATETIME give a column
// numeric affinity, which leaves ISO text such as "2024-01-05" unchanged.
QString declaredType(const Column& c) {
  switch (c.kind) {
    // SQLite does not enforce the width; it stands here so that it can be read back and texts cut
    // to it before they are stored. A Text without a width is declared with 255.
    case Kind::Text: return QStringLiteral("VARCHAR(%1)").arg(c.width > 0 ? c.width : 255);
    case Kind::Memo: return QStringLiteral("TEXT");
    case Kind::Byte: return QStringLiteral("TINYINT");
    case Kind::Integer: return QStringLiteral("SMALLINT");
    case Kind::Long: return QStringLiteral("INT");
    // Must be exactly INTEGER: only with this type does SQLite make the primary key the rowid and
    // accept AUTOINCREMENT. Long says INT, which stores the same numbers but reads back as Long.
    case Kind::Counter: return QStringLiteral("INTEGER");
    case Kind::Single: return QStringLiteral("REAL");
    case Kind::Double: return QStringLiteral("DOUBLE PRECISION");
    case Kind::Date: return QStringLiteral("DATE");
    case Kind::DateTime: return QStringLiteral("DATETIME");
    case Kind::Boolean: return QStringLiteral("BOOLEAN");
  }
  return QStringLiteral("TEXT");
}

// Ignores case and extra spaces. "varchar( 40 )" has its bracket at 7, which gives width 40 and
// base VARCHAR: a Text of 40. "DECIMAL(10,2)" gives width 10 and base DECIMAL, but only Text keeps
// a width, so the result is a Double with width 0.
Column columnFromDeclared(const QString& name, const QString& declared) {
  const QString upper = declared.simplified().toUpper();
  const int open = upper.indexOf('(');
  // toInt() gives 0 for anything that is not a number, as in VARCHAR(MAX), which then counts as no
  // width.
  const int width = open < 0 ? 0 : upper.mid(open + 1).section(')', 0, 0).section(',', 0, 0).trimmed().toInt();
  // Only the first word decides, so DOUBLE PRECISION is matched as DOUBLE.
  const QString base = (open < 0 ? upper : upper.left(open)).section(' ', 0, 0);
  auto is = [&](std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return base == QLatin1String(n); });
  };
  // Memo stays the answer for a type that no branch knows, an empty one included. Plain TEXT ends
  // here too, while TEXT(40) becomes a Text of 40 in the first branch.
  Column c{name, Kind::Memo, 0, {}};
  if (is({"VARCHAR", "CHAR", "NVARCHAR", "NCHAR", "CHARACTER"}) || (base == "TEXT" && width > 0)) {
    c.kind = Kind::Text;
    c.width = width > 0 ? width : 255;
  } else if (is({"TINYINT", "BYTE"})) {
    c.kind = Kind::Byte;
  } else if (is({"SMALLINT", "SHORT"})) {
    c.kind = Kind::Integer;
  } else if (is({"INT", "LONG", "BIGINT"})) {
    // The whole declaration is searched because base holds only the first word: "INT
    // AUTOINCREMENT" is a Counter, "INT" a Long.
    c.kind = upper.contains("AUTOINCREMENT") ? Kind::Counter : Kind::Long;
  } else if (is({"INTEGER", "COUNTER", "AUTOINCREMENT"})) {
    // INTEGER reads as a Counter without a look at whether the column is the key, so a plain whole
    // number has to be declared INT or SMALLINT.
    c.kind = Kind::Counter;
  } else if (is({"REAL", "SINGLE"})) {
    c.kind = Kind::Single;
  } else if (is({"DOUBLE", "FLOAT", "NUMERIC", "DECIMAL", "CURRENCY"})) {
    c.kind = Kind::Double;
  } else if (is({"DATE"})) {
    c.kind = Kind::Date;
  } else if (is({"DATETIME", "TIMESTAMP"})) {
    c.kind = Kind::DateTime;
  } else if (is({"BOOLEAN", "BOOL", "BIT", "YESNO"})) {
    c.kind = Kind::Boolean;
  }
  return c;
}

// Built once, on first use, and not changed afterwards, so pointers into the list stay valid;
// findTable() and buildBlankDatabases() hand such pointers on.
const std::vector<Table>& allTables() {
  static const std::vector<Table> tables = buildTables();
  return tables;
}

// Ignores case and returns null for an unknown name; the caller must not delete the result. SBL13
// is tested apart because it is not in allTables(), and for the same reason buildBlankDatabases()
// makes no file for it.
const Table* findTable(const QString& name) {
  static const Table sbl13 = sbl(false);
  if (name.compare(sbl13.name, Qt::CaseInsensitive) == 0) return &sbl13;
  for (const Table& t : allTables())
    if (name.compare(t.name, Qt::CaseInsensitive) == 0) return &t;
  return nullptr;
}

// The first index of SBL gives CREATE INDEX SBL_ASSOC_SBLF ON SBL (ASSOC, SBLF), with each name
// passed through quotedName(). Index names are shared by a whole SQLite database, so the table's
// name goes in front: a copy of the table under another name then gets index names of its own.
QString createIndexStatement(const Index& index, const QString& tableName, bool ifNotExists) {
  QStringList cols;
  for (const QString& c : index.columns) cols << quotedName(c);
  return QString("CREATE %1INDEX %2%3 ON %4 (%5)")
      .arg(index.unique ? "UNIQUE " : "", ifNotExists ? "IF NOT EXISTS " : "",
           quotedName(tableName + '_' + index.columns.join('_')), quotedName(tableName), cols.join(", "));
}

// Columns and key come from t even when asName gives the table another name. WITHOUT ROWID must
// not be added: a table with a text key such as SBLF keeps a separate rowid, which row sets use as
// their bookmark.
QString createStatement(const Table& t, const QString& asName) {
  QStringList defs;
  for (const Column& c : t.columns) {
    QString def = quotedName(c.name) + ' ' + declaredType(c);
    const bool key = c.name.compare(t.key, Qt::CaseInsensitive) == 0;
    // The counter becomes the primary key without a look at t.key, since SQLite allows
    // AUTOINCREMENT nowhere else. A layout can therefore have at most one counter, and that must
    // be its key.
    if (c.kind == Kind::Counter) {
      def += " PRIMARY KEY AUTOINCREMENT";
    } else {
      if (isText(c.kind)) def += " COLLATE NOCASE";
      // SQLite lets NULL into a primary key that is not INTEGER, so NOT NULL has to be said.
      if (key) def += " NOT NULL PRIMARY KEY";
    }
    if (!c.defaultValue.isEmpty()) def += " DEFAULT " + c.defaultValue;
    defs << def;
  }
  return "CREATE TABLE " + quotedName(asName.isEmpty() ? t.name : asName) + " (\n  " + defs.join(",\n  ") + "\n)";
}

// SQLite undoes CREATE TABLE and CREATE INDEX on rollback, so an index that fails leaves no table
// behind. The function begins its own transaction and SQLite does not nest them, so it must not be
// called inside one. error may be null and is written only on failure.
bool createTable(QSqlDatabase& database, const Table& t, QString* error, const QString& asName) {
  const QString name = asName.isEmpty() ? t.name : asName;
  if (!database.transaction()) {
    if (error) *error = database.lastError().text();
    return false;
  }
  bool ok = exec(database, createStatement(t, asName), error);
  // The indexes need the table to exist. The first failure ends the loop, so its message is not
  // overwritten.
  for (const Index& i : t.indexes) {
    if (!ok) break;
    ok = exec(database, createIndexStatement(i, name), error);
  }
  if (!ok) {
    database.rollback();
    return false;
  }
  if (!database.commit()) {
    if (error) *error = database.lastError().text();
    return false;
  }
  return true;
}

namespace {

// Replaces whatever stands at path, so never pass a file whose contents still matter. After a
// failure, what was created so far can remain on disk; the next call for the same path deletes it
// before starting.
bool buildFile(const QString& path, const std::vector<const Table*>& tables, QString* error) {
  for (const QString& leftover : {path, path + "-journal"}) {
    // The journal goes as well: it belongs to the old file, and SQLite looks under this name for
    // changes to roll back when it opens the new one.
    if (QFile::exists(leftover) && !QFile::remove(leftover)) {
      if (error) *error = path + ": cannot replace the existing file";
      return false;
    }
  }
  // Qt keeps connections by name for the whole program, and adding one under a name in use
  // replaces the old one, so each build takes a fresh name.
  const QString connection = "schema-build-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
  bool ok = true;
  {
    // This object must be gone before removeDatabase() is called below, which is why it lives in a
    // block of its own; Qt warns when a connection is removed while still in use.
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    database.setDatabaseName(path);
    if (!database.open()) {
      if (error) *error = path + ": " + database.lastError().text();
      ok = false;
    } else {
      QString why;
      // user_version is a number in the file's header that SQLite leaves to the application. It is
      // written before the tables, so finding it does not prove that a build was completed.
      ok = exec(database, QStringLiteral("PRAGMA journal_mode=DELETE"), &why) &&
           exec(database, QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion), &why);
      // The extras of a table come after createTable(), whose transaction is committed by then. ok
      // is tested before each statement, so why keeps the first failure. The table names are
      // compared exactly, so SBL13 gets no spatial index.
      for (const Table* t : tables) {
        if (!ok) break;
        ok = createTable(database, *t, &why);
        // The minutes' decoded text is kept beside MEETING (platform/db/minutestext.h).
        if (t->name == QLatin1String("MEETING"))
          for (const QString& sql : minutesTextStatements())
            if (ok) ok = exec(database, sql, &why);
        // The parcels' spatial index, empty, and the triggers that keep it in step
        // (platform/db/parcelsquare.h).
        if (t->name == QLatin1String("SBL"))
          for (const QString& sql : parcelIndexStatements())
            if (ok) ok = exec(database, sql, &why);
        // The index of its "contains" searches, empty and so complete
        // (platform/db/textindex.h).
        for (const TextIndex& index : textIndexes())
          if (index.table == t->name)
            for (const QString& sql : textIndexStatements(index, true))
              if (ok) ok = exec(database, sql, &why);
      }
      if (!ok && error) *error = path + ": " + why;
      database.close();
    }
  }
  QSqlDatabase::removeDatabase(connection);
  return ok;
}

}  // namespace

// Builds one file from the caller's own choice of tables, SBL13 included. Only path decides where
// it goes; the file named in each layout is not looked at.
bool buildBlankDatabase(const QString& path, const std::vector<const Table*>& tables, QString* error) {
  return buildFile(path, tables, error);
}

// Makes 15 files: one for each of the 14 tables in allTables(), which all name different files,
// and sbl18.mdb. Files of these names already in the folder are replaced. The first failure ends
// the run, and files finished before it stay.
bool buildBlankDatabases(const QString& folder, QString* error) {
  if (!QDir().mkpath(folder)) {
    if (error) *error = folder + ": cannot create the folder";
    return false;
  }
  // Files in the order their first table comes, each with all of its tables.
  std::vector<std::pair<QString, std::vector<const Table*>>> files;
  for (const Table& t : allTables()) {
    // Tables naming the same file must be gathered first: buildFile() starts by deleting its
    // target, so building them one after another would keep only the last.
    auto it = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.first == t.file; });
    if (it == files.end()) it = files.insert(files.end(), {t.file, {}});
    it->second.push_back(&t);
  }
  // The same layout as in sbl.mdb under a second file name. findTable() cannot return null here,
  // because buildTables() always adds SBL.
  files.push_back({QStringLiteral("sbl18.mdb"), {findTable(QStringLiteral("SBL"))}});
  for (const auto& [file, tables] : files)
    if (!buildFile(QDir(folder).filePath(file), tables, error)) return false;
  return true;
}

}  // namespace db
