#pragma once
// The shipped label sheets in the test's program folder, and an answer to the label
// dialog, for the tests that print mailing labels. Header only: it needs the documents
// layer, which only those tests link.

#include "common/mainfrm.h"
#include "documents/LabelFrm.h"
#include "support/support.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>

namespace testsupport {

// Copies programfolder/labels of the source tree into programFolder/labels.
inline void installShippedLabels() {
  QDir().mkpath(programFolder + "/labels");
  const QString shipped = sourceFolder() + "/programfolder/labels";
  for (const QString& f : QDir(shipped).entryList(QDir::Files))
    QFile::copy(shipped + "/" + f, programFolder + "/labels/" + f);
}

// Answers the next label dialog on its first sheet with the given column and row.
inline void answerLabelDialog(const QString& column, const QString& row) {
  onNextModalOf("LabelFrm", [column, row](QWidget* d) {
    auto* f = static_cast<LabelFrm*>(d);
    f->List1->setCurrentRow(0);
    f->Text1->setText(column);
    f->Text2->setText(row);
    QMetaObject::invokeMethod(f->Command3, "click", Qt::QueuedConnection);
  });
}

}  // namespace testsupport
