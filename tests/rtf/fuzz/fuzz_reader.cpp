// libFuzzer target over the RTF reader: whatever the bytes, reading them, writing
// the result, reading that again, inserting the bytes into a document and laying it
// out must finish without a crash, a hang or unbounded memory.
// Built by build.sh beside this file; not part of the test run.

#include "platform/rtf/rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "fuzz_rtf_reader";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  qInstallMessageHandler(quiet);  // damaged pictures make the image readers talk
  // The font machinery allocates its caches on first use; that is not a leak of a run.
  QTextDocument warm;
  rtf::read(QByteArrayLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}\\f0 a\\f1 b\\b c}"), &warm);
  (void)warm.pageCount();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));

  QTextDocument doc;
  rtf::read(input, &doc);
  doc.setPageSize(QSizeF(816, 1056));
  (void)doc.pageCount();  // lays the document out

  QTextDocument again;
  rtf::read(rtf::write(doc), &again);

  QTextCursor cursor(&again);
  cursor.setPosition(again.characterCount() / 2);
  cursor.setPosition(again.characterCount() - 1, QTextCursor::KeepAnchor);
  rtf::insert(input, cursor);
  rtf::replaceToken(&again, QStringLiteral("%nm"), QStringLiteral("John Smith"));
  (void)rtf::write(cursor);
  // Font caches are trimmed by a timer; a real program's event loop runs it.
  QCoreApplication::processEvents();
  return 0;
}
