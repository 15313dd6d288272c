/*
 * Scans one page into a temporary bitmap, files it in a record's library, and offers the list in
 * which the scanner is chosen. scanIntoLibrary lets acquirePage do the scan on a worker thread
 * behind the wait window, then passes the file to storeInLibrary and deletes it. The picker and
 * the scan meet only in the device selection kept by the scan namespace.
 */
#include "documents/LibraryScan.h"

#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "common/services.h"
#include "controls/TulnXPButton.h"
#include "dialogs/TaskFrm.h"
#include "platform/scan/scanner.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QThread>
#include <atomic>

namespace library {

bool scanIntoLibrary(const Record& record) {
  // The key is tested before the scanner starts, so a refused key costs the user no scan.
  if (const QString refusal = keyRefusal(record.key); !refusal.isEmpty()) {
    showLibraryError({refusal});
    return false;
  }
  const QString file = TempFolderPath() + QStringLiteral("scan.bmp");
  QString error;
  const int result = acquirePage(file, &error);
  if (result != 0) {
    MsgBox(error + QStringLiteral("\nNothing was added to the library."), vb::vbExclamation, QStringLiteral(" Scan"));
    return false;
  }
  const bool stored = storeInLibrary(record, file, QStringLiteral("bmp"));
  // The library holds its own copy, so the temporary page goes whether or not storing worked.
  QFile::remove(file);
  return stored;
}

int acquirePage(const QString& file, QString* error) {
  int result = -1;
  QString why;
  TaskFrm* wait = TaskFrm::instance();
  wait->Label1->setText(QStringLiteral("Scanning..."));
  wait->setWindowModality(Qt::ApplicationModal);
  wait->show();
  // The scanner may take a minute; the windows keep painting meanwhile.
  QEventLoop loop;
  // The lambda writes result and why by reference; they are read only after wait() has returned,
  // and must outlive the thread.
  QThread* worker = QThread::create([&] { result = scan::acquireToFile(file, &why); });
  QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
  worker->start();
  if (!worker->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker->wait();
  delete worker;
  TaskFrm::unload();
  if (error) *error = why;
  return result;
}

}  // namespace library

ScanSource::ScanSource(QWidget* owner) : AnswerDialog(owner) {
  setObjectName(QStringLiteral("ScanSource"));
  setWindowTitle(QStringLiteral(" Select Source"));
  setFont(dialogkit::formFont());
  dialogkit::label(this, "Label1", QStringLiteral("Sources:"), 120, 120, 4800, 255);
  List1 = new QListWidget(this);
  List1->setObjectName(QStringLiteral("List1"));
  dialogkit::place(List1, 120, 420, 4800, 1800);
  QString why;
  const QString current = scan::selectedDevice();
  for (const scan::Device& d : scan::devices(&why)) {
    auto* item = new QListWidgetItem(d.label(), List1);
    item->setData(Qt::UserRole, d.name);
    // The first row is selected as a fallback and gives way if a later row is the current scanner.
    if (d.name == current || List1->count() == 1) List1->setCurrentItem(item);
  }
  // This row carries a message and no device name under Qt::UserRole, which is how Command1_Click
  // knows to ignore it.
  if (List1->count() == 0)
    new QListWidgetItem(why.isEmpty() ? QStringLiteral("No scanner is attached to this computer.") : why, List1);
  auto* ok = dialogkit::button(this, "Command1", QStringLiteral("Select"), 2340, 2340, 1215, 375);
  auto* cancel = dialogkit::button(this, "Command2", QStringLiteral("Cancel"), 3705, 2340, 1215, 375);
  dialogkit::fixClientSize(this, 5040, 2835);
  connect(ok, &QAbstractButton::clicked, this, &ScanSource::Command1_Click);
  connect(List1, &QListWidget::itemDoubleClicked, this, &ScanSource::Command1_Click);
  connect(cancel, &QAbstractButton::clicked, this, [this] { answer(true); });
}

void ScanSource::Command1_Click() {
  const QListWidgetItem* item = List1->currentItem();
  if (!item || item->data(Qt::UserRole).toString().isEmpty()) return;
  scan::setSelectedDevice(item->data(Qt::UserRole).toString());
  answer(false);
}

void SelectImageSource(QWidget* owner) {
  ScanSource picker(owner);
  picker.exec();
}
