#pragma once
// The user manager: the accounts of Users.Set, edited in a working list and written
// back by Done. Also serves the dashboard's Change Password command, which uses its
// members without showing it.

#include "common/DefaultInstance.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class UserMgr : public QDialog, public DefaultInstance<UserMgr> {
  Q_OBJECT

 public:
  static constexpr int kMaxListedUsers = 20;
  static const QString kPasswordMask;  // shown for every password, whatever its length

  UserMgr();

  QLabel* Label1;
  QTreeWidget* ListView1;
  QPushButton* Command1;  // Add
  QPushButton* Command2;  // Remove
  QPushButton* Command5;  // Edit
  QPushButton* Command3;  // Done
  QPushButton* Command4;  // Cancel

  // Edits row `row` (1-based) through UserEdit.
  void modifyuser(int row);
  // Done: writes the list to the users file and closes.
  void Command3_Click();
  void Command1_Click();
  void Command2_Click();
  void Command4_Click();
  void Command5_Click();

  // The new-user dialog's addition: a row with a password already hashed.
  void addAccount(const QString& name, const QString& passwordHash, const QString& access);
  int rowCount() const;

 public slots:
  void reject() override;

 private:
  void loadAccounts();
  void setRow(QTreeWidgetItem* item, const QString& name, const QString& scrambledPassword, const QString& access);
  void rebuildUserTable();
  void refreshButtons(int row);    // 1-based; 0: no row
  int highlightedRow() const;      // 1-based; 0 when none is highlighted and selected
  int m_administratorsLoaded = 0;  // a file that had none may still be saved
};

// The dashboard's Change Password: the logged-in user edits the own account, which
// is saved at once.
void ChangeOwnPassword();
