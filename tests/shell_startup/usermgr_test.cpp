// The user manager, its edit and new-user dialogs, and Change Password.
#include "fixture.h"

#include "shell/NewFrm.h"
#include "shell/UserEdit.h"
#include "shell/UserMgr.h"
#include "common/mainfrm.h"
#include "shell/users.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <gtest/gtest.h>

using startuptest::Installation;
using testsupport::MsgBoxScript;
using testsupport::TempFolders;

namespace {

// An installation with accounts, and the administrator (or `role`) logged in.
struct LoggedIn : Installation {
  explicit LoggedIn(const QList<QStringList>& accounts, int loginRow = 1) {
    writeUsers(accounts);
    EXPECT_TRUE(LoadUsersFile());
    LoginCheck(accounts[loginRow - 1][0], accounts[loginRow - 1][1]);
    EXPECT_TRUE(loginOk);
    isAdmin = userRole == "ADMIN";
  }
  ~LoggedIn() {
    if (UserMgr::exists()) UserMgr::unload();
  }
};

QList<QStringList> someAccounts() {
  return {{"ADMIN", "BOSS", "ADMIN"}, {"CLERK", "DESK", "USER"}, {"CHAIR", "GAVEL", "MEMBER"}};
}

void select(UserMgr* m, int row) {
  QTreeWidgetItem* item = m->ListView1->topLevelItem(row - 1);
  m->ListView1->setCurrentItem(item);
  item->setSelected(true);
  emit m->ListView1->itemClicked(item, 0);
}

// Answers the next modal dialog (UserEdit or NewFrm) with these values and OK.
void answerEdit(const QString& password, const QString& access = QString()) {
  testsupport::onNextModal([password, access](QWidget* w) {
    auto* pw = w->findChild<QLineEdit*>("Text2");
    pw->setText(password);
    if (!access.isNull()) {
      auto* combo = w->findChild<QComboBox*>("Combo1");
      if (combo->isEditable()) combo->setEditText(access);
      else combo->setCurrentText(access);
    }
    w->findChild<QPushButton*>("Command1")->click();
  });
}

}  // namespace

TEST(UserManager, ListsAccountsWithAFixedMaskAndGuardsAdministrators) {
  LoggedIn inst(someAccounts());
  UserMgr* m = UserMgr::instance();
  EXPECT_EQ(m->windowTitle(), QString(47, ' ') + "User Management");
  ASSERT_EQ(m->rowCount(), 3);
  EXPECT_EQ(m->ListView1->headerItem()->text(1), " Password ");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m->ListView1->topLevelItem(i)->text(1), "********");
  EXPECT_TRUE(m->Command3->isDefault());
  // The first row is an administrator: Remove is unavailable from the start.
  EXPECT_FALSE(m->Command2->isEnabled());
  m->Command2_Click();  // and does nothing even when reached
  EXPECT_EQ(m->rowCount(), 3);
  select(m, 2);
  EXPECT_TRUE(m->Command2->isEnabled());
  m->Command2_Click();
  EXPECT_EQ(m->rowCount(), 2);
  EXPECT_EQ(userCount, 2);
  EXPECT_EQ(ScrambleField(userTable[2][0]), "CHAIR");
  EXPECT_FALSE(m->Command2->isEnabled());  // the row before the removed one is the administrator
  // Moving the highlight with the keyboard updates Remove as a click does.
  QTest::keyClick(m->ListView1, Qt::Key_Down);
  EXPECT_EQ(m->ListView1->currentItem()->text(2), "MEMBER");
  EXPECT_TRUE(m->Command2->isEnabled());
  QTest::keyClick(m->ListView1, Qt::Key_Up);
  EXPECT_FALSE(m->Command2->isEnabled());
  UserMgr::unload();
}

TEST(UserManager, TwentyRowsAtMost) {
  QList<QStringList> accounts{{"ADMIN", "BOSS", "ADMIN"}};
  for (int i = 2; i <= 20; ++i) accounts << QStringList{QString("U%1").arg(i), "PW", "USER"};
  LoggedIn inst(accounts);
  UserMgr* m = UserMgr::instance();
  EXPECT_FALSE(m->Command1->isEnabled());
  m->Command1_Click();  // refused without showing the dialog
  EXPECT_FALSE(NewFrm::exists());
  select(m, 20);
  m->Command2_Click();
  EXPECT_TRUE(m->Command1->isEnabled());
  UserMgr::unload();
}

