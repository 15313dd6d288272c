/*
 * Keeps the user accounts in a list on screen and writes them to the users file only when Done is
 * accepted. Loading turns the scrambled rows of the shared userTable into readable names and
 * roles, while each password stays scrambled, hidden behind a mask. Every add, removal or edit
 * changes the list first and then rebuilds userTable from it, because the checks and the save in
 * Done work from that table. Shared globals carry state between this window, its dialogs and the
 * password change: selectedUserIndex, dialogAnswer and the edited fields. Row numbers are 1-based
 * throughout, with 0 for no row.
 */
#include "shell/UserMgr.h"

#include "shell/UserEdit.h"
#include "shell/NewFrm.h"
#include "common/msgbox.h"
#include "dialogs/dialogkit.h"
#include "common/mainfrm.h"
#include "shell/users.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {
using dialogkit::px;
constexpr int kPasswordRole = Qt::UserRole;  // the row's stored (scrambled) password field

// The second way in is open only while ChangeOwnPassword runs, which sets the flag at its start
// and clears it at its end.
bool mayManageAccounts() { return isAdmin || editingOwnPassword; }

void refuse() {
  MsgBox(QStringLiteral("Only an administrator can change the user accounts."), vb::vbOKOnly | vb::vbExclamation,
         QStringLiteral(" User Management"));
}
}  // namespace

const QString UserMgr::kPasswordMask = QStringLiteral("********");

UserMgr::UserMgr() {
  setObjectName(QStringLiteral("UserMgr"));
  setWindowTitle(QString(47, QLatin1Char(' ')) + QStringLiteral("User Management"));
  setModal(true);
  setFixedSize(px(6360), px(4320));

  Label1 = new QLabel(QStringLiteral("User List"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(px(240), px(150), px(2000), px(285));

  ListView1 = new QTreeWidget(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setToolTip(QStringLiteral(" List of authorized users"));
  ListView1->setRootIsDecorated(false);
  ListView1->setUniformRowHeights(true);
  ListView1->setAllColumnsShowFocus(true);
  ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  // Cells cannot be typed into, so a row changes only through setRow and the mask is never taken
  // for a password.
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setGeometry(px(240), px(480), px(4260), px(3600));

  auto button = [this](const char* name, const QString& caption, const QString& tip, int top) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    // Without this a focused button would take over the Enter key, which belongs to Done.
    b->setAutoDefault(false);
    b->setGeometry(px(4740), px(top), px(1380), px(420));
    return b;
  };
  Command1 = button("Command1", QStringLiteral("Add"), QStringLiteral(" Add a new user"), 480);
  Command2 = button("Command2", QStringLiteral("Remove"), QStringLiteral(" Delete highlighted user"), 1020);
  Command5 = button("Command5", QStringLiteral("Edit"), QStringLiteral(" Edit highlighted user"), 1560);
  Command3 = button("Command3", QStringLiteral("Done"), QStringLiteral(" Exit and save list"), 3120);
  Command4 = button("Command4", QStringLiteral("Cancel"), QStringLiteral(" Cancel changes"), 3660);
  Command3->setDefault(true);

  connect(Command1, &QPushButton::clicked, this, &UserMgr::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &UserMgr::Command2_Click);
  connect(Command5, &QPushButton::clicked, this, &UserMgr::Command5_Click);
  connect(Command3, &QPushButton::clicked, this, &UserMgr::Command3_Click);
  connect(Command4, &QPushButton::clicked, this, &UserMgr::Command4_Click);
  // However the highlight moves (mouse, arrow keys, a removal), Remove follows its row.
  connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] { refreshButtons(highlightedRow()); });
  connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { Command5_Click(); });

  // Comes last because it fills the list and sets the state of buttons created above.
  loadAccounts();
}

