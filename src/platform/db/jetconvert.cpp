#include "platform/db/jetconvert.h"

#include "platform/db/connection.h"
#include "platform/db/money.h"
#include "platform/db/values.h"
#include "platform/db/sqltext.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <algorithm>
#include <cmath>

namespace db::jet {

namespace {

// One date-and-time form for both of mdb-json's date options, so that every date comes
// in whole and in one shape whatever format the column had in Access.
constexpr const char* kJsonDateFormat = "%Y-%m-%d %H:%M:%S";
constexpr const char* kSummaryFile = "conversion-summary.txt";

const char* const kTools[] = {"mdb-tables", "mdb-schema", "mdb-json"};

QString firstLine(const QByteArray& text) {
  for (const QByteArray& line : text.split('\n'))
    if (!line.trimmed().isEmpty()) return QString::fromUtf8(line.trimmed());
  return QString();
}

// The files of the program and the tables each holds; sbl18.mdb is the parcel file of
// the extended layout.
std::vector<const Table*> tablesOfFile(const QString& fileName) {
  std::vector<const Table*> tables;
  for (const Table& t : allTables())
    if (t.file.compare(fileName, Qt::CaseInsensitive) == 0) tables.push_back(&t);
  if (tables.empty() && fileName.compare(QLatin1String("sbl18.mdb"), Qt::CaseInsensitive) == 0)
    tables.push_back(findTable(QStringLiteral("SBL")));
  return tables;
}

QString jsonText(const QJsonValue& v) {
  switch (v.type()) {
    case QJsonValue::String: return v.toString();
    case QJsonValue::Double: return toText(v.toDouble());
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
  }
}

QString counted(qsizetype n, const char* thing) {
  return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(thing)).arg(n == 1 ? "" : "s");
}

bool isWhole(Kind k) { return k == Kind::Byte || k == Kind::Integer || k == Kind::Long || k == Kind::Counter; }

QVariant refuse(QString* problem, const QString& why) {
  if (problem) *problem = why;
  return QVariant();
}

// A value through the data layer's own conversion; its refusal becomes the problem.
QVariant stored(const Column& target, const QVariant& value, QString* problem) {
  Error e;
  QVariant v = toStored(target, value, &e);
  if (e.isError()) return refuse(problem, e.text);
  if (target.kind == Kind::Text && value.typeId() == QMetaType::QString && v.toString().size() < value.toString().size())
    *problem = QStringLiteral("cut to %1 characters (was \"%2\")").arg(target.width).arg(value.toString());
  return v;
}

bool sameFileContents(const QString& a, const QString& b) {
  auto hash = [](const QString& path) {
    QFile f(path);
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !h.addData(&f)) return QByteArray();
    return h.result();
  };
  const QByteArray ha = hash(a);
  return !ha.isEmpty() && ha == hash(b) && QFileInfo(a).size() == QFileInfo(b).size();
}

// A name in jet-originals/ that nothing holds yet: an earlier original is never replaced.
QString freeNameIn(const QString& folder, const QString& fileName) {
  const QDir dir(folder);
  QString candidate = dir.filePath(fileName);
  const QFileInfo info(fileName);
  for (int n = 2; QFileInfo::exists(candidate); ++n)
    candidate = dir.filePath(QStringLiteral("%1 (%2).%3").arg(info.completeBaseName()).arg(n).arg(info.suffix()));
  return candidate;
}

// Moves the original aside byte-identical: a rename where the folder lies on the same
// disk, else a copy that is compared before the original goes.
bool moveOriginal(const QString& from, const QString& to, QString* error) {
  if (QFile::rename(from, to)) return true;
  if (!QFile::copy(from, to) || !sameFileContents(from, to)) {
    QFile::remove(to);
    *error = QStringLiteral("The original could not be copied to %1").arg(QDir::toNativeSeparators(to));
    return false;
  }
  if (!QFile::remove(from)) {
    QFile::remove(to);
    *error = QStringLiteral("The original could not be moved from %1").arg(QDir::toNativeSeparators(from));
    return false;
  }
  return true;
}

