// The updater from its first dialog to the restart of the main program.
#include "updater/updfixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QPushButton>
#include <QTextBrowser>

using namespace updtest;

namespace {

// One expected dialog and the answer to it: window is compared with the dialog's objectName, and
// button is the objectName of a QPushButton inside it, or "<Escape>" for the key. An empty check
// is skipped.
struct Step {
  QString window;
  QString button;
  std::function<void(QWidget*)> check = {};
};

// Answers the modal dialogs in turn: each step clicks one button of the named window.
void clickThrough(std::shared_ptr<std::vector<Step>> steps, size_t at = 0) {
  if (at >= steps->size()) return;
  // The handler holds its own reference to the steps and its own index, so both stay valid until
  // the dialog appears, long after clickThrough has returned.
  testsupport::onNextModal([steps, at](QWidget* w) {
    const Step& step = (*steps)[at];
    EXPECT_EQ(w->objectName(), step.window) << "step " << at;
    if (step.check) step.check(w);
    // Registered before the press below, because the press can lead to the next modal dialog
    // before control comes back here.
    clickThrough(steps, at + 1);
    if (step.button == "<Escape>") QTest::keyClick(w, Qt::Key_Escape);
    else if (auto* b = w->findChild<QPushButton*>(step.button)) b->click();
    else ADD_FAILURE() << "no button " << step.button.toStdString() << " in " << w->objectName().toStdString();
  });
}

// One call of the program starter, kept in call order so that a test can tell a script run from
// the restart.
struct Started {
  QString program;
  QStringList arguments;
  bool wait;
};

// Runs upd::Main() with scripted dialog answers and a starter that records what would be launched.
// The base SetUp comes first because the settings and v.dat are built from prog().
class Flow : public Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    // EP holds the folder and AE the file name; joined they give the path that the locate dialog
    // shows, prog() + "/vexa".
    setSetting("EP", prog());
    setSetting("AE", "vexa");
    writeFile(prog() + "/v.dat", "1.0.0\r\n");
    upd::setProgramStarter([this](const QString& p, const QStringList& a, bool wait) {
      started.push_back({p, a, wait});
      // Only a start that is waited for is really executed, so a delivered script leaves its
      // effects on disk for the test to read. The restart does not wait and is just recorded.
      if (wait) QProcess::execute(p, a);
      return true;
    });
  }
  void TearDown() override {
    // The starter captures this fixture and the pickers may capture a test's locals, so they are
    // replaced by empty functions before those objects go away.
    upd::setProgramStarter({});
    upd::setFolderPicker({});
    upd::setFilePicker({});
    Installation::TearDown();
  }
  void run(std::vector<Step> steps) {
    auto shared = std::make_shared<std::vector<Step>>(std::move(steps));
    // Must precede Main(), which does not return until its modal dialogs have been answered.
    clickThrough(shared);
    EXPECT_EQ(upd::Main(), 0);
    testsupport::processEvents(30);
  }
  std::vector<Started> started;
};

TEST_F(Flow, CancelInLocateSkipsTheUpdateAndOkRestartsByAbsolutePath) {
  run({{"frmAbout", "Command1"},
       {"locate", "Command3",
        [this](QWidget* w) {
          EXPECT_EQ(w->findChild<QLineEdit*>("Text1")->text(), prog() + "/vexa");
          testsupport::screenshot(w, "updater_locate");
        }},
       {"exitf", "Command1"}});
  // Cancelling in locate must leave the server without a single request, yet the restart question
  // still follows.
  EXPECT_TRUE(server.log().empty());
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].program, prog() + "/vexa");
  EXPECT_TRUE(started[0].arguments.isEmpty());
  EXPECT_FALSE(started[0].wait);
}

TEST_F(Flow, CancelInTheIntroGoesStraightToTheRestartQuestion) {
  // Escape is the intro's Cancel; the restart question wants a button.
  run({{"frmAbout", "<Escape>"}, {"exitf", "Command2", [](QWidget* w) {
                                    // The key is sent from the check, so the dialog has to survive
                                    // it for Command2 to be pressed afterwards.
                                    QTest::keyClick(w, Qt::Key_Escape);
                                    EXPECT_TRUE(w->isVisible());
                                  }}});
  EXPECT_TRUE(server.log().empty());
  EXPECT_TRUE(started.empty());
  EXPECT_TRUE(upd::noRestart);
}

