#pragma once
// What the windows need of the desktop: opening links, documents and pages, the help
// pages, the folder picker, the system folders and user name, the kind of drive a
// path lies on, the height of a combo box's list, and appending report text to the
// report preview. Shared by the main program and the updater.

#include <QString>
#include <QStringList>
#include <functional>

class QAbstractButton;
class QComboBox;
class QTextBrowser;
class QUrl;
class QWidget;

// Opens a web address in the user's browser, or a document with the program the
// desktop registers for it. Programs and scripts are never started from here: a
// target that is one is refused with a message. Every failure shows a message and
// returns; none ends the program.
void OpenWithBrowser(const QString& target);

// Opens a link or a document through the desktop; a failure shows
// "Error Opening Link to <target>".
void OpenLink(const QString& target);

// Starts a program that the program itself names (never one named by data): by
// absolute path with an argument list, no shell, not waited for. Gives false after
// showing the reason when it cannot be started.
bool RunNamedProgram(const QString& absolutePath, const QStringList& arguments = {});

// Shows the help page for `context` (0: the contents) in the help window, which the
// owner window owns. `helpFile` is the program's help file path as the windows pass
// it (program folder + "/Quilla.chm"); its pages are the folder "help" beside it.
void ShowHelpTopic(QWidget* owner, const QString& helpFile, int context);
// The page that a context number opens, "" when the help folder lacks it.
QString HelpTopicPage(const QString& helpFile, int context);
// The compiled help (contents, index, search) registers itself here; it answers false
// when it cannot show the file, and the pages of the help folder are shown instead.
using HelpTopicHandler = std::function<bool(QWidget* owner, const QString& helpFile, int context)>;
void setHelpTopicHandler(HelpTopicHandler handler);
// A help window's Back and Forward follow its page's history and its title the page's.
void ConnectHelpPage(QWidget* window, QTextBrowser* page, QAbstractButton* back, QAbstractButton* forward);

// The folder picker, titled with the prompt: the folder, or "" when cancelled. A
// filesystem root keeps its trailing "/", other folders have none.
QString BrowseForFolder(const QString& prompt);

// The private temporary folder of this user (created 0700 when missing), with a
// trailing "/".
QString TempFolderPath();
QString TrimAtNul(const QString& text);

// The program the desktop opens web pages with, followed by one blank; "" when there
// is none. Sets defaultBrowserFound. OpenWithBrowser asks for it when defaultBrowserExe
// is still empty.
QString DefaultBrowserCommand();

// windowsFolder: the system's program folder; tempFolder: TempFolderPath() without its
// trailing "/".
void ReadSystemFolders();
// currentUser: the login name of the account (at most 8 characters), "Unknown" when it
// cannot be had.
void ReadWindowsUser();

// The kind of drive a path lies on, followed by its mount point: "Removable ",
// "Fixed ", "Network/Remote ", "CDROM ", "RAMdisk " or "UNKNOWN ".
QString DriveTypeText(const QString& path);
// The kind word for a filesystem type and its device (the part DriveTypeText decides).
QString DriveTypeWord(const QString& fsType, const QString& device);

// Makes the combo box's list show `items` + 2 rows.
void SetComboDropHeight(QWidget* window, QComboBox* combo, int items);

// Appends the text to the report preview's page body (RichTextBox1 of the window
// Editor) in the character format of its work box (RichTextBox2). Does nothing for "".
void CopyTextToClipboard(const QString& text);

// Tests replace the desktop: the hook gets every URL that would be opened and gives
// whether opening succeeded. An empty hook restores the desktop.
using DesktopOpenHook = std::function<bool(const QUrl&)>;
void setDesktopOpenHook(DesktopOpenHook hook);
// Opens through the desktop (or the hook): the desktop's opener (xdg-open, found on
// the search path and run by its absolute path) must say that it opened the address;
// false when there is none or it failed.
bool OpenThroughDesktop(const QUrl& url);
// "The browser selected cannot be found on your computer. Please contact your administrator."
QString BrowserMissingText();
