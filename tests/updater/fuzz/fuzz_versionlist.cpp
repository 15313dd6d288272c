// libFuzzer target over the acceptance of an offered version list against the
// installed one. The input is the installed list, a NUL byte, then the offered list.
// Whatever the bytes, nothing may crash or hang, and an accepted list must only ever
// lead to files that its signed lines vouch for, inside the installation, fetched
// exactly when they are missing or newer.
// Built by build.sh beside this file; not part of the test run.

#include "updater/versionlist.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const QString kFolder = QStringLiteral("/install/here");
const QString kMain = QStringLiteral("/elsewhere/vexa");

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
  const qsizetype split = bytes.indexOf('\0');
  const QByteArray installedBytes = split < 0 ? QByteArray("0.0.0") : bytes.left(split);
  const QByteArray offered = split < 0 ? bytes : bytes.mid(split + 1);

  upd::VersionList installed;
  upd::ListError error;
  if (!upd::ReadVersionList(installedBytes, &installed, &error)) upd::ReadVersionList("0.0.0", &installed, &error);

  upd::OfferedUpdate offer;
  const bool accepted = upd::AcceptOfferedList(offered, installed, kFolder, kMain, &offer);
  check(offer.fetch.size() == size_t(offer.targets.size()));
  if (!accepted) {
    check(offer.fault != upd::OfferFault::None && offer.fetch.empty());
    return 0;
  }
  check(offer.fault == upd::OfferFault::None);
  check(offered.size() <= upd::kMaxListBytes);
  check(offer.newerProduct == (installed.product < offer.list.product));
  // Due exactly when missing from the installation or newer than it there.
  auto due = [&installed](const upd::Component& c) {
    bool matched = false, older = false;
    for (const upd::Component& l : installed.components) {
      if (l.name.compare(c.name, Qt::CaseInsensitive) != 0) continue;
      matched = true;
      older = older || l.version < c.version;
    }
    return !matched || older;
  };
  size_t dueCount = 0;
  for (const upd::Component& c : offer.list.components) {
    check(c.sha256.size() == 32);
    check(upd::IsPlainFileName(c.name));
    (void)upd::ConvertVersion2Num(c.versionText);
    if (due(c)) ++dueCount;
  }
  check(dueCount == offer.fetch.size());
  for (const upd::Component& f : offer.fetch) check(due(f) && f.sha256.size() == 32);
  for (size_t i = 0; i < offer.fetch.size(); ++i) {
    const QString& target = offer.targets[int(i)];
    if (upd::IsMainProgramComponent(offer.fetch[i].name)) check(target == kMain);
    else
      check(target.startsWith(kFolder + QLatin1Char('/')) && target.size() > kFolder.size() + 1 &&
            !target.contains(QLatin1String("/../")) && !target.endsWith(QLatin1String("/..")) &&
            !target.contains(QChar(0)) && !target.contains(QLatin1Char('\\')));
  }
  return 0;
}
