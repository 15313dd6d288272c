#pragma once
// The program's command button. Windows use its caption (an ampersand marks the
// access key, "&&" is a literal ampersand), tool tip, optional picture, Enabled,
// Visible, Left and Top, and its Click and MouseDown events.
//
// Left and Top are in twips, as the windows place their controls. Mouse and key
// events hand their arguments by reference so that a handler can change them.

#include <QPixmap>
#include <QPushButton>

class TulnXPButton : public QPushButton {
  Q_OBJECT

 public:
  explicit TulnXPButton(QWidget* parent = nullptr);
  TulnXPButton(const QString& name, const QString& caption, QWidget* parent);

  QString Caption() const { return text(); }
  void setCaption(const QString& caption);
  QString ToolTipText() const { return toolTip(); }
  void setToolTipText(const QString& tip) { setToolTip(tip); }

  // Picture shown with the caption; PictureOver replaces it while the mouse is over
  // the button. PicturePosition: 0 left of the caption, 1 right, 2 above, 3 below,
  // 4 centred behind it.
  QPixmap PictureNormal() const { return m_pictureNormal; }
  void setPictureNormal(const QPixmap& picture);
  QPixmap PictureOver() const { return m_pictureOver; }
  void setPictureOver(const QPixmap& picture);
  int PicturePosition() const { return m_picturePosition; }
  void setPicturePosition(int position);

  bool Enabled() const { return isEnabled(); }
  bool Visible() const { return isVisibleTo(parentWidget()); }
  int Left() const;
  int Top() const;
  void setLeft(int twips);
  void setTop(int twips);
  void SetFocus() { setFocus(Qt::OtherFocusReason); }
  QString Version() const { return QStringLiteral("2.0.6"); }

  QSize sizeHint() const override;

 signals:
  void Click();
  // Button: 1 left, 2 right, 4 middle. Shift: 1 Shift, 2 Ctrl, 4 Alt. x, Y in pixels.
  void MouseDown(int& Button, int& Shift, float& x, float& Y);
  void MouseUp(int& Button, int& Shift, float& x, float& Y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void init();
  void raiseMouse(bool down, QMouseEvent* event);

  QPixmap m_pictureNormal;
  QPixmap m_pictureOver;
  int m_picturePosition = 0;
  bool m_mouseIsOver = false;
};