void UserMgr::loadAccounts() {
  ListView1->clear();
  ListView1->setColumnCount(3);
  ListView1->setHeaderLabels({QStringLiteral(" User "), QStringLiteral(" Password "), QStringLiteral(" Access ")});
  for (int c = 0; c < 3; ++c) ListView1->header()->resizeSection(c, px(1300));
  ReadUserAccounts();
  // Counted before any edit, so Done can tell a list that lost its last administrator from a file
  // that had none.
  m_administratorsLoaded = AdministratorCount();
  for (int i = 1; i <= userCount; ++i)
    setRow(new QTreeWidgetItem(ListView1), ScrambleField(userTable[i][0]), userTable[i][1],
           ScrambleField(userTable[i][2]));
  // An empty list has no first item; the explicit refresh below then still sets the buttons.
  if (QTreeWidgetItem* first = ListView1->topLevelItem(0)) ListView1->setCurrentItem(first);
  refreshButtons(highlightedRow());
}

// Loading, adding and editing all pass through here, so the password column shows the mask while
// the real field travels unseen in the item's data.
void UserMgr::setRow(QTreeWidgetItem* item, const QString& name, const QString& scrambledPassword,
                     const QString& access) {
  item->setText(0, name);
  item->setText(1, kPasswordMask);
  item->setText(2, access);
  item->setData(0, kPasswordRole, scrambledPassword);
}

int UserMgr::rowCount() const { return ListView1->topLevelItemCount(); }

void UserMgr::rebuildUserTable() {
  // Clearing the whole table first keeps a removed account from lingering beyond the new last row.
  for (auto& row : userTable)
    for (auto& field : row) field.clear();
  const int rows = qMin(rowCount(), kMaxUserAccounts);
  for (int i = 1; i <= rows; ++i) {
    const QTreeWidgetItem* item = ListView1->topLevelItem(i - 1);
    // ScrambleField works in both directions: loading used it to make the text readable, and here
    // it scrambles it again. The password was never unscrambled, so it is copied as it is.
    userTable[i][0] = ScrambleField(item->text(0));
    userTable[i][1] = item->data(0, kPasswordRole).toString();
    userTable[i][2] = ScrambleField(item->text(2));
  }
  userCount = rows;
}

void UserMgr::refreshButtons(int row) {
  const QTreeWidgetItem* item = row > 0 ? ListView1->topLevelItem(row - 1) : nullptr;
  // With no row Remove stays enabled, and Command2_Click returns by itself when nothing is
  // highlighted.
  Command2->setEnabled(!(item && item->text(2) == QLatin1String("ADMIN")));
  // With 19 rows Add is still enabled; the twentieth disables it.
  Command1->setEnabled(rowCount() < kMaxListedUsers);
}

int UserMgr::highlightedRow() const {
  QTreeWidgetItem* item = ListView1->currentItem();
  // Qt keeps the current item apart from the selection, so a current row that is not selected
  // counts as none.
  if (!item || !item->isSelected()) return 0;
  return ListView1->indexOfTopLevelItem(item) + 1;
}

// The password arrives hashed and only needs scrambling, which gives it the same form as a
// password changed in modifyuser. A full list ignores the call.
void UserMgr::addAccount(const QString& name, const QString& passwordHash, const QString& access) {
  if (rowCount() >= kMaxListedUsers) return;
  setRow(new QTreeWidgetItem(ListView1), name, ScrambleField(passwordHash), access);
  rebuildUserTable();
}

void UserMgr::Command1_Click() {
  if (rowCount() >= kMaxListedUsers) return;
  workPath.clear();
  NewFrm::instance()->exec();
  // exec() returns once the dialog has closed, so the count includes a row added meanwhile, and
  // the buttons are set for the last row.
  refreshButtons(rowCount());
}

void UserMgr::Command2_Click() {
  const int row = highlightedRow();
  if (row == 0) return;
  // The administrator accounts stay, however the command was reached.
  if (ListView1->topLevelItem(row - 1)->text(2) == QLatin1String("ADMIN")) return;
  selectedUserIndex = row;
  // takeTopLevelItem hands ownership to the caller, so the item has to be deleted here.
  delete ListView1->takeTopLevelItem(row - 1);
  userCount = rowCount();
  rebuildUserTable();
  // Moves the highlight to the row above: after removing row 3, index 1 is row 2. Removing row 1
  // asks for index -1, which gives no item.
  if (QTreeWidgetItem* before = ListView1->topLevelItem(row - 2)) ListView1->setCurrentItem(before);
  refreshButtons(highlightedRow());
}

