/*
 * Draws a frameless box that serves at two heights, a low one and a tall one with more in it. The
 * constructor creates all the labels on Picture1 and hides those meant for the tall form. Showing
 * or activating the window runs activated(), which fills in the texts that depend on global state;
 * resizeEvent keeps the backdrop and the notice fitted to the height. Plain labels act as links
 * through eventFilter. ShowAboutBox sets height and visibility first and then runs the box modal.
 */
#include "dialogs/frmAbout.h"

#include "controls/TulnXPButton.h"
#include "dialogs/browse.h"
#include "dialogs/credits.h"
#include "dialogs/dialogkit.h"
#include "common/mainfrm.h"
#include "dialogs/supportinfo.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

using namespace dialogkit;

namespace {
// Both sizes are in twips: 6900 x 1740 is 460 x 116 pixels.
constexpr int kWidth = 6900;
constexpr int kSplashHeight = 1740;
constexpr int kCreditsFrom = 1760;  // taller than this shows the credits picture

// The picture box behind everything: a soft band of colour.
class Backdrop : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(232, 240, 250));
    g.setColorAt(1, QColor(255, 255, 255));
    p.fillRect(rect(), g);
    p.setPen(QColor(20, 50, 110));
    // A one-pixel pen draws the right and bottom edges one pixel past the rectangle, so it is
    // shrunk by one to stay inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.fillRect(QRect(px(240), px(1140), width() - px(480), 1), QColor(150, 170, 200));
  }
};
}  // namespace

frmAbout::frmAbout() {
  setObjectName(QStringLiteral("frmAbout"));
  setFont(formFont());
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setWindowTitle(QStringLiteral("About"));
  setFixedWidth(px(kWidth));
  setFixedHeight(px(kSplashHeight));

  Picture1 = new Backdrop(this);
  Picture1->setObjectName(QStringLiteral("Picture1"));
  Picture1->setGeometry(rect());

  Image1 = label(Picture1, "Image1", QString(), 240, 240, 720, 720);
  Image1->setPixmap(picture(Picture::Logo, px(720)));
  Label1 = label(Picture1, "Label1", QStringLiteral("TAMRO PB"), 1140, 150, 5520, 480);
  QFont title = Label1->font();
  title.setPointSizeF(title.pointSizeF() * 2);
  title.setBold(true);
  Label1->setFont(title);
  Label1->setStyleSheet(QStringLiteral("color: #14326e;"));
  Label6 = label(Picture1, "Label6", QStringLiteral("Planning Board Records"), 1140, 630, 3300, 255);
  Image4 = label(Picture1, "Image4", QString(), 4500, 615, 270, 270);
  Image4->setPixmap(picture(Picture::Update, px(270)));
  Label7 = label(Picture1, "Label7", QString(), 4800, 630, 1860, 255);
  Label7->setCursor(Qt::PointingHandCursor);
  Label7->setToolTip(QStringLiteral(" Revision notes "));
  Image3 = label(Picture1, "Image3", QString(), 1140, 855, 270, 270);
  Image3->setPixmap(picture(Picture::Database, px(270)));
  Label10 = label(Picture1, "Label10", QString(), 1440, 870, 5220, 255);

  Label3 = label(Picture1, "Label3",
                 QStringLiteral("Cases, parcels, meetings, reviews, fees, bonds and their documents in one place."),
                 1140, 1320, 4500, 480);
  Label3->setWordWrap(true);
  Label5 = label(Picture1, "Label5", QString(), 1140, 1860, 4500, 255);
  Label3->setVisible(false);
  Label5->setVisible(false);
  Image2 = label(Picture1, "Image2", QString(), 5880, 1320, 720, 720);
  Image2->setPixmap(picture(Picture::Credits, px(720)));
  Image2->setToolTip(QStringLiteral(" Credits "));
  Image2->setCursor(Qt::PointingHandCursor);
  Image2->setVisible(false);

  // At 2460 twips it lies below the 1740 of the splash, so it needs the taller box as well as
  // setVisible.
  Command1 = button(Picture1, "Command1", QStringLiteral("OK"), 2805, 2460, 1290, 405);
  Command1->setVisible(false);
  Command1->setDefault(true);
  connect(Command1, &TulnXPButton::Click, this, &QDialog::accept);

  // The top of 0 is provisional; resizeEvent moves both notice labels to the bottom.
  Label2 = label(Picture1, "Label2", QStringLiteral("Notice:"), 240, 0, 720, 255);
  Label4 =
      label(Picture1, "Label4",
            QStringLiteral("This program keeps the records of the planning board. Unauthorised use is prohibited."),
            960, 0, 5700, 255);
  for (QLabel* l : {Label2, Label4}) {
    QFont small = l->font();
    small.setPointSizeF(small.pointSizeF() - 1);
    l->setFont(small);
  }
  // Copied after the loop, so the bold font keeps the reduced size.
  QFont bold = Label2->font();
  bold.setBold(true);
  Label2->setFont(bold);

  // A QLabel has no click signal; the filter sees its mouse events instead.
  for (QLabel* l : {Label7, Image2, Label4}) l->installEventFilter(this);
  // Called by hand to place the notice at once. The handler ignores its argument, so nullptr will
  // do.
  resizeEvent(nullptr);
}

