#include "shell/jetcheck.h"

#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "platform/db/jetconvert.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>

namespace {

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

}  // namespace

bool OfferJetConversion() {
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

  QString question = found + QStringLiteral("\n\nConvert them now? Each file is copied into this program's format; "
                                            "the originals are kept unchanged in %1.")
                                 .arg(QDir::toNativeSeparators(db::jet::originalsFolder(dataFolder)));
  for (const QString& file : files)
    if (!insideDataFolder(file))
      question += QStringLiteral("\n\nThe parcel file %1 lies outside the data folder: it is shared with the program "
                                 "in %2, which still writes Access files. Converting it ends that sharing: that "
                                 "program cannot read the converted file.")
                      .arg(QDir::toNativeSeparators(file),
                           QDir::toNativeSeparators(siblingFolder.isEmpty() ? QFileInfo(file).absolutePath() : siblingFolder));
  if (MsgBox(question, vb::vbYesNo | vb::vbQuestion, QLatin1String(kTitle)) != vb::vbYes) return true;

  QProgressDialog progress(QStringLiteral("Converting ..."), QString(), 0, int(files.size()), QApplication::activeWindow());
  progress.setWindowTitle(QLatin1String(kTitle));
  progress.setWindowModality(Qt::ApplicationModal);
  progress.setMinimumDuration(0);
  progress.setAutoClose(false);
  progress.show();
  const db::jet::FolderResult result =
      db::jet::convertFiles(dataFolder, files, [&](int file, int count, const QString& path, const QString& table) {
        progress.setValue(file - 1);
        progress.setLabelText(QStringLiteral("Converting %1 (%2 of %3)%4")
                                  .arg(QFileInfo(path).fileName())
                                  .arg(file)
                                  .arg(count)
                                  .arg(table.isEmpty() ? QString() : QStringLiteral(": table ") + table));
        QApplication::processEvents();
      });
  progress.setValue(int(files.size()));
  progress.close();

  QStringList lines = db::jet::summaryText(result).split(QLatin1Char('\n'));
  if (lines.size() > kShownSummaryLines) {
    const QString where = result.summaryPath.isEmpty() ? QString() : lines.last();
    lines = lines.mid(0, kShownSummaryLines - 2);
    lines << QStringLiteral("...") << where;
  }
  MsgBox(lines.join(QLatin1Char('\n')), result.allConverted() ? vb::vbInformation : vb::vbExclamation,
         QLatin1String(kTitle));
  return true;
}