class Converter {
 public:
  Converter(FileResult& result, RowSource& source, const QString& originals)
      : m_result(result), m_source(source), m_originals(originals) {}

  void run(const std::function<void(const QString&)>& onTable) {
    const QFileInfo info(m_result.path);
    const std::vector<const Table*> targets = tablesOfFile(info.fileName());
    if (targets.empty()) return fail(QStringLiteral("The file is not one of the program's data files."));

    QStringList names;
    QString error;
    std::vector<std::vector<SourceColumn>> columns;
    if (!m_source.tables(&names, &error)) return unreadable(error);
    for (const QString& name : names) {
      columns.emplace_back();
      if (!m_source.columns(name, &columns.back(), &error)) return unreadable(error);
    }

    m_temp = info.dir().filePath(QStringLiteral(".%1.converting").arg(info.fileName()));
    for (const QString& leftover : {m_temp, m_temp + "-journal"}) QFile::remove(leftover);
    const Table* sbl13 = nullptr;
    for (qsizetype i = 0; i < names.size(); ++i)
      if (names[i].compare(QLatin1String("SBL"), Qt::CaseInsensitive) == 0 &&
          std::none_of(columns[i].begin(), columns[i].end(),
                       [](const SourceColumn& c) { return c.name.compare(QLatin1String("CONTACT"), Qt::CaseInsensitive) == 0; }))
        sbl13 = findTable(QStringLiteral("SBL13"));
    if (!buildBlankDatabase(m_temp, targets, &error)) return fail(error);

    bool ok = true;
    const QString connection = QStringLiteral("jet-convert-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
      QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
      database.setDatabaseName(m_temp);
      if (!database.open()) {
        ok = false;
        error = database.lastError().text();
      }
      // The parcel file keeps the older layout it had: the program offers the extended
      // one itself.
      if (ok && sbl13) {
        QSqlQuery q(database);
        ok = q.exec(QStringLiteral("DROP TABLE SBL")) && createTable(database, *sbl13, &error, QStringLiteral("SBL"));
        if (!ok && error.isEmpty()) error = q.lastError().text();
      }
      if (ok && !database.transaction()) {
        ok = false;
        error = database.lastError().text();
      }
      for (qsizetype i = 0; ok && i < names.size(); ++i) {
        if (onTable) onTable(names[i]);
        const Table* target = nullptr;
        for (const Table* t : targets)
          if (t->name.compare(names[i], Qt::CaseInsensitive) == 0) target = t;
        const Table* layout = sbl13 && target && target->name == QLatin1String("SBL") ? sbl13 : target;
        ok = target ? copyTable(database, names[i], columns[i], *layout, target->name, &error)
                    : reportUnknown(names[i], columns[i], &error);
      }
      if (ok && !database.commit()) {
        ok = false;
        error = database.lastError().text();
      }
      if (!ok) database.rollback();
      database.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!ok) return fail(error);

    QDir().mkpath(m_originals);
    const QString original = freeNameIn(m_originals, info.fileName());
    if (!moveOriginal(m_result.path, original, &error)) return fail(error);
    if (!QFile::rename(m_temp, m_result.path)) {
      QString back;
      moveOriginal(original, m_result.path, &back);
      return fail(QStringLiteral("The converted file could not take the name %1").arg(info.fileName()));
    }
    m_result.originalPath = original;
    m_result.converted = true;
  }

 private:
  void fail(const QString& why) {
    m_result.failure = why;
    if (!m_temp.isEmpty())
      for (const QString& leftover : {m_temp, m_temp + "-journal"}) QFile::remove(leftover);
  }
  void unreadable(const QString& why) {
    fail(QStringLiteral("mdbtools cannot read the file (it may be damaged, encrypted or protected by a password): ") + why);
  }