int frmAbout::Height() const { return height() * kTwipsPerPixel; }

// Heights snap to whole pixels: setHeight(1000) gives 67 pixels, and Height() then returns 1005.
void frmAbout::setHeight(int twips) { setFixedHeight(px(twips)); }

void frmAbout::resizeEvent(QResizeEvent*) {
  Picture1->setGeometry(rect());
  // The notice line stays at the bottom whatever the height.
  const int top = height() - px(375);
  Label2->move(Label2->x(), top);
  Label4->move(Label4->x(), top);
}

bool frmAbout::event(QEvent* e) {
  // Runs before the base class handles the event, and possibly several times per showing, so
  // activated() must bear repetition.
  if (e->type() == QEvent::Show || e->type() == QEvent::WindowActivate) activated();
  return QDialog::event(e);
}

void frmAbout::activated() {
  Label7->setText(QStringLiteral("Build ") + ProgramVersionText());
  if (!currentDatabase.isEmpty()) {
    // A long path is shortened in its middle; the tip gives it whole.
    const QString using_ = QStringLiteral("Using: ") + currentDatabase;
    Label10->setText(Label10->fontMetrics().elidedText(using_, Qt::ElideMiddle, Label10->width()));
    Label10->setToolTip(QLatin1Char(' ') + using_ + QLatin1Char(' '));
  }
  Image3->setVisible(!Label10->text().isEmpty());
  // Only an empty Label5 is filled, so a text set earlier stays.
  if (Label5->text().isEmpty() && !townName.isEmpty()) Label5->setText(QStringLiteral("Licensed to ") + townName);
  // The splash is 1740 high and fails this test; the 3480 of ShowAboutBox passes.
  if (Height() > kCreditsFrom) Image2->setVisible(true);
}

bool frmAbout::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress) {
    const auto* me = static_cast<QMouseEvent*>(e);
    if (watched == Label4 && me->button() == Qt::RightButton) {
      RunSystemReport();
      return true;
    }
  }
  if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
    if (watched == Label7) {
      const QString notes = programFolder + QStringLiteral("/crev.htm");
      // Without the notes the click does nothing, but it still counts as handled.
      if (FileExists(notes)) {
        browseTarget = notes;
        browse::instance()->exec();
      }
      return true;
    }
    if (watched == Image2) {
      credits::instance()->exec();
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

void ShowAboutBox(std::initializer_list<QWidget*> shown) {
  frmAbout* about = frmAbout::instance();
  // Must precede exec(), since activated() tests the height on the Show event.
  about->setHeight(3480);
  about->Command1->setVisible(true);
  for (QWidget* w : shown) w->setVisible(true);
  about->exec();
}
