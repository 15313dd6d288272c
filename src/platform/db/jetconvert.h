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
  // table cannot be read to its end.
  virtual bool rows(const QString& table, const std::function<void(const QJsonObject&)>& row, QString* error) = 0;
};

// The Debian package that holds the readers, named in every message about them.
inline constexpr const char* kToolsPackage = "mdbtools";
// How long one reader may run before it is stopped and the file counted unreadable.
inline constexpr int kDefaultToolTimeoutMs = 300000;

// Reads through mdb-tables, mdb-schema and mdb-json in `toolsFolder`, each started by
// absolute path with an argument list (never a shell) and stopped after the time limit.
class MdbToolsSource : public RowSource {
 public:
  explicit MdbToolsSource(QString path, QString toolsFolder = QStringLiteral("/usr/bin"),
                          int timeoutMs = kDefaultToolTimeoutMs);
  // Empty when the three readers are there; else a message naming the package.
  static QString missingTools(const QString& toolsFolder = QStringLiteral("/usr/bin"));

  bool tables(QStringList* names, QString* error) override;
  bool columns(const QString& table, std::vector<SourceColumn>* columns, QString* error) override;
  bool rows(const QString& table, const std::function<void(const QJsonObject&)>& row, QString* error) override;

 private:
  bool run(const char* tool, const QStringList& arguments, QByteArray* out, QString* error) const;
  QString m_path, m_toolsFolder;
  int m_timeoutMs;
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
  QString path;              // the data file
  bool converted = false;    // the file now holds SQLite
  QString failure;           // why the file was left as it was
  std::vector<TableResult> tables;
  QStringList notCopied;     // one line for each thing not copied or changed
  QString originalPath;      // where the Jet file was put
};

struct FolderResult {
  QString dataFolder;
  QString failure;           // why nothing was done at all
  std::vector<FileResult> files;
  QString summaryPath;       // the summary text file, empty when it could not be written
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

// Converts the files (each as found by findJetFiles). Before anything is written the
// data folder, jet-originals/ and the folder of every file are checked for writing by a
// real write; when one fails nothing is done. Every file is converted on its own: one
// that fails is left as it was and the others go on. The summary is added to
// jet-originals/conversion-summary.txt.
FolderResult convertFiles(const QString& dataFolder, const QStringList& files, const SourceFactory& sources,
                          const Progress& progress = {});
// The same through mdbtools; a missing package is refused before anything is done.
FolderResult convertFiles(const QString& dataFolder, const QStringList& files, const Progress& progress = {});

// The summary a person reads: per file the tables and rows copied, what was not copied,
// where the original is; then where the summary file is.
QString summaryText(const FolderResult& result);

// Whether a file can be created in the folder, tried by creating and removing one.
bool folderTakesWrites(const QString& folder);

}  // namespace db::jet