  // The table is read to its end all the same: a file that cannot be read whole is not converted.
  bool reportUnknown(const QString& table, const std::vector<SourceColumn>& columns, QString* error,
                     const char* why = "not a table of this program") {
    int rows = 0;
    if (!m_source.rows(table, [&](const QJsonObject&) { ++rows; }, error)) return false;
    m_result.notCopied << QStringLiteral("table %1 (%2, %3): %4")
                              .arg(table, counted(qsizetype(columns.size()), "column"), counted(rows, "row"),
                                   QLatin1String(why));
    return true;
  }

  // `target` gives the columns, `tableName` the table they go into (the older parcel
  // layout is a table SBL too).
  bool copyTable(QSqlDatabase& database, const QString& table, const std::vector<SourceColumn>& columns,
                 const Table& target, const QString& tableName, QString* error) {
    std::vector<std::pair<const SourceColumn*, const Column*>> mapped;
    for (const SourceColumn& s : columns) {
      auto it = std::find_if(target.columns.begin(), target.columns.end(),
                             [&](const Column& c) { return c.name.compare(s.name, Qt::CaseInsensitive) == 0; });
      if (it == target.columns.end())
        m_result.notCopied << QStringLiteral("table %1, column %2: not a column of this program").arg(table, s.name);
      else
        mapped.emplace_back(&s, &*it);
    }
    TableResult counts{tableName};
    if (!mapped.empty()) {
      QStringList names, marks;
      for (const auto& m : mapped) names << quotedName(m.second->name), marks << QStringLiteral("?");
      QSqlQuery insert(database);
      if (!insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(quotedName(tableName), names.join(QLatin1String(", ")), marks.join(QLatin1String(", "))))) {
        *error = insert.lastError().text();
        return false;
      }
      const SourceColumn* keyColumn = nullptr;
      for (const auto& m : mapped)
        if (m.second->name.compare(target.key, Qt::CaseInsensitive) == 0) keyColumn = m.first;
      int rowNumber = 0;
      auto copyRow = [&](const QJsonObject& row) {
        ++rowNumber;
        const QJsonValue keyValue = keyColumn ? row.value(keyColumn->name) : QJsonValue();
        const QString key = keyColumn && !keyValue.isUndefined() && !keyValue.isNull()
                                ? QStringLiteral("%1 %2").arg(keyColumn->name, jsonText(keyValue))
                                : QStringLiteral("row %1").arg(rowNumber);
        for (size_t i = 0; i < mapped.size(); ++i) {
          QString problem;
          const QVariant v = convertValue(*mapped[i].second, mapped[i].first->kind, row.value(mapped[i].first->name), &problem);
          if (!problem.isEmpty())
            m_result.notCopied << QStringLiteral("table %1, %2, column %3: %4").arg(table, key, mapped[i].first->name, problem);
          insert.bindValue(int(i), v);
        }
        if (insert.exec()) {
          ++counts.rowsCopied;
        } else {
          ++counts.rowsRefused;
          m_result.notCopied << QStringLiteral("table %1, %2: row refused: %3").arg(table, key, insert.lastError().databaseText());
        }
      };
      if (!m_source.rows(table, copyRow, error)) return false;
    } else if (!reportUnknown(table, columns, error, "no column of it is known to this program")) {
      return false;
    }
    m_result.tables.push_back(counts);
    return true;
  }

  FileResult& m_result;
  RowSource& m_source;
  QString m_originals, m_temp;
};

}  // namespace

