/*
 * Turns the text of a version list into a product version and components, and decides from an
 * offered list what the installation must fetch. AcceptOfferedList runs the whole path: the size
 * limit, ReadVersionList, a check of the component lines, the product comparison, then
 * ComponentsToFetch for what to fetch and ComponentTarget for where it goes. The functions share
 * no changing state. Results go out through pointers that are used unchecked, so callers must pass
 * valid ones.
 */
#include "updater/versionlist.h"

#include "common/mainfrm.h"

#include <QDir>
#include <QStringList>

namespace upd {
namespace {

// Blanks around the number are allowed, so " 7 " reads as 7. Ten characters at most keep the
// conversion far from the 64-bit limit, and the range check then refuses a value such as
// 9999999999. *value is written on success only.
bool parseNumber(const QString& text, qint64* value) {
  const QString t = text.trimmed();
  if (t.isEmpty() || t.size() > 10) return false;
  bool ok = false;
  const qint64 v = t.toLongLong(&ok, 10);
  if (!ok || v > 2147483647LL || v < -2147483648LL) return false;
  *value = v;
  return true;
}

// "\r\n" has to be replaced before the lone "\r"; the other way round one line end would count as
// two and shift the line numbers of errors.
QStringList splitLines(const QString& text) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t.split(QLatin1Char('\n'));
}

// Looks for forward slashes only, so the caller converts backslashes first. An empty path passes
// because the folder field is optional. ".." is refused as a whole part: "a/../b" fails, "a..b"
// passes.
bool isRelativeInside(const QString& path) {
  if (path.isEmpty()) return true;
  if (path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char(':'))) return false;
  for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
    if (part == QLatin1String("..")) return false;
  return true;
}

}  // namespace

ListFault ParseVersion(const QString& text, Version* version) {
  const QStringList parts = text.split(QLatin1Char('.'));
  Version v;
  qint64* parts3[3] = {&v.major, &v.minor, &v.revision};
  // A missing part is only noticed after the ones before it were read, as a list that
  // says "1.x" is wrong in its numbers before it is short.
  for (int i = 0; i < 3; ++i) {
    if (i >= parts.size()) return ListFault::ShortVersion;
    if (!parseNumber(parts[i], parts3[i])) return ListFault::NotNumeric;
  }
  *version = v;
  return ListFault::None;
}

// 1.2.3 gives 100000 + 2000 + 30 = 102030. Text that cannot be read gives 0, the same as "0.0.0".
// Parts run into each other from 100 on: 1.100.0 and 2.0.0 both give 200000.
qint32 ConvertVersion2Num(const QString& text) {
  Version v;
  if (ParseVersion(text, &v) != ListFault::None) return 0;
  return static_cast<qint32>(v.major * 100000 + v.minor * 1000 + v.revision * 10);
}

bool ReadVersionList(const QByteArray& bytes, VersionList* list, ListError* error) {
  *list = VersionList{};
  *error = ListError{};
  const QStringList lines = splitLines(DecodeText(bytes));
  bool haveProduct = false;
  for (int i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    // Skipped lines still count in i, so error->line is the line of the file. The ';' must stand
    // in the first column.
    if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
    auto fail = [&](ListFault f) {
      error->fault = f;
      error->line = i + 1;
      return false;
    };
    if (!haveProduct) {
      const ListFault f = ParseVersion(line, &list->product);
      if (f != ListFault::None) return fail(f);
      list->productText = line;
      haveProduct = true;
      continue;
    }
    const QStringList fields = line.split(QLatin1Char(','));
    if (fields.size() < 3) return fail(ListFault::ShortLine);
    Component c;
    c.name = fields[0];
    c.versionText = fields[1];
    const ListFault f = ParseVersion(c.versionText, &c.version);
    if (f != ListFault::None) return fail(f);
    c.destination = fields[2];
    if (fields.size() >= 4 && !fields[3].isEmpty()) {
      c.hasFolder = true;
      c.folder = fields[3];
    }
    if (fields.size() >= 5 && !fields[4].trimmed().isEmpty()) {
      const QByteArray hex = fields[4].trimmed().toLatin1();
      const QByteArray raw = QByteArray::fromHex(hex);
      // fromHex skips characters that are not hex digits, so encoding the result again and
      // comparing it is what proves that the field held 64 real ones.
      if (hex.size() != 64 || raw.size() != 32 || raw.toHex() != hex.toLower()) return fail(ListFault::BadHash);
      c.sha256 = raw;
    }
    if (fields.size() >= 6 && !fields[5].trimmed().isEmpty()) {
      const QString digits = fields[5].trimmed();
      // Eighteen digits fit a qint64, so the conversion below cannot overflow. Signs are refused,
      // which keeps -1 free to mean that no size was given.
      bool ok = digits.size() <= 18;
      for (const QChar ch : digits) ok = ok && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
      if (!ok) return fail(ListFault::BadSize);
      c.size = digits.toLongLong();
    }
    list->components.push_back(std::move(c));
  }
  return true;
}

