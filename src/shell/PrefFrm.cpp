/*
 * Shows the program's settings on two tabs and, on Save, writes them to the settings file and to
 * small text files in the data and program folders. The constructor builds both pages, connects
 * the buttons and then calls load(), which fills the boxes. The browse, add and delete buttons
 * change only what the boxes and the member list show; Command1_Click takes those values into the
 * shared variables and files once validate() has passed them. m_referenceFolder holds the data
 * folder that an edited one is compared with.
 */
#include "shell/PrefFrm.h"

#include "controls/TulnXPButton.h"
#include "common/msgbox.h"
#include "common/registry.h"
#include "common/services.h"
#include "dialogs/dialogkit.h"
#include "common/mainfrm.h"
#include "shell/settingsfile.h"
#include "shell/startup.h"

#include "documents/PrintFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

using dialogkit::label;
using dialogkit::place;
using dialogkit::px;

namespace {

const char* const kSampleText = "The Quick Brown Fox Jumped Over the Lazy Dog";

// The height is fixed at 330, so the callers give only the left, top and width of a row.
QLineEdit* textBox(QWidget* parent, const char* name, const QString& tip, int left, int top, int width) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setToolTip(tip);
  place(box, left, top, width, 330);
  return box;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, const QString& tip, int left, int top,
                    int width) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setToolTip(tip);
  place(box, left, top, width, 300);
  return box;
}

QString optionDigit(int option) { return QString::number(option); }

}  // namespace

// Only the first letter of the drive type text counts, and it must be a capital; an empty text or
// another letter returns an empty string, which Command3_Click takes as no objection. The texts
// end in a line break because the caller appends its own question to them.
QString DataFolderDriveWarning(const QString& driveTypeText) {
  switch (driveTypeText.isEmpty() ? 0 : driveTypeText.at(0).unicode()) {
    case 'R': return QStringLiteral("The drive you have selected is a removable drive.\n");
    case 'C':
      return QStringLiteral("The drive you have selected is a CD/DVD drive and \nmay not be writable at all times.\n");
    case 'N':
      return QStringLiteral(
          "The drive you have selected is a remote/network drive \nand may not be available at all times.\n");
    default: return QString();
  }
}

// Uses the same first letter rule as DataFolderDriveWarning, but the text is complete in itself,
// as Command5_Click shows it without a question.
QString BackupFolderDriveNote(const QString& driveTypeText, bool automaticBackup) {
  QString note;
  switch (driveTypeText.isEmpty() ? 0 : driveTypeText.at(0).unicode()) {
    case 'R':
      note = QStringLiteral(
          "The drive you have selected is a removable drive and \nmay not be available during the backup operation.");
      break;
    case 'C':
      note = QStringLiteral(
          "The drive you have selected is a CD/DVD drive and \nmay not be writable during the backup operation.");
      break;
    case 'N':
      note = QStringLiteral(
          "The drive you have selected is a remote/network drive \nand may not be available during "
          "the backup operation.");
      break;
    // Returning here, not breaking, keeps the automatic backup paragraph from being added to an
    // empty note: a drive that needs no note gets none, even with automatic backup selected.
    default: return QString();
  }
  if (automaticBackup)
    note += QStringLiteral(
        "\n\nIn addition, you have selected automatic backup upon \nexit. Because of this, you need "
        "to ensure that the \ntarget you have selected is available on exit.");
  return note;
}