SourceKind sourceKindOf(const QString& jetType) {
  const QString t = jetType.simplified().section(QLatin1Char('('), 0, 0).trimmed().toLower();
  if (t == QLatin1String("text")) return SourceKind::Text;
  if (t.startsWith(QLatin1String("memo"))) return SourceKind::Memo;
  if (t == QLatin1String("byte") || t == QLatin1String("integer") || t == QLatin1String("long integer"))
    return SourceKind::Integer;
  if (t == QLatin1String("single") || t == QLatin1String("double") || t == QLatin1String("numeric")) return SourceKind::Number;
  if (t == QLatin1String("currency")) return SourceKind::Currency;
  if (t == QLatin1String("datetime")) return SourceKind::DateTime;
  if (t == QLatin1String("boolean")) return SourceKind::Boolean;
  if (t == QLatin1String("ole") || t == QLatin1String("binary") || t == QLatin1String("replication id"))
    return SourceKind::Binary;
  return SourceKind::Text;
}

MdbToolsSource::MdbToolsSource(QString path, QString toolsFolder, int timeoutMs)
    : m_path(std::move(path)), m_toolsFolder(std::move(toolsFolder)), m_timeoutMs(timeoutMs) {}

QString MdbToolsSource::missingTools(const QString& toolsFolder) {
  QStringList missing;
  for (const char* tool : kTools) {
    const QFileInfo program(QDir(toolsFolder).filePath(QLatin1String(tool)));
    if (!program.isFile() || !program.isExecutable()) missing << QLatin1String(tool);
  }
  if (missing.isEmpty()) return QString();
  return QStringLiteral("The Access files cannot be read: %1 is missing from %2. Install the package \"%3\".")
      .arg(missing.join(QLatin1String(", ")), QDir::toNativeSeparators(toolsFolder), QLatin1String(kToolsPackage));
}

bool MdbToolsSource::run(const char* tool, const QStringList& arguments, QByteArray* out, QString* error) const {
  QProcess process;
  process.setProgram(QDir(m_toolsFolder).filePath(QLatin1String(tool)));
  process.setArguments(arguments);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Texts come out as UTF-8 and numbers with a decimal point whatever the desktop's language.
  environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  process.setProcessEnvironment(environment);
  process.start(QIODevice::ReadOnly);
  if (!process.waitForStarted(m_timeoutMs)) {
    *error = QStringLiteral("%1 could not be started (%2). Install the package \"%3\".")
                 .arg(QLatin1String(tool), process.errorString(), QLatin1String(kToolsPackage));
    return false;
  }
  // Read while it runs: a large table fills the pipe long before the reader ends.
  QByteArray data;
  QElapsedTimer clock;
  clock.start();
  while (process.state() != QProcess::NotRunning) {
    const qint64 left = m_timeoutMs - clock.elapsed();
    if (left <= 0) {
      process.kill();
      process.waitForFinished(5000);
      *error = QStringLiteral("%1 did not finish within %2 seconds").arg(QLatin1String(tool)).arg(m_timeoutMs / 1000);
      return false;
    }
    process.waitForReadyRead(int(std::min<qint64>(left, 1000)));
    data += process.readAllStandardOutput();
  }
  data += process.readAllStandardOutput();
  const QByteArray messages = process.readAllStandardError();
  // The readers report a damaged page on their error output and go on with what they
  // could read, sometimes with exit code 0: anything there counts as a failure.
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !messages.trimmed().isEmpty()) {
    const QString said = firstLine(messages);
    *error = said.isEmpty() ? QStringLiteral("%1 ended with code %2").arg(QLatin1String(tool)).arg(process.exitCode())
                            : QStringLiteral("%1: %2").arg(QLatin1String(tool), said);
    return false;
  }
  *out = data;
  return true;
}

bool MdbToolsSource::tables(QStringList* names, QString* error) {
  QByteArray out;
  if (!run("mdb-tables", {QStringLiteral("-1"), m_path}, &out, error)) return false;
  names->clear();
  for (const QByteArray& line : out.split('\n'))
    if (!line.trimmed().isEmpty()) *names << QString::fromUtf8(line).trimmed();
  return true;
}

