#pragma once
// The About box, also the start-up splash. Its OK button (Command1) and the lines
// Label3 and Label5 are hidden until a caller shows them; the dashboard's About
// command makes the box 3480 twips high, shows Command1 and shows the box modal.
//
// On activation: "Build <version>" in Label7, "Using: <database>" in Label10 when a
// database was opened, and the credits picture Image2 when the box is taller than 1760
// twips. A click on Label7 shows the revision notes crev.htm, a click on Image2 the
// credits, and the right mouse button on Label4 writes the system report.

#include "common/DefaultInstance.h"

#include <QDialog>

class QLabel;
class TulnXPButton;

class frmAbout : public QDialog, public DefaultInstance<frmAbout> {
  Q_OBJECT

 public:
  frmAbout();
  QWidget* Picture1;
  QLabel* Image1;
  QLabel* Image2;
  QLabel* Image3;
  QLabel* Image4;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label6;
  QLabel* Label7;
  QLabel* Label10;
  TulnXPButton* Command1;

  // The box's height in twips.
  int Height() const;
  void setHeight(int twips);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void activated();
};

// The About box as the menus show it (the start-up splash has no OK button): 3480
// twips high, with its OK button and `shown` besides, modal.
void ShowAboutBox(std::initializer_list<QWidget*> shown = {});