// The pointers lead into server.components, so `server` must outlive them unchanged. When `local`
// holds a name twice, one older entry is enough to fetch it again.
std::vector<const Component*> ComponentsToFetch(const VersionList& local, const VersionList& server) {
  std::vector<const Component*> out;
  for (const Component& s : server.components) {
    if (s.name.isEmpty()) continue;
    bool matched = false, older = false;
    for (const Component& l : local.components) {
      if (l.name.compare(s.name, Qt::CaseInsensitive) != 0) continue;
      matched = true;
      if (l.version < s.version) older = true;
    }
    if (!matched || older) out.push_back(&s);
  }
  return out;
}

bool IsPlainFileName(const QString& name) {
  static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
  if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  for (const QChar ch : name)
    if (forbidden.contains(ch) || ch.unicode() < 32) return false;
  return true;
}

// With "/opt/v" as the installation, folder "sub\x" and destination "a.dll" give
// "/opt/v/sub/x/a.dll".
QString ComponentTarget(const Component& component, const QString& installFolder) {
  QString folder = component.folder;
  QString destination = component.destination;
  folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
  destination.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // Must come before cleanPath, which drops a trailing slash and would turn a folder name into a
  // file name.
  if (destination.trimmed().isEmpty() || destination.endsWith(QLatin1Char('/'))) return QString();
  if (!isRelativeInside(folder) || !isRelativeInside(destination)) return QString();
  if (destination.contains(QChar(0)) || folder.contains(QChar(0))) return QString();
  QString path = installFolder;
  if (!folder.isEmpty()) path += QLatin1Char('/') + folder;
  path += QLatin1Char('/') + destination;
  path = QDir::cleanPath(path);
  // "." and the like name the folder itself, never a file in it.
  const QString inside = QDir::cleanPath(installFolder) + QLatin1Char('/');
  // The slash at the end of `inside` keeps a neighbour such as "/opt/v2" from passing as a part of
  // "/opt/v".
  return path.startsWith(inside) && path.size() > inside.size() ? path : QString();
}

bool IsMainProgramComponent(const QString& name) {
  return name.compare(QLatin1String("vexa"), Qt::CaseInsensitive) == 0 ||
         name.compare(QLatin1String("VEXA.EXE"), Qt::CaseInsensitive) == 0;
}

bool AcceptOfferedList(const QByteArray& bytes, const VersionList& local, const QString& installFolder,
                       const QString& mainProgram, OfferedUpdate* offer) {
  *offer = OfferedUpdate{};
  // A refused offer keeps its parsed list and faultLine for the message, but has nothing to fetch.
  auto refuse = [offer](OfferFault fault) {
    offer->fault = fault;
    offer->fetch.clear();
    offer->targets.clear();
    return false;
  };
  if (bytes.size() > kMaxListBytes) return refuse(OfferFault::Unreadable);
  ListError error;
  if (!ReadVersionList(bytes, &offer->list, &error))
    return refuse(error.fault == ListFault::NotNumeric || error.fault == ListFault::BadHash ||
                          error.fault == ListFault::BadSize
                      ? OfferFault::Unreadable
                      : OfferFault::ShortLine);
  // A list is refused whole, before anything is fetched, when any line of it could not
  // be installed as published.
  auto lineOf = [](const Component& c) {
    return c.name + QLatin1Char(',') + c.versionText + QLatin1Char(',') + c.destination +
           (c.hasFolder ? QLatin1Char(',') + c.folder : QString());
  };
  for (const Component& c : offer->list.components) {
    // This pass covers the whole list before targets are looked at, so a line without hash or size
    // is reported ahead of a bad target higher up.
    if (c.sha256.size() != 32 || c.size < 0) {
      offer->faultLine = lineOf(c);
      return refuse(OfferFault::Unsigned);
    }
  }
  for (const Component& c : offer->list.components) {
    if (!IsPlainFileName(c.name) || ComponentTarget(c, installFolder).isEmpty()) {
      offer->faultLine = lineOf(c);
      return refuse(OfferFault::BadTarget);
    }
  }
  // A list below the installed version is an old one played back: what it would put
  // in place is older code, whatever its components say.
  if (offer->list.product < local.product) return refuse(OfferFault::Older);
  // Components are copied, so `fetch` does not depend on pointers into the list. Entry i of
  // `targets` belongs to entry i of `fetch`.
  for (const Component* c : ComponentsToFetch(local, offer->list)) {
    offer->fetch.push_back(*c);
    offer->targets << (IsMainProgramComponent(c->name) ? mainProgram : ComponentTarget(*c, installFolder));
  }
  offer->newerProduct = local.product < offer->list.product;
  return true;
}

}  // namespace upd