void UserMgr::Command5_Click() {
  const int row = highlightedRow();
  if (row == 0) return;
  selectedUserIndex = row;
  modifyuser(row);
}

void UserMgr::modifyuser(int row) {
  QTreeWidgetItem* item = row > 0 ? ListView1->topLevelItem(row - 1) : nullptr;
  if (!item) return;
  // Anyone but an administrator gets only the own row, and only during a password change: with
  // userIndex 3, row 3 passes and row 2 is refused.
  if (!isAdmin && !(editingOwnPassword && row == userIndex)) {
    refuse();
    return;
  }
  UserEdit::instance()->exec();
  // True means the dialog was cancelled, so the row stays untouched.
  if (dialogAnswer) return;
  // An empty password box keeps the stored password.
  QString password = item->data(0, kPasswordRole).toString();
  // Spaces alone count as empty, but a real password is hashed exactly as typed, outer spaces
  // included.
  if (!editedUserPassword.trimmed().isEmpty()) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    password = ScrambleField(HashPassword(editedUserPassword));
    QApplication::restoreOverrideCursor();
  }
  editedUserPassword.clear();
  // Only an administrator changes a role, whatever the dialog allowed.
  const QString access = isAdmin ? editedUserRole : item->text(2);
  setRow(item, editedUserName, password, access);
  userCount = rowCount();
  rebuildUserTable();
  refreshButtons(highlightedRow());  // the role may have become ADMIN
}

void UserMgr::Command3_Click() {
  if (!mayManageAccounts()) {
    refuse();
    done(QDialog::Rejected);
    return;
  }
  // The administrator count and the save below need the table to match the list.
  rebuildUserTable();
  // A file loaded with one administrator cannot be saved with none, while one loaded with none
  // can. When the window is hidden, as in a password change, there is no list to return to, so it
  // closes as rejected.
  if (m_administratorsLoaded > 0 && AdministratorCount() == 0) {
    RefuseLeavingNoAdministrator();
    if (isVisible()) return;  // the list stays open to be put right, or cancelled
    done(QDialog::Rejected);
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QString error;
  const bool written = WriteUsersFile(&error);
  QApplication::restoreOverrideCursor();
  if (!written) {
    MsgBox(QStringLiteral("The users file ") + UsersFilePath() + QStringLiteral(" could not be saved: ") + error +
               QStringLiteral(" The changes have not been stored."),
           vb::vbOKOnly | vb::vbExclamation, QStringLiteral(" User Management"));
    if (isVisible()) return;  // the list stays open for another try or Cancel
  } else {
    // A removal shifts later accounts up, so row 3 becomes row 2 and an index held from before may
    // no longer fit. This waits until the new order is in the file.
    RelocateLoggedInUser();
  }
  dialogAnswer = false;
  done(QDialog::Accepted);
}

void UserMgr::Command4_Click() {
  dialogAnswer = true;
  // The qualified call reaches the base class; a plain reject() would come back here without end.
  QDialog::reject();
}

// Escape and the window's close box arrive here, so they count as Cancel too.
void UserMgr::reject() { Command4_Click(); }

void ChangeOwnPassword() {
  if (UserMgr::exists()) UserMgr::unload();  // each use reads the file afresh
  // Must be set before modifyuser and Command3_Click, which would otherwise refuse a user who is
  // no administrator.
  editingOwnPassword = true;
  selectedUserIndex = userIndex;
  UserMgr* manager = UserMgr::instance();
  // A login index outside the loaded list edits and saves nothing.
  if (userIndex > 0 && userIndex <= manager->rowCount()) {
    manager->modifyuser(selectedUserIndex);
    manager->Command3_Click();
  }
  if (UserMgr::exists()) UserMgr::unload();
  editingOwnPassword = false;
}
