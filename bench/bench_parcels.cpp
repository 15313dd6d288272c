// The parcel repository over a large parcel table: opening the window until its list
// shows, and Quick Locate searches from "Find" to a filled list.
//   bench_parcels [parcels]        (default 100 000)
#include "benchutil.h"
#include "parcels/mdb.h"
#include "parcels/sblfrm.h"
#include "platform/db/connection.h"
#include "platform/db/schema.h"
#include "common/msgbox.h"
#include "common/mainfrm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const char* const kStreets[] = {"OAK ST", "MAIN ST", "ELM ST", "MAPLE AVE", "PINE RD", "CEDAR LN", "HILL RD",
                                "LAKE RD", "RIVER RD", "CHURCH ST", "MILL RD", "SCHOOL ST", "PARK AVE", "BROADWAY"};
const char* const kNames[] = {"SMITH", "JOHNSON", "O'BRIEN", "WILLIAMS", "BROWN", "JONES", "MILLER", "DAVIS",
                              "GARCIA", "WILSON", "MOORE", "TAYLOR", "ANDERSON", "THOMAS", "JACKSON", "WHITE"};

bool fill(const QString& path, int count) {
  auto conn = db::Connection::open(path);
  if (!conn) return false;
  QRandomGenerator rng(20081112);
  db::Transaction t(*conn);
  QSqlQuery insert(conn->database());
  insert.prepare("INSERT INTO SBL (SBLF, ASSOC, LOCN1, PERMIT, HISTORICAL, NOTES, OTHER, FAILED, VIOL) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  for (int i = 0; i < count; ++i) {
    const int section = 1 + i / 5000, block = 1 + (i / 100) % 50, lot = 1 + i % 100;
    const int flag = rng.bounded(20);
    const QString permit = QStringLiteral("%1-%2").arg(1 + rng.bounded(30)).arg(1 + rng.bounded(400));
    const QVariantList values{QStringLiteral("%1-0-0-%2-%3-0-0-0").arg(section).arg(block).arg(lot),
                              QString::fromLatin1(kNames[rng.bounded(int(std::size(kNames)))]) + QStringLiteral(" PAT"),
                              QString::number(1 + rng.bounded(999)) + u' ' +
                                  QString::fromLatin1(kStreets[rng.bounded(int(std::size(kStreets)))]),
                              permit,
                              QStringLiteral("*") + permit,
                              flag < 3 ? QVariant(QStringLiteral("inspection notes %1").arg(i)) : QVariant(),
                              int(flag == 1),
                              flag == 2 ? 1 : flag == 3 ? 2 : 0,
                              int(flag == 4)};
    for (const QVariant& v : values) insert.addBindValue(v);
    if (!insert.exec()) return false;
  }
  return t.commit();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
  setMsgBoxHook([](const MsgBoxCall& call) {
    std::fprintf(stderr, "message: %s\n", qPrintable(call.text));
    return int(vb::vbOK);
  });

  QTemporaryDir dir;
  const QString path = QDir(dir.path()).filePath("sbl.mdb");
  {
    db::Error error;
    auto conn = db::Connection::open(path, &error, db::Connection::Mode::CreateIfMissing);
    QString message;
    QSqlDatabase database = conn ? conn->database() : QSqlDatabase();
    if (!conn || !db::createTable(database, *db::findTable("SBL"), &message)) {
      std::fprintf(stderr, "cannot create %s: %s\n", qPrintable(path), qPrintable(message + error.text));
      return 1;
    }
  }
  QElapsedTimer build;
  build.start();
  if (!fill(path, count)) {
    std::fprintf(stderr, "cannot fill the parcel table\n");
    return 1;
  }
  std::printf("parcels: %d (table built in %.0f ms)\n", count, double(build.elapsed()));
  parcelDbPath = path;
  isAdmin = true;

  // Opening: from nothing to the window painted with its list.
  const double open = bench::medianMs([] { sblfrm::unload(); },
                               [] {
                                 sblfrm* w = sblfrm::instance();
                                 w->show();
                                 QApplication::processEvents();
                                 (void)w->grab();  // the list really drawn
                               });
  sblfrm* w = sblfrm::instance();
  w->show();
  QApplication::processEvents();
  std::printf("repository opens and shows its list: %.1f ms (median of 7; %d rows listed)\n", open,
              w->model->rowCount());

  const double reset = bench::medianMs([] {}, [w] { w->resetdb(); });
  std::printf("Reset (whole table again):          %.1f ms\n", reset);

  struct Search {
    const char* what;
    QStringList key;
    const char *owner, *permit, *location, *notes;
  } searches[] = {
      {"key 17-0-0-25 (sections and blocks)", {"17", "25", "", "", ""}, "", "", "", ""},
      {"key section 3 only", {"3", "", "", "", ""}, "", "", "", ""},
      {"owner O'BRIEN", {}, "o'brien", "", "", ""},
      {"location \"12 OAK\"", {}, "", "", "12 oak", ""},
      {"permit 7-21", {}, "", "7-21", "", ""},
      {"notes \"notes 9999\" and owner SMITH", {}, "smith", "", "", "notes 9999"},
      {"nothing matches", {}, "nobody at all", "", "", ""},
  };
  for (const auto& s : searches) {
    int rows = 0;
    const double ms = bench::medianMs([w] { w->iLook_Click(); },
                               [&] {
                                 for (int i = 0; i < s.key.size(); ++i)
                                   w->findChild<QLineEdit*>(QString("Text1(%1)").arg(i + 2))->setText(s.key[i]);
                                 w->Text2->setText(s.owner);
                                 w->Text4->setText(s.permit);
                                 w->Text5->setText(s.location);
                                 w->Text3->setPlainText(s.notes);
                                 w->ILocate_Click();
                                 QApplication::processEvents();
                                 rows = w->model->rowCount();
                               });
    std::printf("Quick Locate %-40s %7.1f ms  (%d rows)\n", s.what, ms, rows);
  }
  sblfrm::unload();
  return 0;
}
