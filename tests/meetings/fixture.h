/*
 * Gives each test its own data folder, points the program's globals at it, registers the board
 * windows and stores one PBPROJ row for the case window to show. A test usually writes rows with
 * insert, opens a window with open, works it through click and fillNew, then reads the stored
 * columns back with row. The helpers that touch tables go through file(), so they see what reached
 * the database and not what the window displays. TearDown removes the windows before it unloads
 * the case window and the parcel database.
 */
#pragma once
// The meetings, board actions and board issues windows over a temporary data folder,
// opened from a case window that shows one case.

#include "cases/FormRegistry.h"
#include "cases/RecordList.h"
#include "cases/ZPermits.h"
#include "common/mainfrm.h"
#include "controls/TulnXPButton.h"
#include "documents/NotepadFrm.h"
#include "meetings/actionfrm.h"
#include "meetings/issuesfrm.h"
#include "meetings/meetingsfrm.h"
#include "meetings/meetingwindows.h"
#include "meetings/scanmin.h"
#include "parcels/mdb.h"
#include "platform/db/connection.h"
#include "support/support.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimeEdit>
#include <QTest>
#include <QTreeView>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <ostream>

// gtest finds this by the argument's type, so it must stand in QString's own global namespace and
// not in mtgtest.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace mtgtest {

// Rows belong to the case through their MRECNO, APRECNO or ISRECNO column, and the names of
// minutes documents contain this number too, as in 0407-12~1.rtf.
inline const char* kCase = "07-12";

class Board : public ::testing::Test {
 protected:
  void SetUp() override {
    parcelDbPath = folders.data() + "/sbl.mdb";
    currentUser = "clerk";
    isAdmin = true;
    RegisterMeetingWindows();
    cases = db::Connection::open(folders.data() + "/pbproj.mdb");
    ASSERT_TRUE(cases);
    addCase(kCase, "Riverside Plaza");
  }
  void TearDown() override {
    // Deleting a null pointer does nothing, so a window the test never opened, or already deleted,
    // needs no check.
    for (auto* w : {static_cast<QWidget*>(meetingsfrm::existing()), static_cast<QWidget*>(actionfrm::existing()),
                    static_cast<QWidget*>(issuesfrm::existing()), static_cast<QWidget*>(scanmin::existing()),
                    static_cast<QWidget*>(NotepadFrm::existing())})
      delete w;
    if (ZPermits::exists()) ZPermits::unload();
    mdb::unload();
  }

  void addCase(const QString& number, const QString& project) {
    ASSERT_TRUE(cases->execute("INSERT INTO PBPROJ (PBCASE, PBPROJNAME) VALUES (?, ?)", {number, project}));
  }
  // The case window showing the first case, then the window of `code` opened by its button.
  ZPermits* caseWindow() {
    ZPermits* z = ZPermits::instance();
    z->show();
    z->Form_Activate();
    return z;
  }
  template <class W>
  W* open() {
    // The case window must be up first, because the board window takes its case number and project
    // name from it.
    caseWindow();
    W* w = W::instance();
    w->show();
    w->Form_Activate();
    return w;
  }
  std::shared_ptr<db::Connection> file(const char* name) {
    auto c = db::Connection::open(folders.data() + "/" + name);
    EXPECT_TRUE(c) << name;
    return c;
  }
  // Inserts a row; returns its counter.
  qint64 insert(const char* dbFile, const char* table, QVariantMap fields) {
    // The insert and last_insert_rowid() must share this one connection, since SQLite keeps that
    // counter per connection.
    auto c = file(dbFile);
    QStringList marks;
    for (int i = 0; i < fields.size(); ++i) marks << "?";
    EXPECT_TRUE(
        c->execute(QString("INSERT INTO %1 (%2) VALUES (%3)").arg(table, fields.keys().join(","), marks.join(",")),
                   fields.values()))
        << c->lastError().text.toStdString();
    return c->scalar("SELECT last_insert_rowid()").toLongLong();
  }
  QVariantMap row(const char* dbFile, const char* table, const char* key, qint64 id) {
    auto c = file(dbFile);
    QSqlQuery q(c->database());
    q.prepare(QString("SELECT * FROM %1 WHERE %2 = ?").arg(table, key));
    q.addBindValue(id);
    // With no matching row the map stays empty, and each column then reads as null and as "".
    QVariantMap out;
    if (q.exec() && q.next())
      for (int i = 0; i < q.record().count(); ++i) out[q.record().fieldName(i)] = q.value(i);
    return out;
  }
  qint64 lastKey(const char* dbFile, const char* table) {
    return file(dbFile)->scalar(QString("SELECT MAX(rowid) FROM %1").arg(table)).toLongLong();
  }
  // Emits the signal directly, so no mouse event is involved and a disabled button would respond
  // as well.
  static void click(TulnXPButton* b) { emit b->Click(); }
  static void fillNew(BoardForm* w, const QString& name, QDate date, QTime time = QTime(9, 0)) {
    click(w->INew);
    w->Text2->setText(name);
    w->DTPicker3->setDate(date);
    w->DTPicker1->setTime(time);
  }
  static QStringList listLine(BoardForm* w, int line) {
    QStringList out;
    for (int c = 0; c < w->listModel->columnCount(); ++c) out << w->listModel->index(line, c).data().toString();
    return out;
  }

  // Members are destroyed in reverse order, so cases lets go of its connection before folders
  // goes.
  testsupport::TempFolders folders;
  testsupport::MsgBoxScript boxes;
  std::shared_ptr<db::Connection> cases;
};

}  // namespace mtgtest
