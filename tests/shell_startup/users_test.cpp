// The users file, its scrambled fields and password hashes, the login check and the
// login dialog.
#include "fixture.h"

#include "controls/TulnXPButton.h"
#include "shell/PswFrm.h"
#include "dialogs/dialogkit.h"
#include "common/registry.h"
#include "common/mainfrm.h"
#include "shell/pswhelp.h"
#include "shell/users.h"

#include <QApplication>
#include <QTest>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <vector>

using startuptest::Installation;
using testsupport::MsgBoxScript;
using testsupport::TempFolders;

// ScrambleField has no separate reverse: applying it twice gives back the plain text, so the same
// call both writes and reads a field. Output confined to codes 128 to 255 can't contain a comma,
// quote or line break, which lets a users file row be cut with a plain split(',').
TEST(Users, ScrambledFieldsComeBackAndHoldNoSeparators) {
  // The empty sample skips the character loop and checks the round trip alone. The comma and quote
  // would break a row if they came through unchanged, and the 128-character sample matches the
  // longest password hash that the next test accepts.
  const QString samples[] = {
      "", "ADMIN", "qorvu", " a,b\"c ", "PBKDF2-SHA256$310000$" + QString(100, 'x'), QString(128, '~')};
  for (const QString& s : samples) {
    const QString scrambled = ScrambleField(s);
    EXPECT_EQ(ScrambleField(scrambled), s);
    for (QChar c : scrambled) {
      EXPECT_GT(c.unicode(), 127);
      EXPECT_LE(c.unicode(), 255);
    }
  }
}

TEST(Users, PasswordHashFormat) {
  // The fixture's low count of 1000 keeps the test quick; the count is stored inside the hash, so
  // PasswordMatches needs no setting to check it.
  const QString hash = HashPassword("Secret", startuptest::kFixtureIterations);
  EXPECT_TRUE(hash.startsWith("PBKDF2-SHA256$1000$"));
  // The four parts are the scheme, the iteration count, the salt and the derived key, so neither
  // salt nor key may contain a '$'.
  EXPECT_EQ(hash.split('$').size(), 4);
  EXPECT_TRUE(IsPasswordHash(hash));
  EXPECT_TRUE(IsStorableField(hash));
  EXPECT_LE(hash.size(), 128);
  EXPECT_NE(hash, HashPassword("Secret", startuptest::kFixtureIterations));  // a fresh salt each time
  EXPECT_TRUE(PasswordMatches(hash, "SECRET"));
  EXPECT_TRUE(PasswordMatches(hash, "secret"));
  EXPECT_FALSE(PasswordMatches(hash, "secret "));
  EXPECT_FALSE(PasswordMatches(hash, ""));
  // The default strength for new passwords.
  EXPECT_TRUE(HashPassword("x").startsWith(QString("PBKDF2-SHA256$%1$").arg(kPasswordIterations)));
  // A damaged hash matches nothing, not even its own text.
  QString damaged = hash;
  // Cutting three characters leaves four parts but a key that is too short. Offering the damaged
  // text as its own password proves that it isn't taken for an old plain-text entry, which would
  // match by simple comparison.
  damaged.chop(3);
  EXPECT_FALSE(PasswordMatches(damaged, damaged));
  // A hash stored by an earlier version (standard PBKDF2-HMAC-SHA256) still matches.
  const QString earlier = "PBKDF2-SHA256$1000$MDEyMzQ1Njc4OWFiY2RlZg$wDKLJCLIGZEGEiQjS+kU85xDbindO3Vwb9+igz90txo";
  // A fixed stored value catches changes that a fresh hash can't: a different way of folding case
  // or of encoding salt and key would still agree with itself, but would shut out accounts already
  // on disk.
  EXPECT_TRUE(PasswordMatches(earlier, "secret"));
  EXPECT_FALSE(PasswordMatches(earlier, "secrets"));
  // An old stored password: compared as text, without case.
  EXPECT_TRUE(PasswordMatches("Secret", "sECRET"));
}

