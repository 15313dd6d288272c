#pragma once
// The preferences window: municipality, data folder, sharing the sibling suite's
// parcel table, case numbering, board members, backup folder and option, the codes
// links, the web page window's default address and browser choice, the letter font.
// Reads the configuration files when it opens and writes them on Save.

#include "common/DefaultInstance.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class TulnXPButton;

class PrefFrm : public QDialog, public DefaultInstance<PrefFrm> {
  Q_OBJECT

 public:
  PrefFrm();
  ~PrefFrm() override;

  QTabWidget* SSTab1;
  // "&General"
  QFrame* Frame1;
  QLineEdit *Text1, *Text3, *Text4, *Text5, *Text6, *Text7;  // municipality
  QLineEdit* Text9;                                          // data folder
  TulnXPButton* Command3;                                    // pick the data folder
  QCheckBox* Check3;                                         // share the parcel table
  QLineEdit* Text12;                                         // first case number
  QCheckBox* Check1;                                         // let the computer decide
  QListWidget* List4;                                        // board members
  QLineEdit* Text15;
  TulnXPButton* Command7;  // Add member
  TulnXPButton* Command9;  // Del member
  // "&Defaults"
  QLineEdit* Text8;        // backup folder
  TulnXPButton* Command5;  // pick the backup folder
  QGroupBox* Frame2;
  QRadioButton *Option1, *Option2, *Option3;  // automatic, prompt, manual
  QLineEdit *Text19, *Text21, *Text20;        // online codes, local codes, GIS server
  QCheckBox* Check9;                          // use my default browser
  QComboBox* Combo1;                          // font
  QComboBox* Combo2;                          // size
  QPlainTextEdit* Text10;                     // sample
  // Below the pages
  TulnXPButton* Command1;       // Save Settings
  TulnXPButton* Command2;       // Cancel
  TulnXPButton* TulnXPButton1;  // Set Default Header

  void Command1_Click();
  void Command2_Click();
  void Command3_Click();
  void Command5_Click();
  void Command7_Click();
  void Command9_Click();
  void TulnXPButton1_Click();

  // The desktop services the pickers use (tests put their own in).
  std::function<QString(const QString& prompt)> pickFolder;
  std::function<QString(const QString& path)> driveType;

  QString referenceDataFolder() const { return m_referenceFolder; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void buildGeneralPage(QWidget* page);
  void buildDefaultsPage(QWidget* page);
  void load();
  bool validate();

  QString m_referenceFolder;  // the data folder in use when the window opened (or switched to)
};

// The warning for a data folder on a drive of this kind ("" for none).
QString DataFolderDriveWarning(const QString& driveTypeText);
// The note for a backup folder on a drive of this kind ("" for none).
QString BackupFolderDriveNote(const QString& driveTypeText, bool automaticBackup);