// The folder chooser and the drive type lookup are held in two members, set here to
// BrowseForFolder and DriveTypeText; the browse handlers call them only through those members.
PrefFrm::PrefFrm() : pickFolder(BrowseForFolder), driveType(DriveTypeText) {
  setObjectName(QStringLiteral("PrefFrm"));
  setWindowTitle(QString(52, QLatin1Char(' ')) + QStringLiteral("Preferences Settings"));
  setModal(true);
  dialogkit::fixClientSize(this, 8400, 6960);

  SSTab1 = new QTabWidget(this);
  SSTab1->setObjectName(QStringLiteral("SSTab1"));
  place(SSTab1, 120, 120, 8160, 6000);
  auto* general = new QWidget;
  auto* defaultsPage = new QWidget;
  SSTab1->addTab(general, QStringLiteral("&General"));
  SSTab1->addTab(defaultsPage, QStringLiteral("&Defaults"));
  // Both pages must be built before the connections below and before load(): they create Command3,
  // Command5, Command7, Command9, the two font boxes and the boxes that load() fills.
  buildGeneralPage(general);
  buildDefaultsPage(defaultsPage);

  TulnXPButton1 = dialogkit::button(this, "TulnXPButton1", QStringLiteral("Set Default Header"), 120, 6300, 2280, 480);
  TulnXPButton1->setToolTip(QStringLiteral(" Set default report header"));
  Command1 = dialogkit::button(this, "Command1", QStringLiteral("Save Settings"), 4560, 6300, 1920, 480);
  Command1->setToolTip(QStringLiteral(" Save selected settings"));
  Command1->setDefault(true);
  Command2 = dialogkit::button(this, "Command2", QStringLiteral("Cancel"), 6600, 6300, 1680, 480);
  Command2->setToolTip(QStringLiteral(" cancel changes"));
  Command2->setAutoDefault(false);
  TulnXPButton1->setAutoDefault(false);

  connect(Command1, &TulnXPButton::Click, this, &PrefFrm::Command1_Click);
  connect(Command2, &TulnXPButton::Click, this, &PrefFrm::Command2_Click);
  connect(Command3, &TulnXPButton::Click, this, &PrefFrm::Command3_Click);
  connect(Command5, &TulnXPButton::Click, this, &PrefFrm::Command5_Click);
  connect(Command7, &TulnXPButton::Click, this, &PrefFrm::Command7_Click);
  connect(Command9, &TulnXPButton::Click, this, &PrefFrm::Command9_Click);
  connect(TulnXPButton1, &TulnXPButton::Click, this, &PrefFrm::TulnXPButton1_Click);

  // Shows the chosen font in the sample at once. The handler starts from the sample's present
  // font, so the size set through Combo2 stays, and a blank name, as when the box is being cleared
  // to type another, leaves the sample as it was.
  connect(Combo1, &QComboBox::currentTextChanged, this, [this](const QString& name) {
    if (name.trimmed().isEmpty()) return;
    QFont f = Text10->font();
    f.setFamily(name);
    f.setBold(false);
    f.setItalic(false);
    Text10->setFont(f);
  });
  // Follows the size in the same way. The text is trimmed because the list pads its short entries,
  // so " 8" gives 8; half-typed text that is no number, or a size of zero or less, is passed over,
  // since a font needs a positive point size.
  connect(Combo2, &QComboBox::currentTextChanged, this, [this](const QString& size) {
    bool ok = false;
    const double points = size.trimmed().toDouble(&ok);
    if (!ok || points <= 0) return;
    QFont f = Text10->font();
    f.setPointSizeF(points);
    Text10->setFont(f);
  });
  // Sends the focus events of both font boxes through eventFilter(), which opens their lists.
  Combo1->installEventFilter(this);
  Combo2->installEventFilter(this);

  load();
}

PrefFrm::~PrefFrm() {
  // The flag is cleared first, so EnableCaseWindowButtons runs with Preferences already marked as
  // closed.
  recordFormOpen[kPreferences] = false;
  EnableCaseWindowButtons(kPreferences);
}

