#pragma once
// The version list (v.dat): the product version on its first line, then one line per
// component: name,version,destination[,folder[,sha256]]. The reader is strict about
// what it cannot use and lenient about what older lists carry.

#include <QByteArray>
#include <QString>
#include <compare>
#include <vector>

namespace upd {

// Versions compare part by part, so 1.100.0 stays above 1.99.9.
struct Version {
  qint64 major = 0, minor = 0, revision = 0;
  auto operator<=>(const Version&) const = default;
};

enum class ListFault {
  None,
  NotNumeric,    // a version part that is not a whole number
  ShortVersion,  // a version with fewer than three parts
  ShortLine,     // a component line with fewer than three fields
  BadHash,       // a fifth field that is not a SHA-256 in hex
};

struct Component {
  QString name;
  QString versionText;
  Version version;
  QString destination;
  QString folder;      // the fourth field as written; empty when hasFolder is false
  bool hasFolder = false;
  QByteArray sha256;   // raw 32 bytes, or empty when the line carries none
};

struct VersionList {
  QString productText;
  Version product;
  std::vector<Component> components;
};

struct ListError {
  ListFault fault = ListFault::None;
  int line = 0;  // 1-based line of the file
};

// Reads a version list. False on the first fault (the list is then of no use).
bool ReadVersionList(const QByteArray& bytes, VersionList* list, ListError* error);

// a.b.c; parts beyond the third are ignored.
ListFault ParseVersion(const QString& text, Version* version);

// The older single-number form of a version: a*100000 + b*1000 + c*10, for as long as
// anyone reads it; comparisons use Version.
qint32 ConvertVersion2Num(const QString& text);

// The components of `server` that are missing from `local` or newer there, in server
// order; names match without regard to case.
std::vector<const Component*> ComponentsToFetch(const VersionList& local, const VersionList& server);

// True for a name that can stand as one file name on a server or a transfer folder.
bool IsPlainFileName(const QString& name);

// Where a component belongs: inside `installFolder` (folder field, then destination,
// both relative). "" when the line points outside the folder (absolute, "..", a drive).
QString ComponentTarget(const Component& component, const QString& installFolder);

// True for the main program's own component ("vexa", also "VEXA.EXE", any case).
bool IsMainProgramComponent(const QString& name);

}  // namespace upd
