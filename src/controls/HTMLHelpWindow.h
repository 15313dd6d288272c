#pragma once
// The help window over one compiled help file: contents, index and full-text search
// on the left, the topic on the right. One window per help file, reused.

#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

class QHelpEngine;
class QLineEdit;
class QTabWidget;

// Reads the topic pages, their style sheets and pictures out of the help file.
class HelpBrowser : public QTextBrowser {
 public:
  HelpBrowser(QHelpEngine* engine, QWidget* parent);
  QVariant loadResource(int type, const QUrl& name) override;

 private:
  QHelpEngine* m_engine;
};

class HTMLHelpWindow : public QWidget {
  Q_OBJECT

 public:
  enum { TabContents = 0, TabIndex = 1, TabSearch = 2 };
  HTMLHelpWindow(QHelpEngine* engine, QWidget* owner);
  ~HTMLHelpWindow() override;

  // The window of this help file, made when missing; a different owner makes a new one.
  static HTMLHelpWindow* open(QHelpEngine* engine, QWidget* owner);
  static void closeAll();
  // Closes the engine's windows and deletes the widgets they took from it; call it
  // before the engine is deleted.
  static void deleteEngineWidgets(QHelpEngine* engine);

  void showTopic(const QUrl& url);
  void showTab(int tab);
  QTextBrowser* page() const { return m_page; }
  QTabWidget* tabs() const { return m_tabs; }
  QHelpEngine* engine() const { return m_engine; }

 private:
  QHelpEngine* m_engine;
  QTabWidget* m_tabs;
  QLineEdit* m_indexFilter;
  HelpBrowser* m_page;
};