void PrefFrm::buildGeneralPage(QWidget* page) {
  Frame1 = new QFrame(page);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  place(Frame1, 60, 60, 7980, 5400);
  QWidget* f = Frame1;

  // One row for each plain box of the town's details. The row carries the address of the member
  // pointer, so the loop can both create the box and store it in its member; load() and
  // Command1_Click use those members without a null test.
  struct Town {
    const char* name;
    const char* caption;
    const char* tip;
    int top;
    QLineEdit** box;
    int width;
  };
  const Town town[] = {
      {"Text1", "Municipality:", " Enter municipality name", 120, &Text1, 2640},
      {"Text3", "Address:", " Address of municipality", 540, &Text3, 2640},
      {"Text4", "City:", " Municipality's city", 960, &Text4, 2640},
      {"Text5", "State:", " State of municipality", 1380, &Text5, 720},
      {"Text7", "Telephone #:", " Telephone number", 1800, &Text7, 2640},
  };
  for (const Town& t : town) {
    // The label is named after its box, such as Label_Text1, and sits 45 lower than the box's top:
    // the row at 120 has its label at 165. The joined name is a temporary that lives until the
    // call ends, so label() may read it but must not keep the pointer.
    label(f, (QByteArray("Label_") + t.name).constData(), QString::fromLatin1(t.caption), 120, t.top + 45, 1320, 285);
    *t.box = textBox(f, t.name, QString::fromLatin1(t.tip), 1440, t.top, t.width);
  }
  // The ZIP box shares the State row at 1380. The State box is only 720 wide and ends at 1440 +
  // 720 = 2160, which leaves room for this label at 2280.
  label(f, "Label_Text6", QStringLiteral("ZIP"), 2280, 1425, 480, 285);
  Text6 = textBox(f, "Text6", QStringLiteral(" Zip code"), 2760, 1380, 1320);

  label(f, "Label_Text9", QStringLiteral("Location of directory for databases:"), 120, 2340, 4800, 285);
  Text9 = textBox(f, "Text9", QStringLiteral(" Location of master database"), 120, 2640, 6960);
  Command3 = dialogkit::button(f, "Command3", QStringLiteral("set"), 7200, 2625, 660, 360);
  Command3->setToolTip(QStringLiteral(" Browse to select location of master database"));
  Check3 = checkBox(f, "Check3", QStringLiteral("Virevoda Varid shares SBL Repository with Tamro (if installed)"),
                    QStringLiteral(" Check if computer is master database"), 120, 3120, 7700);

  label(f, "Label_Cases", QStringLiteral("CASES:"), 120, 3660, 1320, 285);
  label(f, "Label_Text12", QStringLiteral("Begin Numbering with:"), 120, 4020, 2220, 285);
  Text12 = textBox(f, "Text12", QStringLiteral(" Permit number sequence"), 2400, 3975, 1200);
  Check1 = checkBox(f, "Check1", QStringLiteral("Let computer decide"),
                    QStringLiteral(" Let computer decide next number"), 3780, 4005, 2400);

  label(f, "Label_List4", QStringLiteral("Virevoda Varid Members:"), 4320, 120, 3000, 285);
  List4 = new QListWidget(f);
  List4->setObjectName(QStringLiteral("List4"));
  List4->setToolTip(QStringLiteral(" List of inspectors"));
  List4->setFont(QFont(QStringLiteral("Courier New"), 9));
  place(List4, 4320, 420, 3540, 1260);
  label(f, "Label_Text15", QStringLiteral("Add new members:"), 4320, 1755, 2000, 285);
  Text15 = textBox(f, "Text15", QStringLiteral(" Enter Inspector's Name"), 4320, 2010, 2220);
  Command7 = dialogkit::button(f, "Command7", QStringLiteral("Add"), 6600, 1995, 600, 360);
  Command7->setToolTip(QStringLiteral(" Click here to add this inspector's name"));
  Command9 = dialogkit::button(f, "Command9", QStringLiteral("Del"), 7260, 1995, 600, 360);
  Command9->setToolTip(QStringLiteral(" Click here to delete the highlighted inspector"));
}