TEST_F(Flow, CancelInLocalUpdatesShowsTheIntroAgainThenTheWebUpdateRuns) {
  // Installed and published lists carry the same product version, so the web update ends after the
  // list and its signature, with no component fetched.
  installList({"1.0.0"});
  publish({"1.0.0"});
  run({{"frmAbout", "Command3"},
       {"locate", "Command2"},
       {"localupdate", "Command3"},
       {"frmAbout", "Command1"},
       {"locate", "Command2"},
       {"exitf", "Command2"}});
  EXPECT_EQ(server.requestedPaths(), QStringList({"/pdist/v.dat", "/pdist/v.dat.sig"}));
  EXPECT_EQ(boxes.calls().at(0).title, "No Update Available");
  EXPECT_TRUE(started.empty());  // "Don't Restart Tamro"
}

TEST_F(Flow, AFolderWithoutListIsRefusedAndTheDialogStaysOpen) {
  const QString empty = folders.path("empty");
  QDir().mkpath(empty);
  upd::setFolderPicker([empty](const QString& prompt) {
    EXPECT_EQ(prompt, "Locate the source drive or folder with the updated files.");
    return empty;
  });
  // localupdate is expected twice: the refusal appears as a message box recorded in boxes, not as
  // a step, and the same dialog must then still take Command3.
  run({{"frmAbout", "Command3"},
       {"locate", "Command2"},
       {"localupdate", "Command2", [](QWidget* w) { testsupport::screenshot(w, "updater_localupdate"); }},
       {"localupdate", "Command3"},
       {"frmAbout", "Command2"},
       {"exitf", "Command2"}});
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].text, "The source drive or folder does not seem to contain update files.");
  EXPECT_EQ(boxes.calls()[0].title, "Tamro");
}

TEST_F(Flow, ChangePicksTheMainProgramAndACancelledPickSkipsTheUpdate) {
  const QString picked = folders.path("net/vexa");
  upd::setFilePicker([picked](const QString& title, const QString&) {
    EXPECT_EQ(title, "Find TAMROPB");
    return picked;
  });
  // No Command2 step follows the pick in locate: choosing a file is itself enough to go on to the
  // update.
  run({{"frmAbout", "Command1"}, {"locate", "Command1"}, {"exitf", "Command1"}});
  EXPECT_EQ(upd::mainExePath, picked);
  EXPECT_FALSE(server.log().empty());  // the update ran against the picked program

  started.clear();
  // A null string is what the picker returns for a cancelled choice.
  upd::setFilePicker([](const QString&, const QString&) { return QString(); });
  // The first run has already filled the log, so the second is judged by an unchanged count
  // instead of an empty log.
  const size_t requests = server.log().size();
  run({{"frmAbout", "Command1"}, {"locate", "Command1"}, {"exitf", "Command2"}});
  EXPECT_EQ(server.log().size(), requests);
}

TEST_F(Flow, MissingSettingsPointAtTheMainProgramBesideTheUpdaterAndAreStored) {
  // Blanks the values that SetUp stored, so the path shown in locate has to come from the
  // defaults.
  setSetting("EP", "");
  setSetting("AE", "");
  run({{"frmAbout", "Command1"},
       {"locate", "Command3",
        [this](QWidget* w) { EXPECT_EQ(w->findChild<QLineEdit*>("Text1")->text(), prog() + "/vexa"); }},
       {"exitf", "Command2"}});
  QString ep, ae;
  // Read back from the registry: the defaults are stored although locate was cancelled.
  RegReadString(RegistryHive::LocalMachine, kOwnSettingsKey, "EP", ep);
  RegReadString(RegistryHive::LocalMachine, kOwnSettingsKey, "AE", ae);
  EXPECT_EQ(ep, prog());
  EXPECT_EQ(ae, "vexa");
}

