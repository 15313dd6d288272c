// libFuzzer target over the version list reader: whatever the bytes, reading them,
// comparing the list with itself and working out every target must finish without a
// crash or a hang, and every target must stay inside the installation.
// Built by build.sh beside this file; not part of the test run.

#include "updater/versionlist.h"

#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
  upd::VersionList list;
  upd::ListError error;
  if (!upd::ReadVersionList(bytes, &list, &error)) return 0;
  (void)upd::ComponentsToFetch(list, list);
  for (const upd::Component& c : list.components) {
    const QString target = upd::ComponentTarget(c, QStringLiteral("/install/here"));
    if (!target.isEmpty() && !target.startsWith(QLatin1String("/install/here/"))) std::abort();
    (void)upd::IsPlainFileName(c.name);
    (void)upd::ConvertVersion2Num(c.versionText);
  }
  return 0;
}