TEST(Users, LoginRules) {
  Installation inst;
  inst.writeUsers({{"Admin", "Pass1", "ADMIN"},
                   {" Lead", "lead", "USER"},
                   {"twin", "first", "MEMBER"},
                   {"TWIN", "second", "SUPERVISOR"}});
  ASSERT_TRUE(LoadUsersFile());
  ASSERT_EQ(userCount, 4);
  struct Case {
    const char* name;
    const char* password;
    bool ok;
    const char* role;
    // Row in userTable, counted from 1; 0 stands for no account logged in.
    int index;
  };
  const Case cases[] = {
      {"admin", "pass1", true, "ADMIN", 1}, {"ADMIN", "PASS1", true, "ADMIN", 1},
      {"Admin", "wrong", false, "", 0},     {"Admin ", "Pass1", false, "", 0},   // blanks count
      {"Lead", "lead", false, "", 0},       {" lead", "LEAD", true, "USER", 2},  // the stored blank
      {"Twin", "first", true, "MEMBER", 3}, {"twin", "second", false, "", 0},    // only the first twin
      {"nobody", "x", false, "", 0},
  };
  for (const Case& c : cases) {
    // LoginCheck reports through globals, so they are cleared for each row; otherwise the result
    // of the row before could pass for this one.
    loginOk = false;
    userRole.clear();
    userIndex = 0;
    LoginCheck(c.name, c.password);
    EXPECT_EQ(loginOk, c.ok) << c.name << "/" << c.password;
    EXPECT_EQ(userRole, c.role) << c.name;
    EXPECT_EQ(userIndex, c.index) << c.name;
  }
  // No match at all leaves loginOk as it was.
  loginOk = true;
  LoginCheck("nobody", "x");
  EXPECT_TRUE(loginOk);
}

// Each try of the login dialog stands on its own: a good login before it lets no later
// wrong password through.
TEST(Users, AWrongPasswordAfterAGoodLoginIsRefused) {
  Installation inst;
  inst.writeUsers({{"Admin", "Pass1", "ADMIN"}, {"clerk", "desk", "USER"}});
  ASSERT_TRUE(LoadUsersFile());
  struct Try {
    const char* name;
    const char* password;
    bool ok;
  };
  const std::vector<std::vector<Try>> sequences = {
      {{"admin", "pass1", true}, {"admin", "wrong", false}},
      {{"clerk", "desk", true}, {"admin", "desk", false}},
      {{"admin", "pass1", true}, {"clerk", "pass1", false}, {"clerk", "desk", true}},
  };
  for (const auto& tries : sequences) {
    // Reset once per sequence and deliberately not between tries, so a wrong password has to clear
    // the true left by the good login. In the third sequence loginOk goes true, false, true:
    // "pass1" belongs to another account and doesn't open clerk's.
    loginOk = false;
    for (const Try& t : tries) {
      LoginCheck(t.name, t.password);
      EXPECT_EQ(loginOk, t.ok) << t.name << "/" << t.password;
    }
  }
}

// What a damaged file may hold must not freeze the login or hand out rights.
TEST(Users, DamagedAccountsCostNothingAndMatchNothing) {
  Installation inst;
  const QByteArray giant(10 * 1000 * 1000, 'x');
  // Well formed apart from its count, which is one above twice the default: the key has 43
  // characters, as in a valid hash. The login has to turn it down on the count instead of spending
  // the time to compute it.
  const QString slowHash =
      QString("PBKDF2-SHA256$%1$c2FsdHNhbHRzYWx0c2FsdA$").arg(2 * kPasswordIterations + 1) + QString(43, 'A');
  // Scrambled characters stay at or below 255, so Latin-1 stores each as one byte without loss.
  auto field = [](const QString& plain) { return ScrambleField(plain).toLatin1(); };
  QFile file(inst.usersFile());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("2\r\n" + giant + ',' + field("pw") + ',' + field("ADMIN") + "\r\n" + field("SLOW") + ',' +
             field(slowHash) + ',' + field("ADMIN") + "\r\n");
  file.close();
  // The giant name is written to the file unscrambled, so scrambling it here gives the name the
  // program sees after loading. Its first 128 characters must not count as a match for the whole.
  const QString giantName = ScrambleField(QString::fromLatin1(giant));
  ASSERT_TRUE(LoadUsersFile());
  // Started after the load, so the one-second limit covers just the two login checks.
  QElapsedTimer timer;
  timer.start();
  loginOk = false;
  LoginCheck(giantName.left(128), "pw");  // the most a user can type
  EXPECT_FALSE(loginOk);
  LoginCheck("SLOW", "anything");
  EXPECT_FALSE(loginOk);
  EXPECT_LT(timer.elapsed(), 1000);
}

TEST(Users, BothCountFormsLoad) {
  // The bare number is what a newly created file holds, the padded one what WriteUsersFile writes;
  // both must load.
  for (const char* count : {"1", " 1 ", "\t1"}) {
    Installation inst;
    inst.writeUsers({{"A", "b", "ADMIN"}}, count);
    ASSERT_TRUE(LoadUsersFile()) << count;
    EXPECT_EQ(userCount, 1);
    EXPECT_EQ(ScrambleField(userTable[1][0]), "A");
  }
}

