#pragma once
// The help class: shows the topics, contents, index and full-text search of a
// compiled help file (a Qt Help ".qch" file) in the program's help window, keyword and
// associative look-ups, and text popups; keeps the list of registered help files in
// the program's settings store; reports the versions of the help engine and the
// text browser in use.
//
// Every failure is reported with a message box (title " Error") and shows nothing.

#include <QString>

class QWidget;
class QHelpEngine;

class HTMLHelp {
 public:
  // ---- properties (a new object holds empty texts, zeros and False) ----
  QString HHWindow;    // the help window has one kind; kept for callers that name one
  QString HHTopicURL;  // topic path inside the help file, e.g. "360.html"
  long HHTopicID = 0;  // context number of a topic
  QString HHMsgTitle;  // shown when a look-up finds nothing
  QString HHMsgText;
  QString HHKeyword;     // ";"-separated keywords
  QString HHDefaultURL;  // topic shown when a look-up finds nothing
  QString HHALink;       // ";"-separated associative names
  QString CHMFile;       // the help file: a full path, or a bare name completed by EnsureFileExists
  bool HHShowOnTop = false;
  // Popups
  QString HHPopupFile;  // text file inside the help file (ends in "txt")
  long HHPopupID = 0;
  QString HHPopupText;
  long HHPopupType = 0;  // 0 none, 1 from HHPopupFile, 2 string resource, 4 HHPopupText
  long HHPopupTextColor = 0, HHPopupBackColor = 0;
  long HHPopupCustomTextColor = 0, HHPopupCustomBackColor = 0;
  bool HHPopupCustomColors = false;
  QString HHPopupTextFont, HHPopupTextSize;
  bool HHPopupTextBold = false, HHPopupTextItalic = false, HHPopupTextUnderline = false;

  // ---- read-only ----
  QString HHRegFileName() const { return m_regFileName; }
  QString HHRegFilePath() const { return m_regFilePath; }
  bool HHRegFileExists() const { return m_regFileExists; }
  bool HHInstalled() const;
  QString HHVersion() const { return m_hhVersion; }
  QString IEVersion() const { return m_ieVersion; }
  QString HHFriendlyName() const { return m_hhFriendlyName; }
  QString IEFriendlyName() const { return m_ieFriendlyName; }

  // ---- methods ----
  void HHDisplayTopicURL(QWidget* hwnd);
  void HHDisplayTopicID(QWidget* hwnd);
  void HHDisplaySearch(QWidget* hwnd);
  void HHDisplayKeyword(QWidget* hwnd);
  void HHDisplayIndex(QWidget* hwnd);
  void HHDisplayContents(QWidget* hwnd);
  void HHDisplayALink(QWidget* hwnd);
  void HHRegister(QString path);
  void HHUnRegister(QString path);
  bool HHCheckRegistry(QString path);
  void HHClose();
  QString HHSetHelpFile(int kind) const;
  void HHDisplayPopup(QWidget* hwnd);
  void HHInvokeWhatsThisHelp(QWidget* hwnd);
  bool HHVerifyMinConfig(int minHelp, int minBrowser);
  bool EnsureFileExists(QString& path);
  bool GetKeyInfo(const QString& keyPath, QString& info) const;
  // The operating system has none of the versions this number once named.
  int GetWindowsVersion() const { return 0; }

  // Makes the program's help command (ShowHelpTopic) show its compiled help file
  // through this class: contents, index and full-text search, context numbers as
  // before.
  static void InstallAsProgramHelp();
  // The help engine of a compiled help file, set up on first use ("" when it cannot be
  // read). Tests wait on it for the contents and the search index.
  static QHelpEngine* EngineFor(const QString& qchPath);

 private:
  enum class Tab { Topic, Contents, Index, Search };
  bool prepare(QString& file);
  void show(QWidget* hwnd, Tab tab, const QString& topic = QString());
  bool lookUp(QWidget* hwnd, const QString& names);

  QString m_regFileName, m_regFilePath;
  bool m_regFileExists = false;
  QString m_hhVersion, m_ieVersion, m_hhFriendlyName, m_ieFriendlyName;
};