void PrefFrm::buildDefaultsPage(QWidget* p) {
  label(p, "Label_Text8", QStringLiteral("Location for backup databases:"), 180, 180, 4800, 285);
  Text8 = textBox(p, "Text8", QStringLiteral(" Location of backup database"), 180, 480, 6960);
  Command5 = dialogkit::button(p, "Command5", QStringLiteral("set"), 7260, 465, 660, 360);
  Command5->setToolTip(QStringLiteral(" Browse to set location of backup database"));

  Frame2 = new QGroupBox(QStringLiteral(" Backup Option Upon Exit "), p);
  Frame2->setObjectName(QStringLiteral("Frame2"));
  place(Frame2, 180, 960, 7740, 720);
  // The three buttons have Frame2 as their parent, and Qt makes radio buttons of one parent
  // exclusive, so marking one clears the others. Their positions are relative to the frame, not to
  // the page.
  auto option = [this](const char* name, const QString& caption, const QString& tip, int left) {
    auto* b = new QRadioButton(caption, Frame2);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    place(b, left, 300, 2400, 300);
    return b;
  };
  Option1 = option("Option1", QStringLiteral("Automatic on Exit"),
                   QStringLiteral(" Mark to automatically backup DB upon exit"), 180);
  Option2 = option("Option2", QStringLiteral("Prompt"), QStringLiteral(" Mark for program to prompt for backup"), 2760);
  Option3 = option("Option3", QStringLiteral("Manual"), QStringLiteral(" Mark to backup manually"), 5160);

  label(p, "Label_Text19", QStringLiteral("If available, link to online codes site:"), 180, 1860, 4800, 285);
  Text19 = textBox(p, "Text19", QString(), 180, 2145, 7740);
  label(p, "Label_Text21", QStringLiteral("Link to local codes site:"), 180, 2580, 4800, 285);
  Text21 = textBox(p, "Text21", QString(), 180, 2865, 7740);
  label(p, "Label_Text20", QStringLiteral("Default local GIS server"), 180, 3300, 4800, 285);
  Text20 = textBox(p, "Text20", QString(), 180, 3585, 4680);
  Check9 = checkBox(p, "Check9", QStringLiteral("Use my default Browser"), QString(), 5040, 3600, 2880);

  label(p, "Label_Combo1", QStringLiteral("Default Editor Font:"), 180, 4140, 2520, 285);
  Combo1 = new QComboBox(p);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Combo1->setEditable(true);
  Combo1->setInsertPolicy(QComboBox::NoInsert);
  place(Combo1, 180, 4425, 2520, 345);
  label(p, "Label_Combo2", QStringLiteral("Size:"), 2880, 4140, 840, 285);
  Combo2 = new QComboBox(p);
  Combo2->setObjectName(QStringLiteral("Combo2"));
  Combo2->setEditable(true);
  Combo2->setInsertPolicy(QComboBox::NoInsert);
  Combo2->addItems({QStringLiteral(" 8"), QStringLiteral(" 9"), QStringLiteral("10"), QStringLiteral("11"),
                    QStringLiteral("12"), QStringLiteral("16"), QStringLiteral("18"), QStringLiteral("20")});
  place(Combo2, 2880, 4425, 840, 345);
  auto* sample = new QGroupBox(QStringLiteral("Sample"), p);
  sample->setObjectName(QStringLiteral("FrameSample"));
  place(sample, 3900, 3960, 4020, 1440);
  Text10 = new QPlainTextEdit(QString::fromLatin1(kSampleText), sample);
  Text10->setObjectName(QStringLiteral("Text10"));
  // The sample is for display only: it cannot be edited, has no frame or scroll bars, and its
  // viewport is not filled, so the group box shows through behind the text.
  Text10->setReadOnly(true);
  Text10->setFrameShape(QFrame::NoFrame);
  Text10->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Text10->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Text10->viewport()->setAutoFillBackground(false);
  place(Text10, 120, 330, 3780, 1020);
}

void PrefFrm::load() {
  // The boxes show what the settings file holds, but the program goes on with the values
  // it runs with until Save takes new ones: Cancel changes nothing (the reports' 9 point
  // size set at start-up, say).
  QString path = SettingsFilePath();
  Settings shown;
  // The values are read into a local copy, from which most of the boxes are filled, so reading the
  // file does not replace the values of the running program.
  ReadSettings(&path, &shown);
  // The browse button restores this folder when a choice is given up, and validate() and
  // Command1_Click use it to tell whether the folder was changed. It is trimmed because they
  // compare it with trimmed text.
  m_referenceFolder = dataFolderSetting.trimmed();
  if (!ReadCompanionFiles(path)) {
    // exit() only asks the event loop to stop, so the constructor still finishes; the return
    // leaves the boxes unfilled.
    QCoreApplication::exit(1);  // the letterhead is gone: the program cannot go on
    return;
  }

  Text9->setText(dataFolderSetting);
  Text1->setText(shown.townName);
  Text3->setText(shown.townAddress);
  Text4->setText(shown.townCity);
  Text5->setText(shown.townState);
  Text6->setText(shown.townZip);
  Text7->setText(shown.townPhone);
  SSTab1->setCurrentIndex(0);

  // The saved font name must go in after the families, because adding to an empty combo selects
  // its first entry and would show that name instead.
  Combo1->addItems(QFontDatabase::families());
  Combo1->setEditText(shown.letterFontName);
  Combo2->setEditText(QString::number(shown.letterFontSize));
  QFont sample(shown.letterFontName);
  // A size of zero or less is not a valid point size, so the sample then keeps the default size,
  // though Combo2 still shows the number from the file.
  if (shown.letterFontSize > 0) sample.setPointSizeF(shown.letterFontSize);
  Text10->setFont(sample);

  Check3->setChecked(shown.shareSiblingParcels);

  LoadBoardMembers();
  // The names start at index 1 and end at the first empty one or at 50: with entries 1 to 3 filled
  // and 4 empty, three names are listed, whatever follows.
  for (int i = 1; i <= 50 && !boardMembers[i].isEmpty(); ++i) List4->addItem(boardMembers[i]);

  bool numeric = false;
  // A negative start number stands for letting the computer decide. A stored "-1" clears Text12
  // and marks Check1, while "250" is shown in Text12 with Check1 unmarked; text that is not a
  // number is also shown as it is.
  const double start = caseNumberStart.trimmed().toDouble(&numeric);
  if (numeric && start < 0) {
    Text12->clear();
    Check1->setChecked(true);
  } else {
    Text12->setText(caseNumberStart);
    Check1->setChecked(false);
  }

  ReadDefaultsFile();
  Text8->setText(backupFolder.trimmed());
  Text19->setText(onlineCodesUrl.trimmed());
  Text21->setText(localCodesPath.trimmed());

  // The stored codes do not follow the order of the buttons: 1 is automatic, 0 is prompt and 2 is
  // manual. Another value marks none of them. Command1_Click must use the same codes.
  Option1->setChecked(shown.backupOption == 1);
  Option2->setChecked(shown.backupOption == 0);
  Option3->setChecked(shown.backupOption == 2);

  // Without browser.txt the server box stays empty and Check9 unmarked. With it, only the exact
  // letter "T" marks the box.
  if (FileExists(programFolder + QStringLiteral("/browser.txt"))) {
    ReadBrowserFile();
    Text20->setText(browseTarget);
    Check9->setChecked(useDefaultBrowser == QLatin1String("T"));
  }
}