bool MdbToolsSource::columns(const QString& table, std::vector<SourceColumn>* columns, QString* error) {
  QByteArray out;
  if (!run("mdb-schema", {QStringLiteral("-T"), table, QStringLiteral("--no-indexes"), QStringLiteral("--no-relations"),
                          m_path, QStringLiteral("access")},
           &out, error))
    return false;
  // Column lines read "\t[NAME]\t\t\tType (size) NOT NULL, ".
  static const QRegularExpression line(QStringLiteral(R"(^\s*\[(.+)\]\s+(.+?)\s*(?:NOT NULL)?\s*,?\s*$)"));
  columns->clear();
  bool inTable = false;
  for (const QByteArray& raw : out.split('\n')) {
    const QString text = QString::fromUtf8(raw);
    if (text.startsWith(QLatin1String("CREATE TABLE"))) inTable = true;
    else if (inTable && text.trimmed().startsWith(QLatin1String(");"))) break;
    else if (inTable)
      if (const auto m = line.match(text); m.hasMatch()) columns->push_back({m.captured(1), sourceKindOf(m.captured(2))});
  }
  if (columns->empty()) {
    *error = QStringLiteral("mdb-schema gave no columns for table %1").arg(table);
    return false;
  }
  return true;
}

bool MdbToolsSource::rows(const QString& table, const std::function<void(const QJsonObject&)>& row, QString* error) {
  QByteArray out;
  if (!run("mdb-json", {QStringLiteral("-D"), QLatin1String(kJsonDateFormat), QStringLiteral("-T"),
                        QLatin1String(kJsonDateFormat), m_path, table},
           &out, error))
    return false;
  int number = 0;
  for (const QByteArray& line : out.split('\n')) {
    if (line.trimmed().isEmpty()) continue;
    ++number;
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(line, &parse);
    if (!document.isObject()) {
      *error = QStringLiteral("table %1, row %2 cannot be read: %3").arg(table).arg(number).arg(parse.errorString());
      return false;
    }
    row(document.object());
  }
  return true;
}

QVariant convertValue(const Column& target, SourceKind source, const QJsonValue& value, QString* problem) {
  problem->clear();
  if (value.isUndefined() || value.isNull()) return QVariant();
  const bool text = target.kind == Kind::Text || target.kind == Kind::Memo;
  switch (source) {
    case SourceKind::Boolean: {
      // Jet keeps True as -1; mdb-json writes 1. Either way the program's check boxes hold 1.
      bool on = false;
      if (value.isBool()) on = value.toBool();
      else if (value.isDouble()) on = value.toDouble() != 0;
      else return stored(target, value.toString(), problem);
      if (target.kind == Kind::Boolean) return toStored(target, on);
      if (text) return stored(target, on ? QStringLiteral("1") : QStringLiteral("0"), problem);
      if (target.kind == Kind::Date || target.kind == Kind::DateTime)
        return refuse(problem, QStringLiteral("a Yes/No value (%1) cannot be a date").arg(on ? "Yes" : "No"));
      return on ? 1 : 0;
    }
    case SourceKind::Currency: {
      bool ok = value.isDouble();
      const double amount = ok ? value.toDouble() : QLocale::c().toDouble(value.toString().trimmed(), &ok);
      if (!ok || !std::isfinite(amount)) return refuse(problem, QStringLiteral("\"%1\" is not an amount").arg(jsonText(value)));
      const qint64 cents = toCents(amount);
      QString rounded;
      if (std::llround(amount * 10000) != cents * 100)
        rounded = QStringLiteral("%1 rounded to the cent").arg(jsonText(value));
      QVariant v;
      if (text) v = stored(target, centsToText(cents), problem);
      else if (isWhole(target.kind) && cents % 100 != 0)
        return refuse(problem, QStringLiteral("the amount %1 is not a whole number").arg(centsToText(cents)));
      else if (isWhole(target.kind)) v = stored(target, cents / 100, problem);
      else v = stored(target, centsToDouble(cents), problem);
      if (problem->isEmpty()) *problem = rounded;
      return v;
    }
    case SourceKind::DateTime: {
      const QDateTime when = QDateTime::fromString(value.toString(), QLatin1String(kDateTimeFormat));
      if (!when.isValid()) return refuse(problem, QStringLiteral("\"%1\" is not a date").arg(jsonText(value)));
      if (target.kind == Kind::Date) {
        if (when.time() != QTime(0, 0))
          *problem = QStringLiteral("the time of day of %1 dropped (the column keeps dates)").arg(when.toString(kDateTimeFormat));
        return when.date().toString(kDateFormat);
      }
      if (target.kind == Kind::DateTime) return when.toString(kDateTimeFormat);
      if (text) {
        // Access's day zero holds times of day alone: shown as the time, as Access does.
        if (when.date() == QDate(1899, 12, 30)) return stored(target, when.time().toString(QStringLiteral("h:mm:ss AP")), problem);
        return stored(target, toText(when.time() == QTime(0, 0) ? QVariant(when.date()) : QVariant(when)), problem);
      }
      return refuse(problem, QStringLiteral("the date %1 cannot be a number").arg(when.toString(kDateTimeFormat)));
    }
    case SourceKind::Binary:
      return refuse(problem, QStringLiteral("binary data (an object or picture) has no column to go to"));
    case SourceKind::Integer: case SourceKind::Number: {
      if (!value.isDouble()) return stored(target, value.toString(), problem);
      const double n = value.toDouble();
      if (text) return stored(target, toText(n), problem);
      if (isWhole(target.kind) && n != std::floor(n))
        return refuse(problem, QStringLiteral("%1 is not a whole number").arg(toText(n)));
      if (target.kind == Kind::Date || target.kind == Kind::DateTime)
        return refuse(problem, QStringLiteral("the number %1 cannot be a date").arg(toText(n)));
      return stored(target, isWhole(target.kind) ? QVariant(qint64(n)) : QVariant(n), problem);
    }
    case SourceKind::Text: case SourceKind::Memo:
      return stored(target, value.isString() ? value.toString() : jsonText(value), problem);
  }
  return QVariant();
}