TEST(UserManager, AddingRefusesDuplicatesAndMissingPasswords) {
  LoggedIn inst(someAccounts());
  MsgBoxScript boxes;
  UserMgr* m = UserMgr::instance();
  testsupport::onNextModal([&](QWidget* w) {
    auto* form = static_cast<NewFrm*>(w);
    EXPECT_EQ(form->windowTitle(), QString(27, ' ') + "Add a New User");
    EXPECT_EQ(form->Text1->text(), "");
    form->Text1->setText("clerk");  // differs only in case
    form->Text2->setText("X");
    form->Command1->click();
    form->Text1->setText("NEWBIE");
    form->Text2->setText("  ");
    form->Command1->click();
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[0].text, "A user with that name already exist. Please use a different name.");
    EXPECT_EQ(boxes.calls()[0].title, " Duplicate User");
    EXPECT_EQ(boxes.calls()[0].icon(), vb::vbExclamation);
    EXPECT_EQ(boxes.calls()[1].text, "You must assign an initial password for the user to log on.");
    EXPECT_EQ(boxes.calls()[1].title, " Missing user password");
    form->Text2->setText("START");
    form->Combo1->setEditText("MEMBER");
    form->Command1->click();
  });
  m->Command1_Click();
  ASSERT_EQ(m->rowCount(), 4);
  EXPECT_EQ(m->ListView1->topLevelItem(3)->text(0), "NEWBIE");
  EXPECT_EQ(m->ListView1->topLevelItem(3)->text(2), "MEMBER");
  m->Command3_Click();
  ASSERT_TRUE(LoadUsersFile());
  LoginCheck("newbie", "start");
  EXPECT_TRUE(loginOk);
  EXPECT_EQ(userRole, "MEMBER");
}

TEST(UserManager, CancelLeavesTheFileByteIdentical) {
  LoggedIn inst(someAccounts());
  const QByteArray before = TempFolders::readAll(inst.usersFile());
  UserMgr* m = UserMgr::instance();
  select(m, 3);
  m->Command2_Click();
  answerEdit("NEWPW");
  select(m, 2);
  m->Command5_Click();
  m->Command4->click();
  EXPECT_TRUE(dialogAnswer);
  EXPECT_EQ(TempFolders::readAll(inst.usersFile()), before);
}

TEST(UserManager, DoneWritesTheListInOrderAndAnEmptyBoxKeepsThePassword) {
  LoggedIn inst(someAccounts());
  UserMgr* m = UserMgr::instance();
  answerEdit("", "ADMIN");  // CLERK becomes an administrator; the password stays
  select(m, 2);
  m->Command5_Click();
  m->Command3_Click();
  const QStringList lines = TempFolders::readLines(inst.usersFile());
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], " 3 ");
  const char* names[] = {"ADMIN", "CLERK", "CHAIR"};
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(ScrambleField(lines[i].split(',')[0]), names[i - 1]);
  ASSERT_TRUE(LoadUsersFile());
  LoginCheck("clerk", "desk");
  EXPECT_TRUE(loginOk);
  EXPECT_EQ(userRole, "ADMIN");
}

TEST(UserManager, EditDialogRules) {
  LoggedIn inst({{"ADMIN", "BOSS", "ADMIN"}, {"BOB", "PW", "SUPERVISOR"}, {"EVE", "", "USER"}});
  MsgBoxScript boxes;
  UserMgr* m = UserMgr::instance();
  // The administrator account keeps its access; an access outside the list is shown and kept.
  for (int row : {1, 2}) {
    testsupport::onNextModal([row](QWidget* w) {
      auto* e = static_cast<UserEdit*>(w);
      EXPECT_EQ(e->windowTitle(), QString(30, ' ') + "Edit User");
      EXPECT_TRUE(e->Text1->isReadOnly());
      EXPECT_EQ(e->Text2->text(), "");  // the stored password is never shown
      EXPECT_EQ(e->Combo1->currentText(), row == 1 ? "ADMIN" : "SUPERVISOR");
      EXPECT_EQ(e->Combo1->isEnabled(), row != 1);
      e->Text2->setText("abc");  // typed text turns upper case as it is typed
      QTest::keyClicks(e->Text2, "d");
      EXPECT_EQ(e->Text2->text(), "ABCD");
      e->Command2->click();
    });
    select(m, row);
    m->Command5_Click();
    EXPECT_TRUE(dialogAnswer);
  }
  // An account without any password needs one.
  testsupport::onNextModal([&](QWidget* w) {
    auto* e = static_cast<UserEdit*>(w);
    e->Command1->click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "You must assign an initial password for the user to log on.");
    EXPECT_TRUE(e->isVisible());
    e->Text2->setText("EVEPW");
    e->Command1->click();
  });
  select(m, 3);
  m->Command5_Click();
  m->Command3_Click();
  ASSERT_TRUE(LoadUsersFile());
  LoginCheck("eve", "evepw");
  EXPECT_TRUE(loginOk);
}

