#include "shell/jetcheck.h"

#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "platform/db/jetconvert.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <atomic>
#include <memory>

namespace {

QString g_readersFolder;

constexpr const char* kTitle = " Convert Access Files";
// A summary longer than this is shown cut; the file holds all of it.
constexpr int kShownSummaryLines = 40;

QString listOf(const QStringList& files) {
  QStringList lines;
  for (const QString& f : files) lines << QStringLiteral("  ") + QDir::toNativeSeparators(f);
  return lines.join(QLatin1Char('\n'));
}

bool insideDataFolder(const QString& file) {
  const QString folder = QFileInfo(dataFolder).canonicalFilePath();
  return !folder.isEmpty() && QFileInfo(QFileInfo(file).absolutePath()).canonicalFilePath() == folder;
}

// The summary as the window shows it. Where it is too long, the lines of what was not
// copied go first, then everything but one line per file, so that what became of every
// file stays on screen; the file holds all of it.
QString shownSummary(const QString& summary, bool written) {
  QStringList lines = summary.split(QLatin1Char('\n'));
  if (lines.size() <= kShownSummaryLines) return summary;
  const QString detail = QStringLiteral("    ");
  QStringList kept;
  int dropped = 0;
  const auto noteDropped = [&] {
    if (dropped) kept << detail + QStringLiteral("(%1 more in the summary file)").arg(dropped);
    dropped = 0;
  };
  for (const QString& line : lines) {
    if (written && line.startsWith(detail)) {
      ++dropped;
      continue;
    }
    noteDropped();
    kept << line;
  }
  noteDropped();
  if (kept.size() > kShownSummaryLines) {
    const int firstBlank = int(lines.indexOf(QString()));
    kept = lines.mid(0, firstBlank < 0 ? 1 : firstBlank);
    kept << QString();
    for (const QString& line : lines.mid(kept.size()))
      if (!line.isEmpty() && !line.startsWith(QLatin1Char(' ')) && !(written && line == lines.last())) kept << line;
    if (written) kept << QString() << lines.last();
  }
  if (kept.size() > kShownSummaryLines) {
    const QString where = written ? kept.last() : QString();
    kept = kept.mid(0, kShownSummaryLines - 2);
    kept << QStringLiteral("...") << where;
  }
  return kept.join(QLatin1Char('\n'));
}

// Converts on a thread of its own, so that the window keeps being drawn and its Cancel
// answers while a reader works on a large or damaged file.
db::jet::FolderResult convertWithProgress(const QStringList& files) {
  QProgressDialog progress(QStringLiteral("Converting ..."), QStringLiteral("Cancel"), 0, int(files.size()),
                           QApplication::activeWindow());
  progress.setWindowTitle(QLatin1String(kTitle));
  progress.setWindowModality(Qt::ApplicationModal);
  progress.setMinimumDuration(0);
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  progress.setMinimumWidth(480);
  // Cancel stops the reader; the window stays until the thread has let go of the files.
  QObject::disconnect(&progress, &QProgressDialog::canceled, &progress, &QProgressDialog::cancel);
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  auto over = std::make_shared<bool>(false);
  QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&progress, cancelled] {
    *cancelled = true;
    progress.setCancelButtonText(QString());
    progress.setLabelText(QStringLiteral("Cancelling: the file being converted is left as it was ..."));
  });
  QPointer<QProgressDialog> shown(&progress);
  // Called on the conversion's thread: the window is changed on its own.
  const auto post = [shown, over, cancelled](std::function<void(QProgressDialog&)> change) {
    QMetaObject::invokeMethod(
        qApp,
        [shown, over, cancelled, change] {
          if (!*over && shown && !*cancelled) change(*shown);
        },
        Qt::QueuedConnection);
  };
  db::jet::Watch watch;
  watch.progress = [post](int file, int count, const QString& path, const QString& table) {
    post([=](QProgressDialog& p) {
      p.setValue(file - 1);
      p.setLabelText(QStringLiteral("Converting %1 (%2 of %3)%4")
                         .arg(QFileInfo(path).fileName())
                         .arg(file)
                         .arg(count)
                         .arg(table.isEmpty() ? QString() : QStringLiteral(": table ") + table));
    });
  };
  watch.waiting = [post](const QString& holder) {
    post([=](QProgressDialog& p) {
      p.setLabelText(QStringLiteral("Waiting: %1 is converting the Access files of this data folder.\n"
                                    "The conversion here goes on when it is done.")
                         .arg(holder));
    });
  };
  watch.cancelled = [cancelled] { return cancelled->load(); };

  progress.show();
  db::jet::FolderResult result;
  const QString folder = dataFolder;
  const QString readers = g_readersFolder.isEmpty() ? QLatin1String(db::jet::kToolsFolder) : g_readersFolder;
  std::unique_ptr<QThread> worker(QThread::create(
      [&result, folder, files, watch, readers] { result = db::jet::convertFiles(folder, files, watch, readers); }));
  QEventLoop loop;
  QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
  worker->start();
  loop.exec();
  worker->wait();
  *over = true;
  progress.setValue(int(files.size()));
  progress.close();
  return result;
}

}  // namespace

void setJetReadersFolder(const QString& folder) { g_readersFolder = folder; }

bool OfferJetConversion() {
  // Whoever starts the program finishes a conversion that was stopped half-way: until
  // then a data file is missing.
  if (const QStringList finished = db::jet::finishUnfinished(dataFolder); !finished.isEmpty())
    MsgBox(finished.join(QLatin1Char('\n')), vb::vbExclamation, QLatin1String(kTitle));
  const QStringList files = db::jet::findJetFiles(dataFolder, parcelDbPath);
  if (files.isEmpty()) return false;
  const QString found =
      QStringLiteral("These data files are still Access databases of the earlier program:\n") + listOf(files);
  // The role as the login gave it: the dashboard applies it (isAdmin) only later.
  if (userRole != QLatin1String("ADMIN")) {
    MsgBox(found + QStringLiteral("\nThe administrator must open the program once to convert them. "
                                  "Until then the windows that need them will not open."),
           vb::vbExclamation, QStringLiteral(" Data Folder"));
    return true;
  }

  QString question = found + QStringLiteral(
                                 "\n\nConvert them now? Each file is copied into this program's format; "
                                 "the originals are kept unchanged in %1.")
                                 .arg(QDir::toNativeSeparators(db::jet::originalsFolder(dataFolder)));
  for (const QString& file : files)
    if (!insideDataFolder(file))
      question +=
          QStringLiteral(
              "\n\nThe parcel file %1 lies outside the data folder: it is shared with the program "
              "in %2, which still writes Access files. Converting it ends that sharing: that "
              "program cannot read the converted file.")
              .arg(QDir::toNativeSeparators(file),
                   QDir::toNativeSeparators(siblingFolder.isEmpty() ? QFileInfo(file).absolutePath() : siblingFolder));
  if (MsgBox(question, vb::vbYesNo | vb::vbQuestion, QLatin1String(kTitle)) != vb::vbYes) return true;

  const db::jet::FolderResult result = convertWithProgress(files);

  MsgBox(shownSummary(db::jet::summaryText(result), !result.summaryPath.isEmpty()),
         result.allConverted() ? vb::vbInformation : vb::vbExclamation, QLatin1String(kTitle));
  return true;
}