bool FolderResult::allConverted() const {
  return failure.isEmpty() && std::all_of(files.begin(), files.end(), [](const FileResult& f) { return f.converted; });
}

QString originalsFolder(const QString& dataFolder) { return QDir(dataFolder).filePath(QStringLiteral("jet-originals")); }

QStringList findJetFiles(const QString& dataFolder, const QString& parcelFile) {
  QStringList found;
  const QDir folder(dataFolder);
  if (!dataFolder.isEmpty() && folder.exists()) {
    for (const QString& name : folder.entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name)) {
      const QString path = folder.filePath(name);
      if (!tablesOfFile(name).empty() && isAccessFile(path)) found << path;
    }
  }
  if (!parcelFile.isEmpty() && isAccessFile(parcelFile)) {
    const QString canonical = QFileInfo(parcelFile).canonicalFilePath();
    if (std::none_of(found.begin(), found.end(), [&](const QString& p) { return QFileInfo(p).canonicalFilePath() == canonical; }))
      found << parcelFile;
  }
  return found;
}

bool folderTakesWrites(const QString& folder) {
  const QFileInfo info(folder);
  if (!info.isDir()) return false;
  QFile probe(QDir(folder).filePath(QStringLiteral(".write-probe-") + QUuid::createUuid().toString(QUuid::WithoutBraces)));
  if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
  const bool written = probe.write("x", 1) == 1 && probe.flush();
  probe.close();
  probe.remove();
  return written;
}

