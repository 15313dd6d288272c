// A 5 MB document of text and a few pictures reads in under a second.

#include "rtftest.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <iostream>

using namespace rtftest;

namespace {

// Builds RTF of at least the given size: three pictures first, then numbered paragraphs until the
// size is reached. The result runs over by less than one paragraph and the closing brace. The seed
// is fixed, so the noise is the same on each run.
QByteArray bigDocument(qsizetype size) {
  QByteArray out =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}"
      "{\\f2\\fmodern Courier New;}}{\\colortbl ;\\red200\\green0\\blue0;\\red0\\green0\\blue160;}\r\n";
  // Photographs do not compress: noise gives pictures of realistic size.
  QRandomGenerator random(5);
  for (int p = 0; p < 3; ++p) {
    QImage image(420, 300, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, random.generate() | 0xFF000000u);
    out += "\\pard\\qc " + pictGroup("pngblip", encode(image, "PNG"), "\\picwgoal6300\\pichgoal4500") + "\\par\r\n";
  }
  // The pictures already count towards the size, so larger ones leave less text. Item and parcel
  // numbers change with n, so the paragraphs are not copies of each other.
  for (int n = 1; out.size() < size; ++n) {
    out += "\\pard\\li360\\sa120\\tx2880 {\\b Item " + QByteArray::number(n) +
           ".}\\tab The board reviewed the application of the owner of parcel " + QByteArray::number(n * 7) +
           " and found it \\i complete\\i0 ; the caf\\'e9 at \\f1\\fs20 12 Main St\\f0\\fs24  may open "
           "once the \\cf1 fee\\cf0  of $" +
           QByteArray::number(n % 500) + ".00 is paid \\u8212? and the \\ul site plan\\ulnone  is signed.\\par\r\n";
  }
  return out + "}";
}

}  // namespace

TEST(RtfPerformance, FiveMegabyteDocumentReadsInUnderASecond) {
  const QByteArray data = bigDocument(5 * 1000 * 1000);
  qint64 best = -1;
  // The fastest of three runs is judged, since other work on the machine can only make a run
  // slower. Each run reads into a new document; -1 means no time has been taken yet.
  for (int run = 0; run < 3; ++run) {
    QTextDocument doc;
    QElapsedTimer timer;
    timer.start();
    const rtf::ReadResult r = rtf::read(data, &doc);
    const qint64 ms = timer.elapsed();
    ASSERT_EQ(r.status, rtf::ReadStatus::Ok);
    // Each picture stands in the raw text as one object replacement character. Without this count
    // a reader that dropped the pictures would look fast.
    EXPECT_EQ(doc.toRawText().count(QChar::ObjectReplacementCharacter), 3);
    if (best < 0 || ms < best) best = ms;
  }
  std::cout << "[ timing ] reading " << data.size() << " bytes of RTF took " << best << " ms (best of 3)\n";
  RecordProperty("read_ms", int(best));
  // kTimeScale stretches the limit of one second.
  EXPECT_LT(best, 1000 * testsupport::kTimeScale);
}

// Hostile inputs cost time in proportion to their size, never to their variety: a file
// that switches among 5000 fonts reads about as fast as one that switches among 50.
TEST(RtfPerformance, ManyFontsReadInLinearTime) {
  const int kParagraphs = 200000;
  // The paragraph count is the same for both calls and the font changes with each paragraph, so
  // mainly the number of different fonts varies.
  auto readMs = [&](int fonts) {
    QByteArray data = "{\\rtf1\\ansi{\\fonttbl";
    for (int f = 0; f < fonts; ++f) data += "{\\f" + QByteArray::number(f) + " Font" + QByteArray::number(f) + ";}";
    data += "}";
    for (int p = 0; p < kParagraphs; ++p) data += "\\f" + QByteArray::number(p % fonts) + " x\\par ";
    data += "}";
    QTextDocument doc;
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(rtf::read(data, &doc).status, rtf::ReadStatus::Ok);
    // The last \par leaves an empty block behind it, hence one more than the paragraphs.
    EXPECT_EQ(doc.blockCount(), kParagraphs + 1);
    return timer.elapsed();
  };
  const qint64 few = readMs(50), many = readMs(5000);
  std::cout << "[ timing ] " << kParagraphs << " paragraphs over 50 fonts took " << few << " ms, over 5000 fonts "
            << many << " ms\n";
  // The added second keeps a very short first time from making the limit too tight: if 50 fonts
  // take 400 ms, 5000 may take up to 2200 ms.
  EXPECT_LT(many, 3 * few + 1000);
  // A fixed ceiling as well, because the ratio alone would pass if both were equally slow.
  EXPECT_LT(many, 20000);
}
