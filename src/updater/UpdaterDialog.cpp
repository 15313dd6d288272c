/*
 * Gives the updater's dialogs their common window, widgets and closing behaviour. A derived
 * constructor passes its size in twips, then places its texts and buttons through addLabel and
 * addButton, which make them children of the dialog so that Qt deletes them with it. Qt calls
 * showEvent and paintEvent when the window appears, and Escape arrives in reject.
 */
#include "updater/UpdaterDialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace upd {
namespace {
// Integer division drops the remainder: 4530 twips give 302 pixels, 20 give 1 and 14 give 0.
int px(int twips) { return twips / 15; }
}  // namespace

UpdaterDialog::UpdaterDialog(const QString& name, int widthTwips, int heightTwips, bool backdrop)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_backdrop(backdrop) {
  setObjectName(name);
  setModal(true);
  setFixedSize(px(widthTwips), px(heightTwips));
}

QLabel* UpdaterDialog::addLabel(const QString& name, const QString& text, int left, int top, int width, int height,
                                bool yellow, bool bold) {
  auto* label = new QLabel(text, this);
  label->setObjectName(name);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setGeometry(px(left), px(top), px(width), px(height));
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, yellow ? QColor(255, 255, 0) : QColor(0, 255, 0));
  label->setPalette(pal);
  if (bold) {
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
  }
  return label;
}

QPushButton* UpdaterDialog::addButton(const QString& name, const QString& caption, int left, int top, int width,
                                      int height) {
  auto* button = new QPushButton(caption, this);
  button->setObjectName(name);
  // In a QDialog a push button is auto-default unless told otherwise, and Enter could then press
  // one the user did not choose.
  button->setAutoDefault(false);
  button->setGeometry(px(left), px(top), px(width), px(height));
  return button;
}

void UpdaterDialog::reject() {
  // A click runs the same slots as the mouse would, so the answer is recorded before the dialog
  // closes.
  if (m_escape) m_escape->click();
}

void UpdaterDialog::paintEvent(QPaintEvent* event) {
  if (!m_backdrop) return QDialog::paintEvent(event);
  QPainter p(this);
  QLinearGradient g(0, 0, 0, height());
  g.setColorAt(0, QColor(10, 30, 70));
  g.setColorAt(1, QColor(0, 8, 24));
  p.fillRect(rect(), g);
  QFont f = font();
  f.setPointSizeF(f.pointSizeF() * 1.6);
  f.setBold(true);
  f.setItalic(true);
  p.setFont(f);
  p.setPen(QColor(0, 255, 0));
  p.drawText(QRect(0, 4, width(), 30), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Virevoda Varid"));
}

void UpdaterDialog::showEvent(QShowEvent* event) {
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  QDialog::showEvent(event);
}

}  // namespace upd
