// Times the editors on documents a town hall really has: the notepad opening and
// showing a 200-page minutes file, the toolbar following the selection, Replace All over
// 20 000 matches, saving as RTF; then the inputs that used to hold the window (a 50 MB
// file, a 5 MB word, 400 000 changes of format in one paragraph).
// Usage: bench_editors

#include "benchutil.h"
#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "documents/NotepadFrm.h"
#include "documents/RichTextBox.h"
#include "documents/SearchFrm.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const QByteArray kHead =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}"
    "{\\colortbl ;\\red200\\green0\\blue0;}\\paperw12240\\paperh15840\\margl1440\\margr1440\r\n";

// Minutes of the kind the board keeps: numbered items, some bold and italic words, one
// "parcel" in each paragraph for the search to find.
QByteArray minutes(int paragraphs) {
  QByteArray out = kHead;
  for (int n = 1; n <= paragraphs; ++n)
    out += "\\pard {\\b Item " + QByteArray::number(n) + ".} Parcel " + QByteArray::number(n * 7) +
           " is \\i complete\\i0 ; the \\cf1 fee\\cf0  of $" + QByteArray::number(n % 500) + " is paid.\\par\r\n";
  return out + "}";
}

QString write(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
  QFile f(dir.filePath(QString::fromLatin1(name)));
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
  return f.fileName();
}

void settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  setMsgBoxHook([](const MsgBoxCall&) { return int(vb::vbNo); });
  QTemporaryDir dir;
  resetProgramValues();
  programFolder = dir.path();
  typingFontName = QStringLiteral("Times New Roman");
  typingFontSize = 12;

  const QByteArray doc = minutes(12000);
  const QString path = write(dir, "minutes.rtf", doc);
  std::printf("200-page minutes: %d paragraphs, %.2f MB\n", 12000, doc.size() / 1e6);

  // Opening as the program does: the file named in workPath, the window shown and drawn.
  const double openMs = bench::medianMs([&] { NotepadFrm::unload(); },
                                        [&] {
                                          workPath = path;
                                          NotepadFrm* pad = NotepadFrm::instance();
                                          pad->show();
                                          settle();
                                        },
                                        5);
  std::printf("  notepad opens and shows it:         %8.1f ms\n", openMs);

  NotepadFrm* pad = NotepadFrm::instance();
  RichTextBox* box = pad->RichTextBox1;
  QRandomGenerator random(7);
  const int length = box->textLength();
  const double selMs = bench::medianMs(
      [&] {
        const int start = int(random.bounded(length - 5000));
        box->select(start, int(random.bounded(4000)) + 1);
      },
      [&] { pad->SelChange(); }, 51);
  std::printf("  SelChange, one selection:           %8.3f ms\n", selMs);

  const double saveMs = bench::medianMs([&] { box->saveFile(dir.filePath("saved.rtf")); }, 5);
  std::printf("  saving it as RTF:                   %8.1f ms\n", saveMs);

  // Replace All over 20 000 matches ("parcel" twice in each of 10 000 paragraphs).
  double replaceMs = 0;
  int replacements = 0;
  {
    QByteArray many = kHead;
    for (int n = 1; n <= 10000; ++n)
      many += "\\pard Item " + QByteArray::number(n) + ": parcel " + QByteArray::number(n) + " beside parcel " +
              QByteArray::number(n + 1) + ".\\par\r\n";
    many += "}";
    const QString manyPath = write(dir, "many.rtf", many + "");
    box->loadFile(manyPath);
    box->select(0, 0);
    pad->searchCommand();
    SearchFrm* search = SearchFrm::existing();
    search->Text1->setText(QStringLiteral("parcel"));
    search->Text2->setText(QStringLiteral("lot"));
    QElapsedTimer clock;
    clock.start();
    search->FindButton->click();
    search->ReplaceAllButton->click();
    replaceMs = double(clock.nsecsElapsed()) / 1e6;
    replacements = search->replacementCount;
    std::printf("  Replace All, %d replacements:    %8.1f ms\n", replacements, replaceMs);
    SearchFrm::unload();
  }

  // Inputs that used to hold the window: each is refused at once or shown in linear time.
  QByteArray fifty = minutes(1);
  fifty.chop(1);
  for (int n = 0; fifty.size() < 50'000'000; ++n)
    fifty +=
        "\\pard Paragraph " + QByteArray::number(n) +
        " of a very long record, written by a word processor with \\b bold\\b0  and \\i italic\\i0  words.\\par\r\n";
  fifty += "}";
  QByteArray runs = kHead;
  for (int i = 0; i < 200000; ++i) runs += "\\b a\\b0\\i b\\i0 ";
  runs += "\\par }";
  const struct {
    const char* name;
    QByteArray bytes;
  } hostile[] = {
      {"a 50 MB document", fifty},
      {"a 5 MB word", kHead + QByteArray(5'000'000, 'x') + "\\par }"},
      {"400 000 changes of format", runs},
      {"a 300 000-character word", kHead + "Dear clerk,\\par " + QByteArray(300'000, 'y') + "\\par Regards\\par }"},
  };
  for (const auto& h : hostile) {
    const QString file = write(dir, "hostile.rtf", h.bytes);
    box->setText(QStringLiteral("kept"));
    QElapsedTimer clock;
    clock.start();
    const RichTextBox::LoadResult r = box->loadFile(file);
    box->document()->documentLayout()->documentSize();
    settle();
    const char* outcome = r.status == RichTextBox::LoadStatus::TooLarge ? "refused" : r.loaded() ? "shown" : "not read";
    std::printf("  %-28s %7.1f MB %8lld ms, %s\n", h.name, h.bytes.size() / 1e6, clock.elapsed(), outcome);
  }
  NotepadFrm::unload();
  const auto ms = QStringLiteral("ms");
  return bench::reportTargets({
      {QStringLiteral("notepad opens 200 pages of minutes"), openMs, 1000, ms},
      {QStringLiteral("SelChange, one selection"), selMs, 5, ms},
      {QStringLiteral("saving 200 pages as RTF"), saveMs, 500, ms},
      {QStringLiteral("Replace All, %1 replacements").arg(replacements), replaceMs, 2000, ms, replacements == 20000},
  });
}