FolderResult convertFiles(const QString& dataFolder, const QStringList& files, const SourceFactory& sources,
                          const Progress& progress) {
  FolderResult result;
  result.dataFolder = dataFolder;
  const QString originals = originalsFolder(dataFolder);
  // Every folder that will be written is tried first, so that a folder that cannot
  // take the new files stops the conversion before any file is touched.
  QStringList folders{dataFolder};
  if (QFileInfo(originals).isDir()) folders << originals;
  else if (QFileInfo::exists(originals))
    result.failure = QStringLiteral("%1 exists but is not a folder; the originals cannot be kept there.")
                         .arg(QDir::toNativeSeparators(originals));
  for (const QString& file : files) {
    const QString folder = QFileInfo(file).absolutePath();
    if (!folders.contains(folder)) folders << folder;
  }
  for (const QString& folder : folders)
    if (result.failure.isEmpty() && !folderTakesWrites(folder))
      result.failure = QStringLiteral("The folder %1 cannot be written to, so the Access files cannot be converted. "
                                      "Nothing was changed.")
                           .arg(QDir::toNativeSeparators(folder));
  if (!result.failure.isEmpty()) return result;

  for (int i = 0; i < files.size(); ++i) {
    FileResult file;
    file.path = files[i];
    if (progress) progress(i + 1, int(files.size()), files[i], QString());
    if (!isAccessFile(files[i])) {
      file.failure = QStringLiteral("The file is not an Access database.");
    } else {
      std::unique_ptr<RowSource> source = sources(files[i]);
      Converter(file, *source, originals).run([&](const QString& table) {
        if (progress) progress(i + 1, int(files.size()), files[i], table);
      });
    }
    result.files.push_back(std::move(file));
  }

  const QString summaryPath = QDir(originals).filePath(QLatin1String(kSummaryFile));
  if (QDir().mkpath(originals)) {
    QFile summary(summaryPath);
    if (summary.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
      result.summaryPath = summaryPath;
      summary.write(summaryText(result).toUtf8() + "\n\n");
      if (!summary.flush()) result.summaryPath.clear();
    }
  }
  return result;
}

FolderResult convertFiles(const QString& dataFolder, const QStringList& files, const Progress& progress) {
  if (const QString missing = MdbToolsSource::missingTools(); !missing.isEmpty() && !files.isEmpty()) {
    FolderResult result;
    result.dataFolder = dataFolder;
    result.failure = missing + QStringLiteral(" Nothing was changed.");
    return result;
  }
  return convertFiles(dataFolder, files, [](const QString& path) { return std::make_unique<MdbToolsSource>(path); },
                      progress);
}

QString summaryText(const FolderResult& result) {
  QStringList lines;
  lines << QStringLiteral("Conversion of the Access files of %1, %2")
               .arg(QDir::toNativeSeparators(result.dataFolder),
                    QDateTime::currentDateTime().toString(QLatin1String(kDateTimeFormat)));
  if (!result.failure.isEmpty()) lines << result.failure;
  for (const FileResult& file : result.files) {
    lines << QString();
    const QString path = QDir::toNativeSeparators(file.path);
    if (!file.converted) {
      lines << QStringLiteral("%1: not converted, left as it was. %2").arg(path, file.failure);
      continue;
    }
    lines << QStringLiteral("%1: converted.").arg(path);
    for (const TableResult& t : file.tables)
      lines << QStringLiteral("  %1: %2 copied%3")
                   .arg(t.name, counted(t.rowsCopied, "row"))
                   .arg(t.rowsRefused ? QStringLiteral(", %1 refused").arg(t.rowsRefused) : QString());
    if (file.tables.empty()) lines << QStringLiteral("  No table of the program was in it.");
    if (!file.notCopied.isEmpty()) {
      lines << QStringLiteral("  Not copied or changed on the way (the original keeps all of it):");
      for (const QString& line : file.notCopied) lines << QStringLiteral("    ") + line;
    }
    lines << QStringLiteral("  The original is kept as %1").arg(QDir::toNativeSeparators(file.originalPath));
  }
  if (!result.summaryPath.isEmpty())
    lines << QString() << QStringLiteral("This summary is written to %1").arg(QDir::toNativeSeparators(result.summaryPath));
  return lines.join(QLatin1Char('\n'));
}

}  // namespace db::jet