TEST(ChangePassword, AUserChangesTheOwnPasswordOnly) {
  LoggedIn inst(someAccounts(), /*loginRow=*/2);
  ASSERT_FALSE(isAdmin);
  testsupport::onNextModal([](QWidget* w) {
    auto* e = static_cast<UserEdit*>(w);
    EXPECT_EQ(e->Text1->text(), "CLERK");
    EXPECT_TRUE(e->Text1->isReadOnly());
    EXPECT_EQ(e->Combo1->currentText(), "USER");
    EXPECT_FALSE(e->Combo1->isEnabled());
    QTest::keyClicks(e->Text2, "newdesk");
    EXPECT_EQ(e->Text2->text(), "NEWDESK");
    e->Command1->click();
  });
  ChangeOwnPassword();
  EXPECT_FALSE(editingOwnPassword);
  EXPECT_FALSE(UserMgr::exists());
  ASSERT_TRUE(LoadUsersFile());
  LoginCheck("clerk", "newdesk");
  EXPECT_TRUE(loginOk);
  EXPECT_EQ(userRole, "USER");
  LoginCheck("clerk", "desk");
  EXPECT_FALSE(loginOk);

  // Without the Change Password path, a plain user cannot write the accounts.
  MsgBoxScript boxes;
  const QByteArray before = TempFolders::readAll(inst.usersFile());
  UserMgr* m = UserMgr::instance();
  m->modifyuser(1);
  m->Command3_Click();
  EXPECT_EQ(boxes.calls().size(), 2u);
  EXPECT_EQ(TempFolders::readAll(inst.usersFile()), before);
}

TEST(ChangePassword, StillTheAdministratorsOwnAccountAfterTheListChanged) {
  LoggedIn inst({{"CLERK", "DESK", "USER"}, {"BOSS", "PW", "ADMIN"}}, /*loginRow=*/2);
  // The administrator removes the account above the own one.
  UserMgr* m = UserMgr::instance();
  select(m, 1);
  m->Command2_Click();
  m->Command3_Click();
  EXPECT_EQ(userIndex, 1);  // found again under its name

  answerEdit("NEWPW");
  ChangeOwnPassword();
  ASSERT_TRUE(LoadUsersFile());
  ASSERT_EQ(userCount, 1);
  LoginCheck("boss", "newpw");
  EXPECT_TRUE(loginOk);
}

// The users file always keeps an administrator: demoting the last one is refused in the
// edit dialog, and Done refuses a list without one, so the office is never locked out.
TEST(UserManager, TheLastAdministratorCannotBeDemotedOrSavedAway) {
  const QString refusal =
      "At least one user must keep the access ADMIN, or nobody could manage the users again. "
      "The change was not made.";
  struct Case {
    QList<QStringList> accounts;
    bool refused;
  };
  const Case cases[] = {
      {{{"BOSS", "PW", "ADMIN"}, {"CLERK", "DESK", "USER"}}, true},
      {{{"BOSS", "PW", "ADMIN"}, {"DEPUTY", "PW2", "ADMIN"}}, false},
  };
  for (const Case& c : cases) {
    LoggedIn inst(c.accounts);
    MsgBoxScript boxes;
    UserMgr* m = UserMgr::instance();
    select(m, 1);
    bool stayedOpen = false;
    testsupport::onNextModal([&](QWidget* w) {
      w->findChild<QComboBox*>("Combo1")->setCurrentText("USER");
      w->findChild<QPushButton*>("Command1")->click();
      stayedOpen = w->isVisible();
      if (stayedOpen) w->findChild<QPushButton*>("Command2")->click();
    });
    m->Command5_Click();
    EXPECT_EQ(stayedOpen, c.refused);
    EXPECT_EQ(boxes.texts(), c.refused ? QStringList{refusal} : QStringList{});
    EXPECT_EQ(m->ListView1->topLevelItem(0)->text(2), c.refused ? "ADMIN" : "USER");
    m->Command3_Click();
    ASSERT_TRUE(ReadUserAccounts());
    EXPECT_EQ(ScrambleField(userTable[1][2]), c.refused ? "ADMIN" : "USER");
    EXPECT_EQ(AdministratorCount(), 1);
  }

  // However the list came to hold no administrator, Done keeps the file as it was.
  LoggedIn inst(cases[0].accounts);
  MsgBoxScript boxes;
  const QByteArray before = TempFolders::readAll(inst.usersFile());
  UserMgr* m = UserMgr::instance();
  m->show();
  m->ListView1->topLevelItem(0)->setText(2, "USER");
  m->Command3_Click();
  EXPECT_EQ(boxes.texts(), QStringList{refusal});
  EXPECT_TRUE(m->isVisible());  // to be put right, or cancelled
  EXPECT_EQ(TempFolders::readAll(inst.usersFile()), before);
  m->Command4_Click();
}