TEST(Users, AMissingUsersFileIsCreatedWithTheInitialAccount) {
  Installation inst;
  UseOwnSettingsKey();
  // A missing file counts as success: the load creates it and also fills the account table, so the
  // login below works without a second load.
  ASSERT_TRUE(LoadUsersFile());
  const QStringList lines = TempFolders::readLines(inst.usersFile());
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], "1");
  const QStringList fields = lines[1].split(',');
  ASSERT_EQ(fields.size(), 3);
  EXPECT_EQ(ScrambleField(fields[0]), "qorvu");
  EXPECT_TRUE(IsPasswordHash(ScrambleField(fields[1])));  // never the password itself
  EXPECT_EQ(ScrambleField(fields[2]), "ADMIN");
  LoginCheck("qorvu", "qorvu");
  EXPECT_TRUE(loginOk);
  EXPECT_EQ(userRole, "ADMIN");
  // The setting now shows where the initial credentials live.
  QString stored;
  EXPECT_TRUE(RegReadString(RegistryHive::LocalMachine, kOwnSettingsKey, "INITIALCREDENTIALS", stored));
  EXPECT_EQ(stored, "qorvu");
}

TEST(Users, TheInitialCredentialsComeFromTheSetting) {
  Installation inst;
  UseOwnSettingsKey();
  QString value = "Planner7";
  // Must be set before the load, because the value is used when the missing file is created. It
  // serves as both name and password, and keeps its spelling in the help labels although the login
  // ignores case.
  RegWriteString(RegistryHive::LocalMachine, kOwnSettingsKey, "INITIALCREDENTIALS", value);
  ASSERT_TRUE(LoadUsersFile());
  LoginCheck("planner7", "PLANNER7");
  EXPECT_TRUE(loginOk);
  auto* help = new pswhelp;
  EXPECT_EQ(help->Label3->text(), "Planner7");
  EXPECT_EQ(help->Label4->text(), "Planner7");
  delete help;
}

TEST(Users, AnUnreadableUsersFileIsNeverReplaced) {
  struct Case {
    QStringList lines;
    const char* why;
  };
  const QString row = ScrambleField("A") + ',' + ScrambleField("b") + ',' + ScrambleField("ADMIN");
  // A count of 101 is refused as a number before any rows are compared, or the message would say
  // "holds fewer". In the fourth case the row has two fields instead of three and so doesn't count
  // as an account.
  const Case cases[] = {
      {{"2", row}, "names 2 accounts but holds fewer"},
      {{"101", row}, "not a number of accounts"},
      {{"many", row}, "not a number of accounts"},
      {{"1", ScrambleField("A") + ',' + ScrambleField("b")}, "names 1 accounts but holds fewer"},
      {{"1", row, row}, "names 1 accounts but holds more"},
  };
  for (const Case& c : cases) {
    Installation inst;
    TempFolders::writeLines(inst.usersFile(), c.lines);
    // Compared byte for byte afterwards, because a failed load must not fall into the path that
    // creates a new file with the initial account.
    const QByteArray before = TempFolders::readAll(inst.usersFile());
    MsgBoxScript boxes;
    EXPECT_FALSE(LoadUsersFile());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.contains(c.why)) << boxes.calls()[0].text.toStdString();
    EXPECT_EQ(boxes.calls()[0].title, " Users File");
    EXPECT_EQ(TempFolders::readAll(inst.usersFile()), before);
  }
}

TEST(Users, AnOldUsersFileLogsInAndIsHashedWhenWritten) {
  Installation inst;
  inst.writeUsers({{"ADMIN", "Boss", "ADMIN"}, {"CLERK", "desk", "USER"}}, " 2 ", /*oldStyle=*/true);
  ASSERT_TRUE(LoadUsersFile());
  LoginCheck("clerk", "DESK");
  EXPECT_TRUE(loginOk);
  // Writing is what turns the plain-text passwords into hashes; loading and logging in leave them
  // as they are. The login after the reload shows that "Boss" still matches "boss" once hashed.
  ASSERT_TRUE(WriteUsersFile());
  const QStringList lines = TempFolders::readLines(inst.usersFile());
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], " 2 ");
  for (int i = 1; i <= 2; ++i) EXPECT_TRUE(IsPasswordHash(ScrambleField(lines[i].split(',')[1])));
  ASSERT_TRUE(LoadUsersFile());
  // Still true from clerk's login, so it is cleared to make the next check prove something.
  loginOk = false;
  LoginCheck("admin", "boss");
  EXPECT_TRUE(loginOk);
}

