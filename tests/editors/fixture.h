#pragma once
// What the editor tests share: temporary folders, scripted message boxes, the PDF
// printer, and a notepad opened as the program opens it.

#include "common/mainfrm.h"
#include "documents/NotepadFrm.h"
#include "documents/RichTextBox.h"
#include "support/pdfprinter.h"
#include "support/support.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace edtest {
struct Editors : ::testing::Test {
  testsupport::TempFolders folders{true};
  testsupport::MsgBoxScript boxes;
  testsupport::PdfPrinter printer{folders.path("out")};

  void SetUp() override {
    typingFontName = QStringLiteral("Times New Roman");
    typingFontSize = 12;
  }
  void TearDown() override { NotepadFrm::unload(); }

  NotepadFrm* openPad() {
    NotepadFrm* pad = NotepadFrm::instance();
    pad->show();
    pad->activateWindow();
    [[maybe_unused]] bool active = QTest::qWaitForWindowActive(pad, 2000);
    pad->RichTextBox1->setFocus();
    testsupport::processEvents();
    return pad;
  }
  static void type(NotepadFrm* pad, const QString& text) {
    pad->RichTextBox1->setFocus();
    QTest::keyClicks(pad->RichTextBox1, text);
  }
  // Answers the next file dialog with `path`, or cancels it when `path` is empty.
  static void pickFile(const QString& path) {
    testsupport::onNextModalOf("QFileDialog", [path](QWidget* w) {
      auto* picker = qobject_cast<QFileDialog*>(w);
      if (path.isEmpty()) {
        QMetaObject::invokeMethod(picker, "reject", Qt::QueuedConnection);
        return;
      }
      // Typed into the name box: selectFile leaves the box alone once it has the focus.
      if (auto* name = picker->findChild<QLineEdit*>("fileNameEdit")) name->setText(path);
      else picker->selectFile(path);
      QMetaObject::invokeMethod(picker, "accept", Qt::QueuedConnection);
    });
  }
  QString file(const QString& name, const QByteArray& bytes) {
    const QString path = folders.path(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    return path;
  }
};
}  // namespace edtest
