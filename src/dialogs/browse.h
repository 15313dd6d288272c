#pragma once
// The web page window: shows the local page named by browseTarget (set by the
// caller) and closes with "Continue". Web addresses go to the user's browser; the
// window then says so.

#include "common/DefaultInstance.h"

#include <QDialog>

class QTextBrowser;
class TulnXPButton;

class browse : public QDialog, public DefaultInstance<browse> {
  Q_OBJECT

 public:
  browse();
  QTextBrowser* web;
  TulnXPButton* Command1;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void navigate(const QString& target);
};

// The contact page contact.htm of the program folder, modal; nothing when it is missing.
void ShowContactPage();