void PrefFrm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // The event comes both when the window gains and when it loses activation, so isActiveWindow()
  // picks out the gain. The flag is therefore set again each time the user returns to the window.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) SetFormOpenFlag(kPreferences);
}

bool PrefFrm::eventFilter(QObject* watched, QEvent* event) {
  // A font box that is tabbed into drops its list down.
  if (event->type() == QEvent::FocusIn && (watched == Combo1 || watched == Combo2)) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) {
      auto* combo = static_cast<QComboBox*>(watched);
      // The list opens only after the current focus event has been dealt with. By then the focus
      // may have moved on, hence the second look at hasFocus(); with the combo as context, the
      // call is dropped if the combo is destroyed first.
      QTimer::singleShot(0, combo, [combo] {
        if (combo->hasFocus()) combo->showPopup();
      });
    }
  }
  // The event is passed on in every case, so the combo still handles its own focus change.
  return QDialog::eventFilter(watched, event);
}

// Lets the user browse for the data folder and changes only the box; the folder is taken into use
// by Save. Giving up the choice, or answering No to the drive warning, sets dialogAnswer and puts
// back m_referenceFolder, so a path typed into the box but not yet saved is dropped as well.
void PrefFrm::Command3_Click() {
  dialogAnswer = false;
  const QString folder = pickFolder(QStringLiteral("Locate the drive and directory containing the database files."));
  if (folder.isEmpty()) {
    dialogAnswer = true;
    Text9->setText(m_referenceFolder);
    return;
  }
  QString warning = DataFolderDriveWarning(driveType(folder));
  if (warning.isEmpty()) {
    Text9->setText(folder);
    return;
  }
  warning += QStringLiteral(
      "\nSince the program needs continuous access to the \ndatabase, we strongly recommend that "
      "you do not\nuse this drive as the location of the databases.\nDo you still want to "
      "proceed with this choice? ");
  // The second button is the default, so pressing Enter at the warning answers No and refuses the
  // drive.
  if (MsgBox(warning, vb::vbYesNo | vb::vbExclamation | vb::vbDefaultButton2, QStringLiteral(" Alert")) == vb::vbYes) {
    Text9->setText(folder);
  } else {
    dialogAnswer = true;
    Text9->setText(m_referenceFolder);
  }
}

