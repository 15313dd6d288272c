#pragma once
// The version list (v.dat): the product version on its first line, then one line per
// component: name,version,destination[,folder[,sha256[,size]]]. The reader is strict about
// what it cannot use and lenient about what older lists carry.

#include <QByteArray>
#include <QString>
#include <QStringList>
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
  BadSize,       // a sixth field that is not a number of bytes
};

struct Component {
  QString name;
  QString versionText;
  Version version;
  QString destination;
  QString folder;  // the fourth field as written; empty when hasFolder is false
  bool hasFolder = false;
  QByteArray sha256;  // raw 32 bytes, or empty when the line carries none
  qint64 size = -1;   // the file's length in bytes, or -1 when the line carries none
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

// No real list comes near this; a longer one is refused before it is read.
constexpr qint64 kMaxListBytes = 1024 * 1024;
// A signature is the base64 of 64 bytes (88 characters) and perhaps a line end.
constexpr qint64 kMaxSignatureBytes = 128;

enum class OfferFault {
  None,
  Unreadable,  // a version that is not a number, a bad hash field: not what was published
  Unsigned,    // a component line without its SHA-256 or size: nothing would vouch for its bytes
  ShortLine,   // a line or version with too few parts
  BadTarget,   // a name that is no plain file name, or a target outside the installation
  Older,       // a product version below the installed one: older code is never put back
};

// An offered list as it will be installed: what to fetch and where each file goes.
struct OfferedUpdate {
  VersionList list;
  std::vector<Component> fetch;  // in list order
  QStringList targets;           // where each of `fetch` goes
  bool newerProduct = false;
  OfferFault fault = OfferFault::None;
  QString faultLine;  // the component line of an Unsigned or BadTarget fault
};

// Reads an offered (already signature-checked) list and decides what it changes in the
// installation at `installFolder` with the list `local`: every component line must
// carry its hash and size and stay inside the installation, and the product version
// may not be below the installed one; the main program's component goes to
// `mainProgram`. False with `offer->fault` set when the list is refused.
bool AcceptOfferedList(const QByteArray& bytes, const VersionList& local, const QString& installFolder,
                       const QString& mainProgram, OfferedUpdate* offer);

}  // namespace upd
