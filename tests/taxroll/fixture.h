/*
 * Drives the import through its windows: the rps dialog takes the target and the file,
 * startImport() runs the analysis, and proceedAndImport() on the resulting rpsimport window writes
 * the table. These windows outlive the call that made them, so TearDown() unloads them and flushes
 * their deletion while the temporary folders still exist. rows() and count() read the databases
 * through connections of their own.
 */
#pragma once
// What the tax-roll tests share: temporary folders with blank databases, scripted
// message boxes, rolls written by the generator, and a look into the tables.

#include "parcels/mdb.h"
#include "parcels/oldSBL.h"
#include "parcels/rps.h"
#include "parcels/rpsimport.h"
#include "parcels/viewRPS.h"
#include "platform/db/connection.h"
#include "rollgen.h"
#include "dialogs/TaskFrm.h"
#include "common/mainfrm.h"
#include "support/support.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

class TaxRollTest : public ::testing::Test {
 protected:
  testsupport::TempFolders folders;
  testsupport::MsgBoxScript boxes;

  void SetUp() override {
    parcelDbPath = QDir(folders.data()).filePath("sbl.mdb");
    sblVersion = 18;
    isAdmin = true;
  }
  void TearDown() override {
    rpsimport::unload();
    rps::unload();
    viewRPS::unload();
    oldSBL::unload();
    mdb::unload();
    TaskFrm::unload();
    flush();
  }
  // Objects given to deleteLater() wait for an event loop, which a test body does not run; this
  // deletes them now.
  static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  QString data(const QString& name) const { return QDir(folders.data()).filePath(name); }
  QString roll(const rollgen::Options& o, const QString& name = "roll.txt", rollgen::Written* w = nullptr) {
    const QString path = folders.path(name);
    EXPECT_TRUE(rollgen::writeRoll(path, o, w));
    return path;
  }
  // The import dialog's second half: the file is picked, the analyse pass runs.
  rpsimport* analyse(const QString& file, const QString& target = QString()) {
    rps* dialog = rps::instance();
    // Set even when empty, so that a target from an earlier analysis in the same test does not
    // linger.
    dialog->box(14)->setText(target);
    dialog->startImport(file);
    flush();
    return rpsimport::existing();
  }
  // Analyse, then "Proceed and Import ".
  rpsimport* import(const QString& file, const QString& target = QString()) {
    rpsimport* w = analyse(file, target);
    // Needs a file whose analysis leaves a window behind.
    w->proceedAndImport();
    flush();
    return w;
  }
  std::vector<QVariantList> rows(const QString& file, const QString& sql, const QVariantList& params = {}) {
    auto conn = db::Connection::open(data(file));
    EXPECT_TRUE(conn);
    bool ok = false;
    auto r = conn ? conn->rows(sql, params, &ok) : std::vector<QVariantList>{};
    EXPECT_TRUE(ok) << sql.toStdString();
    return r;
  }
  int count(const QString& file, const QString& table) {
    auto r = rows(file, "SELECT COUNT(*) FROM " + table);
    // -1 keeps a failed query apart from an empty table, which gives 0.
    return r.empty() ? -1 : r[0][0].toInt();
  }
};
