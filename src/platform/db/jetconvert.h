#pragma once
// Bringing an office's data files of the earlier program (Access/Jet files under the
// names this program uses) into SQLite, once. The Jet files are read through mdbtools'
// readers, run as programs; everything else goes through the one schema, so a converted
// file is the blank database the program ships with the old rows in it.
//
// Nothing is lost on the way: what cannot be copied (tables and columns the schema does
// not know, rows a key refuses, values that do not convert) is named in the report; a
// file appears under its own name only when complete, and the original is kept,
// byte-identical, in jet-originals/ of the data folder.
//
// A file is put in place only after it was checked: every table of the program the file
// should hold was found, and every table gave as many rows as mdb-count says it holds.
// A damaged file that the readers read short (or as holding no table at all, without an
// error) is left as it was. One conversion at a time runs per data folder (a lock file
// in it): a second start waits for the first. The converted file is built in
// jet-originals/ under a name of its own, then renamed "<original>.converted" beside the
// name the original will take, then the original goes there and the converted file
// takes the data file's name. A conversion stopped between those steps is completed
// (the original already moved) or taken back (the data file still the Access file) by
// the next start or convert-jet (finishUnfinished).

#include "platform/db/schema.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace db::jet {

// The kind of a Jet column, as mdb-schema names it ("Long Integer", "Currency", ...).
enum class SourceKind { Text, Memo, Integer, Number, Currency, DateTime, Boolean, Binary };
SourceKind sourceKindOf(const QString& jetType);

struct SourceColumn {
  QString name;
  SourceKind kind = SourceKind::Text;
};

// The rows of one Jet file. A row is an object as mdb-json writes it: one member per
// column that is not Null, dates as "yyyy-MM-dd HH:mm:ss", Yes/No and numbers as numbers.
class RowSource {
 public:
  virtual ~RowSource() = default;
  // The file's own tables (no system tables). False with a message when the file
  // cannot be read.
  virtual bool tables(QStringList* names, QString* error) = 0;
  virtual bool columns(const QString& table, std::vector<SourceColumn>* columns, QString* error) = 0;
  // Hands every row of the table to `row` in file order; false with a message when the
  // table cannot be read to its end, or when `row` gives false (the reading is stopped).
  virtual bool rows(const QString& table, const std::function<bool(const QJsonObject&)>& row, QString* error) = 0;
  // The number of rows the file holds in the table, counted apart from reading them.
  virtual bool count(const QString& table, qint64* rows, QString* error) = 0;
};

// Polled while a conversion runs: true stops it (a reader running is stopped).
using Cancelled = std::function<bool()>;

// The Debian package that holds the readers, named in every message about them.
inline constexpr const char* kToolsPackage = "mdbtools";
// How long a reader may go without writing a line before it counts as stalled, is
// stopped and the file counted unreadable.
inline constexpr int kDefaultToolTimeoutMs = 120000;
// A reader that writes more than this on its error output (a damaged file can make one
// loop writing warnings) is stopped at once.
inline constexpr qint64 kMaxReaderMessages = 64 * 1024;
// The most a reader may write in all where it gives a list (tables, columns, a count),
// and in one line where it gives rows.
inline constexpr qint64 kMaxReaderOutput = 64 * 1024 * 1024;

// Reads through mdb-tables, mdb-schema, mdb-json and mdb-count in `toolsFolder`, each
// started by absolute path with an argument list (never a shell). Their output is read as
// it comes, a line at a time; a reader is stopped when it stalls for `timeoutMs`, passes
// the bounds above, or `cancelled` says so.
class MdbToolsSource : public RowSource {
 public:
  explicit MdbToolsSource(QString path, QString toolsFolder = QStringLiteral("/usr/bin"),
                          int timeoutMs = kDefaultToolTimeoutMs, Cancelled cancelled = {});
  // Empty when the four readers are there; else a message naming the package.
  static QString missingTools(const QString& toolsFolder = QStringLiteral("/usr/bin"));

  bool tables(QStringList* names, QString* error) override;
  bool columns(const QString& table, std::vector<SourceColumn>* columns, QString* error) override;
  bool rows(const QString& table, const std::function<bool(const QJsonObject&)>& row, QString* error) override;
  bool count(const QString& table, qint64* rows, QString* error) override;