void PrefFrm::Command5_Click() {
  dialogAnswer = false;
  // A cancelled choice puts back the box's own text, including an unsaved path, unlike
  // Command3_Click, which returns to the reference folder.
  const QString kept = Text8->text().trimmed();
  const QString folder = pickFolder(QStringLiteral("Locate the drive and directory to store the backup databases."));
  if (folder.isEmpty()) {
    dialogAnswer = true;
    Text8->setText(kept);
    return;
  }
  // The note informs but does not ask: the folder is taken whatever the drive. It depends on the
  // backup option marked at this moment, and marking another one later does not bring it up again.
  const QString note = BackupFolderDriveNote(driveType(folder), Option1->isChecked());
  if (!note.isEmpty()) MsgBox(note, vb::vbOKOnly | vb::vbQuestion, QStringLiteral(" Note"));
  Text8->setText(folder);
}

void PrefFrm::Command7_Click() {
  const QString name = Text15->text().trimmed();
  if (name.isEmpty()) {
    MsgBox(QStringLiteral("Type the Member's name prior to clicking the 'Add' button."), vb::vbOKOnly);
    return;
  }
  // The name goes only into the list; the members file is written on Save. Names are not compared,
  // so adding the same one twice lists it twice.
  List4->addItem(name);
  Text15->clear();
}

void PrefFrm::Command9_Click() {
  QListWidgetItem* item = List4->currentItem();
  // A list can have a current item that is not highlighted, so both are tested before a name is
  // removed.
  if (!item || !item->isSelected()) {
    MsgBox(QStringLiteral("Highlight the name to remove before clicking the 'Del' button."), vb::vbOKOnly);
    return;
  }
  // Deleting a list item also takes it out of its list widget, so no separate removal is needed.
  delete item;
  Text15->clear();
}

void PrefFrm::TulnXPButton1_Click() { ShowHeaderEditor(); }

void PrefFrm::Command2_Click() { close(); }

// Makes the checks in order and stops at the first that fails, so the user sees one message at a
// time. It changes no setting, which lets Command1_Click leave at once on false.
bool PrefFrm::validate() {
  auto refuse = [this](QWidget* box, int page, const QString& text) {
    MsgBox(text, vb::vbOKOnly | vb::vbExclamation, QStringLiteral(" Preferences Settings"));
    // The page is brought to the front before the focus is set, because a box on a hidden page
    // cannot take it. The result is false so that a check can refuse and return in one statement.
    SSTab1->setCurrentIndex(page);
    box->setFocus(Qt::OtherFocusReason);
    return false;
  };
  if (!isAdmin)
    return refuse(Command1, SSTab1->currentIndex(),
                  QStringLiteral("Only an administrator can change the preferences settings."));
  bool ok = false;
  const double size = Combo2->currentText().trimmed().toDouble(&ok);
  // Sizes above 0 and up to 400 pass: "12" and "400" are accepted, "0", "401" and "large" are not.
  if (!ok || size <= 0 || size > 400)
    return refuse(Combo2, 1, QStringLiteral("The font size must be a number, such as 12."));
  const QString folder = Text9->text().trimmed();
  const QFileInfo info(folder);
  if (folder.isEmpty() || !info.exists())
    return refuse(Text9, 0, QStringLiteral("The folder for the databases does not exist:\n") + folder);
  if (!info.isDir())
    return refuse(Text9, 0, QStringLiteral("The location for the databases is not a folder:\n") + folder);
  // The program cannot start without the letterhead of the forms folder beside it.
  const QString letterheadFile = FormsFolderOf(folder) + QStringLiteral("/gTitle.rtf");
  // The letterhead is asked for only when the folder was changed; for the folder already in use,
  // load() has read the companion files.
  if (folder != m_referenceFolder && !QFileInfo::exists(letterheadFile))
    return refuse(Text9, 0,
                  QStringLiteral("The forms folder beside that location has no letterhead:\n") + letterheadFile +
                      QStringLiteral("\nCopy the forms folder there before using this location for the databases."));
  return true;
}