TEST(LoginDialog, WrongThenRightPassword) {
  Installation inst;
  inst.writeUsers({{"Admin", "Pass1", "ADMIN"}});
  ASSERT_TRUE(LoadUsersFile());
  MsgBoxScript boxes;
  PswFrm* login = PswFrm::instance();
  EXPECT_EQ(login->windowTitle(), QString(25, ' ') + "Tamro PB  Login");
  EXPECT_TRUE(login->cmdOK->isDefault());
  EXPECT_EQ(login->Text2->echoMode(), QLineEdit::Password);
  EXPECT_EQ(login->Text1->maxLength(), 25);
  // Registered before exec(), which blocks until the dialog closes; the steps run from inside its
  // event loop.
  testsupport::onNextModal([&](QWidget*) {
    // The focus is the active window's: under load the dialog may be shown before it
    // becomes active.
    EXPECT_TRUE(QTest::qWaitForWindowActive(login, 10000));
    EXPECT_TRUE(login->Text1->hasFocus());
    login->Text1->setText(" admin ");
    login->Text2->setText("nope");
    login->cmdOK->click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "Invalid Password, try again!");
    EXPECT_EQ(boxes.calls()[0].title, "Login");
    EXPECT_EQ(boxes.calls()[0].style, vb::vbOKOnly);
    EXPECT_TRUE(login->isVisible());
    EXPECT_TRUE(login->Text2->hasFocus());
    // With the refused password selected, the user's next keystroke replaces it.
    EXPECT_EQ(login->Text2->selectedText(), "nope");
    login->Text1->setText("admin");
    login->Text2->setText("PASS1");
    login->cmdOK->click();
  });
  login->exec();
  EXPECT_TRUE(loginOk);
  // currentUser holds the name as typed, not the stored spelling "Admin".
  EXPECT_EQ(currentUser, "admin");
  EXPECT_EQ(userRole, "ADMIN");
  // A successful login also unloads the form, so the login pointer must not be used after exec().
  EXPECT_FALSE(PswFrm::exists());
}

TEST(LoginDialog, CancelAndEscapeEndTheLogin) {
  Installation inst;
  inst.writeUsers({{"Admin", "Pass1", "ADMIN"}});
  ASSERT_TRUE(LoadUsersFile());
  for (bool escape : {false, true}) {
    // Starts as true so that the false below can only come from cancelling.
    loginOk = true;
    testsupport::onNextModal([escape](QWidget* w) {
      auto* login = static_cast<PswFrm*>(w);
      // QDialog handles the Escape key by calling reject(), so this takes the same path without a
      // key event.
      if (escape) login->reject();
      else login->cmdCancel->click();
    });
    PswFrm::instance()->exec();
    EXPECT_FALSE(loginOk);
  }
}

TEST(LoginDialog, HelpPopUpSitsBelowTheDialogAndClosesOnAKey) {
  Installation inst;
  PswFrm* login = PswFrm::instance();
  login->move(200, 100);
  login->show();
  login->image6->click();
  ASSERT_TRUE(pswhelp::exists());
  pswhelp* help = pswhelp::existing();
  // QRect::bottom() is the last row inside the frame, hence the + 1: a frame with top 100 and
  // height 200 has bottom 299, and the help starts at 300.
  EXPECT_EQ(help->pos(), QPoint(login->frameGeometry().left(), login->frameGeometry().bottom() + 1));
  // OK and Cancel stay in view beside it.
  const QRect shown = help->frameGeometry();
  // Button positions are relative to their parent, so they are mapped to screen coordinates before
  // being compared with the help window's frame.
  for (QWidget* b : {static_cast<QWidget*>(login->cmdOK), static_cast<QWidget*>(login->cmdCancel)})
    EXPECT_FALSE(shown.intersects(QRect(b->mapToGlobal(QPoint(0, 0)), b->size()))) << b->objectName().toStdString();
  testsupport::screenshot(login, "PswFrm-help");
  EXPECT_EQ(help->palette().color(QPalette::Window), QColor(255, 255, 192));
  EXPECT_EQ(help->Label3->text(), "qorvu");
  EXPECT_TRUE(help->Label3->font().bold());
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(help, &key);
  // Lets the event loop finish closing the help window before its existence is checked.
  testsupport::processEvents(20);
  EXPECT_FALSE(pswhelp::exists());
  // Shown with show() and never answered, the shared instance would otherwise stay around for
  // later tests.
  PswFrm::unload();
}
