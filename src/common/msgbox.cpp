#include "common/msgbox.h"

#include "common/mainfrm.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

const char* const kProgramTitle = "Tamro";

namespace {
MsgBoxHook& hook() {
  static MsgBoxHook h;
  return h;
}

}  // namespace

int MessageBoxTitleWidth(const QString& title) {
  // The window manager draws the title in a font of its own, usually the desktop's title
  // font in bold, often wider than the program's: the widest candidate decides.
  QList<QFont> fonts = {QApplication::font(), QFontDatabase::systemFont(QFontDatabase::TitleFont),
                        QFontDatabase::systemFont(QFontDatabase::GeneralFont)};
  fonts << QFont(QStringLiteral("Sans Serif"), std::max(10, fonts.back().pointSize()));
  int widest = 0;
  for (QFont font : fonts) {
    font.setBold(true);
    widest = std::max(widest, QFontMetrics(font).horizontalAdvance(title));
  }
  return widest + kMessageBoxTitleAllowance;
}

namespace {
// A spacer below everything keeps the box as wide as its title needs. The box rebuilds
// its layout when its icon or texts change, dropping the spacer: it goes back in just
// before the box sizes itself for showing.
void keepTitleRoom(QMessageBox* box, int width) {
  auto* grid = qobject_cast<QGridLayout*>(box->layout());
  if (!grid) return;
  for (int i = 0; i < grid->count(); ++i)
    if (QSpacerItem* s = grid->itemAt(i)->spacerItem(); s && s->sizeHint().width() == width) return;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                qMax(1, grid->columnCount()));
}

class TitleRoom : public QObject {
 public:
  TitleRoom(QMessageBox* box, int width) : QObject(box), m_width(width) { setObjectName(QStringLiteral("TitleRoom")); }
  int m_width;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) keepTitleRoom(static_cast<QMessageBox*>(watched), m_width);
    return false;
  }
};
}  // namespace

void setMessageBoxTitle(QMessageBox* box, const QString& title) {
  box->setWindowTitle(title);
  // A message box sizes itself to its text alone, and the window manager cuts a longer
  // title ("Missi...mation"): room for the title, the frame's icon and its buttons.
  const int width = MessageBoxTitleWidth(title);
  keepTitleRoom(box, width);
  if (auto* room = box->findChild<TitleRoom*>(QStringLiteral("TitleRoom"), Qt::FindDirectChildrenOnly)) {
    room->m_width = width;
  } else {
    box->installEventFilter(new TitleRoom(box, width));
  }
}

namespace {
int showDialog(const MsgBoxCall& call) {
  QMessageBox box(QApplication::activeWindow());
  setMessageBoxTitle(&box, call.title);
  box.setText(call.text);
  switch (call.icon()) {
    case vb::vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vb::vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vb::vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vb::vbInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  struct B {
    QMessageBox::StandardButton button;
    int answer;
  };
  std::vector<B> buttons;
  switch (call.buttons()) {
    case vb::vbOKCancel: buttons = {{QMessageBox::Ok, vb::vbOK}, {QMessageBox::Cancel, vb::vbCancel}}; break;
    case vb::vbAbortRetryIgnore:
      buttons = {{QMessageBox::Abort, vb::vbAbort},
                 {QMessageBox::Retry, vb::vbRetry},
                 {QMessageBox::Ignore, vb::vbIgnore}};
      break;
    case vb::vbYesNoCancel:
      buttons = {{QMessageBox::Yes, vb::vbYes}, {QMessageBox::No, vb::vbNo}, {QMessageBox::Cancel, vb::vbCancel}};
      break;
    case vb::vbYesNo: buttons = {{QMessageBox::Yes, vb::vbYes}, {QMessageBox::No, vb::vbNo}}; break;
    case vb::vbRetryCancel: buttons = {{QMessageBox::Retry, vb::vbRetry}, {QMessageBox::Cancel, vb::vbCancel}}; break;
    default: buttons = {{QMessageBox::Ok, vb::vbOK}}; break;
  }
  QMessageBox::StandardButtons set;
  for (const B& b : buttons) set |= b.button;
  box.setStandardButtons(set);
  int defaultIndex = (call.style & vb::vbDefaultButton3) ? 2 : (call.style & vb::vbDefaultButton2) ? 1 : 0;
  if (defaultIndex < static_cast<int>(buttons.size())) box.setDefaultButton(buttons[defaultIndex].button);
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  for (const B& b : buttons)
    if (clicked == box.button(b.button)) return b.answer;
  // Closed with Escape or the close box: the cancelling answer, as Windows gives it.
  if (set.testFlag(QMessageBox::Cancel)) return vb::vbCancel;
  if (call.buttons() == vb::vbYesNo) return vb::vbNo;
  return vb::vbOK;
}
}  // namespace

int MsgBox(const QString& text, int style, const QString& title) {
  MsgBoxCall call;
  call.text = text;
  call.style = style;
  call.title = title.isEmpty() ? QString::fromLatin1(kProgramTitle) : title;
  int answer = hook() ? hook()(call) : showDialog(call);
  response = answer;
  return answer;
}

void setMsgBoxHook(MsgBoxHook h) { hook() = std::move(h); }