 private:
  // Hands each line of the reader's output to `line`, which returns false to stop it
  // (with `error` set).
  bool run(const char* tool, const QStringList& arguments, const std::function<bool(const QByteArray&)>& line,
           QString* error) const;
  bool runToList(const char* tool, const QStringList& arguments, QList<QByteArray>* lines, QString* error) const;
  QString m_path, m_toolsFolder;
  int m_timeoutMs;
  Cancelled m_cancelled;
};

// One value of a Jet column in the stored form of a schema column. A null result with
// an empty `problem` is a Null; a non-empty `problem` says why the value was not copied
// (the result is then null) or what was changed on the way (a text cut to its column, a
// time of day a date column cannot keep, an amount rounded to the cent).
QVariant convertValue(const Column& target, SourceKind source, const QJsonValue& value, QString* problem);

struct TableResult {
  QString name;
  int rowsCopied = 0;
  int rowsRefused = 0;
};

struct FileResult {
  QString path;                     // the data file
  bool converted = false;           // the file now holds SQLite
  bool convertedMeanwhile = false;  // another start converted it while this one waited
  QString failure;                  // why the file was left as it was
  std::vector<TableResult> tables;
  QStringList notCopied;  // one line for each thing not copied or changed
  QString originalPath;   // where the Jet file was put
};

struct FolderResult {
  QString dataFolder;
  QString failure;         // why nothing was done at all
  bool cancelled = false;  // stopped by the person; the files not reached are untouched
  QStringList finished;    // conversions stopped half-way, completed or taken back first
  std::vector<FileResult> files;
  QString summaryPath;  // the summary text file, empty when it could not be written
  bool allConverted() const;
};

// The data files of the program in `dataFolder` that are still Jet files, plus
// `parcelFile` (the parcel file, which may lie outside the folder) when it is one.
// Files of other names are not the program's and stay out of it.
QStringList findJetFiles(const QString& dataFolder, const QString& parcelFile = QString());

// The folder under the data folder that keeps the originals.
QString originalsFolder(const QString& dataFolder);

using SourceFactory = std::function<std::unique_ptr<RowSource>(const QString& path)>;
// Progress: the file being converted (1-based of `count`), its path, and the table.
using Progress = std::function<void(int file, int count, const QString& path, const QString& table)>;

// What a caller sees of a running conversion. Each may be empty; all are called on the
// thread that runs the conversion.
struct Watch {
  Progress progress;
  // Called about every quarter second while another start holds the data folder's
  // conversion, with who holds it.
  std::function<void(const QString& holder)> waiting;
  // Stops the conversion: the file being converted is left as it was, and so is every
  // file after it.
  Cancelled cancelled;
};

// Converts the files (each as found by findJetFiles). Before anything is written the
// data folder, jet-originals/ and the folder of every file are checked for writing by a
// real write; when one fails nothing is done. Then the data folder's conversion lock is
// taken (waited for while another start holds it), a conversion stopped half-way is
// finished first, and a file another start converted meanwhile is left alone. Every file
// is converted on its own: one that fails is left as it was and the others go on. The
// summary is added to jet-originals/conversion-summary.txt.
FolderResult convertFiles(const QString& dataFolder, const QStringList& files, const SourceFactory& sources,
                          const Watch& watch = {});
// The same through mdbtools' readers in `toolsFolder`; a missing package is refused
// before anything is done.
inline constexpr const char* kToolsFolder = "/usr/bin";
FolderResult convertFiles(const QString& dataFolder, const QStringList& files, const Watch& watch = {},
                          const QString& toolsFolder = QLatin1String(kToolsFolder));

// Completes a conversion of the data folder that stopped between moving the original and
// putting the converted file in place, and takes back one that stopped before the
// original moved; one line each for the person, also added to the summary file. Nothing
// is done (and `busy` set) while another start holds the folder's conversion.
QStringList finishUnfinished(const QString& dataFolder, bool* busy = nullptr);

// The summary a person reads: per file the tables and rows copied, what was not copied,
// where the original is; then where the summary file is.
QString summaryText(const FolderResult& result);

// Whether a file can be created in the folder, tried by creating and removing one.
bool folderTakesWrites(const QString& folder);

// The lock file that lets one conversion at a time run in a data folder.
QString conversionLockPath(const QString& dataFolder);

}  // namespace db::jet
