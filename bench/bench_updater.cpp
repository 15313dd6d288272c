// Fetches a 200 MB component through the whole web update from a server on
// 127.0.0.1 (this program started again as the server, so that its memory is not
// counted) and reports the throughput and the updater's peak memory.
//
//   cmake --build build --target bench_updater && build/bench/bench_updater [megabytes]

#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "common/registry.h"
#include "support/httpserver.h"
#include "updater/Mainfrm.h"
#include "updater/frmUpdate.h"
#include "updater/signing.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Takes the number from the kernel's VmHWM line, in kB: "VmHWM: 51200 kB" loses its first 6
// characters, is trimmed and split at the blank, and gives 51200. The result is -1 when the file
// or the line is missing.
long peakKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

int serve(const QString& folder) {
  testsupport::HttpTestServer server;
  for (const QString& name : {QStringLiteral("v.dat"), QStringLiteral("v.dat.sig"), QStringLiteral("big.bin")}) {
    testsupport::HttpAnswer a;
    a.bodyFile = folder + QLatin1Char('/') + name;
    server.answer(QStringLiteral("/pdist/") + name, a);
  }
  std::printf("%s\n", qPrintable(server.base()));
  // A pipe is buffered in full, so without the flush the address would stay here while the parent
  // waits for it.
  std::fflush(stdout);
  return QCoreApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  // The server's run branches off before the temporary folder, the settings and the window
  // platform are set up; it needs only an event loop.
  if (argc == 3 && QByteArray(argv[1]) == "--serve") {
    QCoreApplication app(argc, argv);
    return serve(QString::fromLocal8Bit(argv[2]));
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir root;
  qputenv("VEXA_REGISTRY", (root.path() + "/registry.ini").toLocal8Bit());
  QApplication app(argc, argv);
  setPausesEnabled(false);
  const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200;

  // The published side: a component of random-looking bytes, a signed list.
  const QString published = root.path() + "/pdist";
  QDir().mkpath(published);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  {
    // The inner block closes the file, so all its bytes are written out before the server is
    // started.
    QFile big(published + "/big.bin");
    big.open(QIODevice::WriteOnly);
    // One 1 MB block is reused for the whole file. A buffer of the full size would raise this
    // process's peak, which never falls again, and hide the updater's own growth.
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    quint32 x = 12345;
    for (qint64 m = 0; m < megabytes; ++m) {
      // The fixed seed gives the same bytes on every run, and x carries on from block to block, so
      // the blocks differ.
      for (char& ch : block) ch = char((x = x * 1664525u + 1013904223u) >> 24);
      big.write(block);
      hash.addData(block);
    }
  }
  QByteArray priv, pub;
  upd::MakeKeyPair(&priv, &pub);
  // The last field is the size in bytes: 200 MB gives 200 * 1048576 = 209715200.
  const QByteArray list = "1.0.0\r\nbig.bin,1.0.0,big.bin,," + hash.result().toHex() + "," +
                          QByteArray::number(megabytes * 1024 * 1024) + "\r\n";
  {
    QFile f(published + "/v.dat");
    f.open(QIODevice::WriteOnly);
    f.write(list);
    QFile s(published + "/v.dat.sig");
    s.open(QIODevice::WriteOnly);
    // The signature is made over the very bytes written to v.dat; any change to the list must come
    // before both writes.
    s.write(upd::SignData(list, priv));
  }

  QProcess server;
  server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), published});
  server.waitForReadyRead(10000);
  const QString base = QString::fromLatin1(server.readLine()).trimmed();

  programFolder = root.path() + "/prog";
  QDir().mkpath(programFolder);
  QString value = QString::fromLatin1(pub);
  RegWriteString(RegistryHive::LocalMachine, kOwnSettingsKey, QStringLiteral("UPDATEKEY"), value);
  value = base;
  RegWriteString(RegistryHive::LocalMachine, kOwnSettingsKey, QStringLiteral("UPDATESERVER"), value);
  // Yes/No questions are answered Yes, so the run needs nobody at the screen; other messages are
  // printed.
  setMsgBoxHook([](const MsgBoxCall& call) {
    if (call.buttons() == vb::vbYesNo) return int(vb::vbYes);
    std::printf("message: %s: %s\n", qPrintable(call.title), qPrintable(call.text));
    return int(vb::vbOK);
  });

  // Read after the component is made, so the growth counts only what the update adds above that
  // peak.
  const long before = peakKb();
  QElapsedTimer clock;
  clock.start();
  upd::frmUpdate::instance()->doUpdate();
  upd::frmUpdate::unload();
  const double seconds = clock.nsecsElapsed() / 1e9;
  const long after = peakKb();

  QFile got(programFolder + "/big.bin");
  // A missing file has size 0 and so fails the comparison.
  const bool ok = got.size() == megabytes * 1024 * 1024 && upd::filesUpdated;
  std::printf("component: %lld MB %s\n", megabytes, ok ? "installed and verified" : "NOT INSTALLED");
  std::printf("time: %.2f s, throughput: %.1f MB/s\n", seconds, double(megabytes) / seconds);
  std::printf("peak memory: %.1f MB before the update, %.1f MB after (growth %.1f MB)\n", before / 1024.0,
              after / 1024.0, (after - before) / 1024.0);
  // The server's event loop has no end of its own.
  server.kill();
  server.waitForFinished();
  return ok ? 0 : 1;
}