// Takes over and writes everything the two pages show. The order matters: the data folder is
// settled before files are written into it. A failed write does not stop the later ones; the
// failures are collected and reported together at the end.
void PrefFrm::Command1_Click() {
  if (!validate()) return;

  // Decide first where the data folder is, so that the data files below go there.
  const QString typedFolder = Text9->text().trimmed();
  // The answer decides only where this session works. On No, dataFolderSetting and the data files
  // below stay with the old folder, while the settings file still gets the new path from Text9.
  // The reference folder also stays, so saving again from the open dialog asks again.
  if (typedFolder != m_referenceFolder) {
    const int answer = MsgBox(
        QStringLiteral("You have changed the master database location. Do you want to SWITCH the database now to use "
                       "the master database in the new location you have specified?"),
        vb::vbYesNo | vb::vbQuestion, QStringLiteral(" Change Master Database Location"));
    if (answer == vb::vbYes) {
      dataFolderSetting = typedFolder;
      m_referenceFolder = typedFolder;
    }
  }

  townName = Text1->text();
  // With no button marked, none of the branches applies and backupOption keeps its value.
  if (Option2->isChecked()) backupOption = 0;
  else if (Option1->isChecked()) backupOption = 1;
  else if (Option3->isChecked()) backupOption = 2;
  shareSiblingParcels = Check3->checkState() != Qt::Unchecked;

  // The lines carry no names, so their position alone tells what they are: the folder comes first,
  // the backup option eighth, the sharing choice ninth, then the font size and the font name.
  // Manual backup, for example, puts "2" on the eighth line. The reserved lines follow these
  // eleven.
  QStringList settings{Text9->text(),
                       Text1->text(),
                       Text3->text(),
                       Text4->text(),
                       Text5->text(),
                       Text6->text(),
                       Text7->text(),
                       optionDigit(backupOption),
                       shareSiblingParcels ? QStringLiteral("True") : QStringLiteral("False"),
                       Combo2->currentText(),
                       Combo1->currentText()};
  for (const char* reserved : kReservedSettingsLines) settings << QString::fromLatin1(reserved);

  QStringList failed;
  auto write = [&failed](const QString& path, const QStringList& lines) {
    QString why;
    if (!WriteTextLines(path, lines, &why)) failed << path + QStringLiteral(": ") + why;
  };
  write(SettingsFilePath(), settings);

  // The old paths are kept because the calls below replace them; the comparisons further down need
  // them to see whether a folder or parcel file has really changed.
  const QString dataFolderBefore = dataFolder, parcelFileBefore = parcelDbPath;
  SetDataFolder(DataFolderFromSetting(dataFolderSetting));

  // A marked Check1 wins over the box: with 250 still in Text12, "-1" is written. The file goes
  // into dataFolder, so SetDataFolder must have run before.
  caseNumberStart = Check1->isChecked() ? QStringLiteral("-1") : Text12->text().trimmed();
  write(dataFolder + QStringLiteral("/pnb.txt"), {caseNumberStart});

  siblingInstalled = DetectSiblingSuite();
  // Called only after the data folder, the sharing choice and siblingInstalled have been renewed,
  // so the parcel path is set with the new values in place.
  SetParcelDbPath();
  // A folder newly taken into use gets the same share check as at start-up.
  if (dataFolder != dataFolderBefore) WarnIfDataFolderLacksLocks();
  if (parcelDbPath != parcelFileBefore) WarnIfParcelFileLacksLocks();

  QStringList members;
  for (int i = 0; i < List4->count(); ++i) members << List4->item(i)->text();
  // The name the board members are read from.
  write(dataFolder + QStringLiteral("/Inspectors.txt"), members);

  defDataFolder = dataFolder;
  backupFolder = Text8->text().trimmed();
  onlineCodesUrl = Text19->text().trimmed();
  localCodesPath = Text21->text().trimmed();
  // These four lines are also told apart only by position, so an empty value still needs its place
  // in the list.
  write(programFolder + QStringLiteral("/def.txt"), {defDataFolder, backupFolder, onlineCodesUrl, localCodesPath});

  ApplyUserRole();

  const QString gisServer = Text20->text().trimmed();
  // An empty server box leaves both browser.txt and useDefaultBrowser as they were, so a change to
  // Check9 is stored only together with a server.
  if (!gisServer.isEmpty()) {
    const QString letter = Check9->isChecked() ? QStringLiteral("T") : QStringLiteral("F");
    write(programFolder + QStringLiteral("/browser.txt"), {gisServer, letter});
    useDefaultBrowser = letter;
  }

  // The dialog stays open after a failure, so the user can put the folder right and save again.
  // The files that could be written stay written, and the shared variables already hold the new
  // values.
  if (!failed.isEmpty()) {
    MsgBox(QStringLiteral("These settings files could not be written:\n") + failed.join(QLatin1Char('\n')) +
               QStringLiteral("\n\nCheck that the folders exist and that you may write to them, then save again."),
           vb::vbOKOnly | vb::vbExclamation, QStringLiteral(" Preferences Settings"));
    return;
  }
  close();
}
