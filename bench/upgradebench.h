#pragma once
// The upgrade at open of a large file, measured from outside: how long it takes, how
// long it holds the file at once, and how long a second program writing to the file
// all the while is kept out.
#include "benchutil.h"
#include "platform/db/connection.h"
#include "platform/db/textindex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace bench {

// The upgrade at open of files made by the version before the search indexes: copies of
// the generated files with the indexes taken away, opened as the program opens them.
// How long the file is held at once: the upgrade's transaction with the first step of
// the fill, and the longest step after it. False when a hold exceeds the busy timeout.
// A second program writes to the file all the while: the longest it is kept out.
inline bool measureUpgrade(const QString& dataFolder, const std::vector<const char*>& files,
                           std::vector<Target>* targets) {
  bool ok = true;
  for (const char* file : files) {
    // The file keeps its name: only the program's own files are upgraded.
    const QString folder = QFileInfo(dataFolder).path() + "/upgrade";
    QDir().mkpath(folder);
    const QString copy = folder + "/" + file;
    QFile::remove(copy);
    if (!QFile::copy(dataFolder + "/" + file, copy)) return false;
    {
      const auto old = db::Connection::open(copy);
      QStringList drops;
      for (
          const QVariantList& r : old->rows(
              "SELECT type, name FROM sqlite_master WHERE (type = 'trigger' AND name LIKE '%\\_TEXT\\_%' ESCAPE '\\') OR "
              "name IN ('PBPROJ_TEXT', 'SBL_TEXT', 'PBPROJ_TEXTFOLDS', 'SBL_TEXTFOLDS', 'TEXTINDEXFILL', 'PBPROJ_PBPROJNAME', 'PBPROJ_PBAPPNAME1', "
              "'PBPROJ_PBAPPTEL') ORDER BY type = 'trigger' DESC"))
        drops << QString("DROP %1 IF EXISTS \"%2\"").arg(r.value(0).toString().toUpper(), r.value(1).toString());
      for (const QString& drop : drops)
        if (!old->execute(drop)) std::printf("%s: %s\n", qPrintable(drop), qPrintable(old->lastError().text));
      if (!old->execute("PRAGMA user_version=4")) std::printf("%s\n", qPrintable(old->lastError().text));
    }
    QElapsedTimer clock;
    std::vector<double> marks;
    db::setTextIndexProgress(
        [&](const QString&, qint64, qint64) { marks.push_back(double(clock.nsecsElapsed()) / 1e6); });
    std::shared_ptr<db::Connection> opened;
    const double refused = longestRefusalWhile(copy, QString(file) == "pbproj.mdb" ? "PBPROJ" : "SBL", [&] {
      clock.start();
      opened = db::Connection::open(copy);
    });
    db::setTextIndexProgress({});
    const double total = double(clock.nsecsElapsed()) / 1e6;
    targets->push_back(
        {QString("upgrade of %1: longest refusal to a writer").arg(file), refused, 1000, "ms", refused >= 0});
    double longest = 0;
    for (size_t i = 1; i < marks.size(); ++i) longest = std::max(longest, marks[i] - marks[i - 1]);
    const double first = marks.empty() ? total : marks.front();
    std::printf(
        "upgrade at open of %s: %.0f ms in all, %zu steps; held at once at most %.0f ms (upgrade with the "
        "first step), %.0f ms (a later step); busy timeout %d ms%s\n",
        file, total, marks.size(), first, longest, db::busyTimeoutMs(),
        opened && !opened->upgradeError() ? "" : " (UPGRADE FAILED)");
    ok = ok && opened && !opened->upgradeError() && std::max(first, longest) < db::busyTimeoutMs();
    QFile::remove(copy);
  }
  return ok;
}

}  // namespace bench