TEST_F(Flow, AnUpdateShowsTheNotesRunsItsScriptOnceAndRestartsTheNewProgram) {
  const QString marker = folders.path("ran");
  // Appends rather than overwrites, so a second run would leave "ran\nran\n" and fail the
  // comparison with "ran\n".
  const QByteArray script = "echo ran >> '" + marker.toUtf8() + "'\n";
  publish({"1.1.0", offer("vexa", "1.1.0", "vexa", "#!/bin/sh\necho new\n"),
           offer("crev.htm", "1.1.0", "crev.htm", "<html><body><h1>What is new</h1></body></html>"),
           offer("runonce.sh", "1.1.0", "runonce.sh", script)});
  run({{"frmAbout", "Command1"},
       {"locate", "Command2"},
       {"browse", "Command1",
        [](QWidget* w) {
          EXPECT_TRUE(w->findChild<QTextBrowser*>("web")->toPlainText().contains("What is new"));
          testsupport::screenshot(w, "updater_browse");
        }},
       {"exitf", "Command1", [](QWidget* w) { testsupport::screenshot(w, "updater_exitf"); }}});
  // The order counts: first the script, handed to /bin/sh and waited for, then the restart of the
  // replaced program.
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[0].program, "/bin/sh");
  EXPECT_EQ(started[0].arguments, QStringList({prog() + "/runonce.sh"}));
  EXPECT_EQ(readFile(marker), "ran\n");
  EXPECT_FALSE(QFile::exists(prog() + "/runonce.sh"));
  EXPECT_EQ(started[1].program, prog() + "/vexa");
  EXPECT_EQ(readFile(prog() + "/vexa"), "#!/bin/sh\necho new\n");

  // A script already lying there, not delivered by this run, is never run.
  started.clear();
  writeFile(prog() + "/runonce.sh", "echo planted >> '" + marker.toUtf8() + "'\n");
  // The published list is already installed by now, so nothing is delivered and no browse step is
  // expected between locate and exitf.
  run({{"frmAbout", "Command1"}, {"locate", "Command2"}, {"exitf", "Command2"}});
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(readFile(marker), "ran\n");
}

TEST_F(Flow, DialogTexts) {
  run({{"frmAbout", "Command2",
        [](QWidget* w) {
          testsupport::screenshot(w, "updater_frmAbout");
          EXPECT_EQ(w->findChild<QLabel*>("Label5")->text(),
                    "If not, you should now initiate Internet Connectivity and once established, click \"Continue\", "
                    "or select" +
                        QString(34, ' ') + "to perform update without using the Internet.");
          EXPECT_EQ(w->findChild<QLabel*>("Label6")->text(), "Local Updates");
        }},
       {"exitf", "Command2", [](QWidget* w) {
          EXPECT_EQ(w->findChild<QLabel*>("Label3")->text(),
                    "The updater will now restart the Tamro Virevoda Varid program.");
          EXPECT_EQ(w->findChild<QPushButton*>("Command2")->text(), "Don't Restart Tamro");
        }}});
}

// The script runs only after the whole update is in place: here the last file cannot
// be put in place, so the update is undone and neither script runs.
TEST_F(Flow, NoScriptRunsAfterAFailedUpdate) {
  const QString marker = folders.path("ran");
  const QByteArray planted = "echo planted >> '" + marker.toUtf8() + "'\n";
  // The planted and the delivered script append to the same marker, so its absence shows that
  // neither ran.
  writeFile(prog() + "/runonce.sh", planted);
  // A file inside makes "sub" a non-empty folder, and c.dll, whose target is "sub", cannot take
  // its place.
  writeFile(prog() + "/sub/keep.txt", "kept");
  publish({"1.1.0", offer("runonce.sh", "1.1.0", "runonce.sh", "echo delivered >> '" + marker.toUtf8() + "'\n"),
           offer("c.dll", "1.1.0", "sub", "c")});
  // Taken with the planted script in place, so the final comparison also demands that this script
  // is back with its old content.
  const auto before = snapshot(prog());
  run({{"frmAbout", "Command1"}, {"locate", "Command2"}, {"exitf", "Command2"}});
  EXPECT_EQ(boxes.calls().back().title, "Error Updating");
  EXPECT_TRUE(started.empty());
  EXPECT_FALSE(QFile::exists(marker));
  EXPECT_EQ(snapshot(prog()), before);
}

}  // namespace
