#pragma once
// The program's command button. It draws itself completely into a back buffer: fourteen
// drawing styles (ButtonType, the windows use 3), four colour schemes, a caption whose
// ampersand marks the access key ("&&" is a literal ampersand), an optional picture, a
// hover look, a pressed look, a disabled look and an optional toggle behaviour.
//
// Colours are OLE colours (&H00BBGGRR, or a system colour index with the high bit set,
// which maps to a role of the button's palette). Left and Top are in twips, as the
// windows place their controls. Every event hands its arguments by reference: a
// handler (connected directly) may change them and the button acts on what it left.

#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QRegion>
#include <QVariant>
#include <functional>

class QTimer;

class TulnXPButton : public QPushButton {
  Q_OBJECT

 public:
  explicit TulnXPButton(QWidget* parent = nullptr);
  TulnXPButton(const QString& name, const QString& caption, QWidget* parent);
  ~TulnXPButton() override;

  // --- Properties ---
  quint32 BackColor() const { return m_backColor; }
  void setBackColor(quint32 ole);
  quint32 BackOver() const { return m_backOver; }
  void setBackOver(quint32 ole);
  quint32 ForeColor() const { return m_foreColor; }
  void setForeColor(quint32 ole);
  quint32 ForeOver() const { return m_foreOver; }
  void setForeOver(quint32 ole);
  quint32 MaskColor() const { return m_maskColor; }
  void setMaskColor(quint32 ole);
  int ButtonType() const { return m_buttonType; }
  void setButtonType(int style);
  QString Caption() const { return text(); }
  void setCaption(const QString& caption);
  bool Enabled() const { return isEnabled(); }
  void setFontBold(bool on);
  bool FontBold() const { return font().bold(); }
  void setFontItalic(bool on);
  bool FontItalic() const { return font().italic(); }
  void setFontUnderline(bool on);
  bool FontUnderline() const { return font().underline(); }
  void setFontSize(int points);
  int FontSize() const;
  void setFontName(const QString& name);
  QString FontName() const { return font().family(); }
  int ColorScheme() const { return m_colorScheme; }
  void setColorScheme(int scheme);
  bool ShowFocusRect() const { return m_showFocusRect; }
  void setShowFocusRect(bool on);
  int MousePointer() const { return m_mousePointer; }
  void setMousePointer(int pointer);
  QPixmap MouseIcon() const { return m_mouseIcon; }
  void setMouseIcon(const QPixmap& icon);
  // Asking for the handle gives the button a native window of its own.
  WId HWND() { return winId(); }
  bool SoftBevel() const { return m_softBevel; }
  void setSoftBevel(bool on);
  // PictureNormal is shown with the caption; PictureOver replaces it while the mouse is
  // over the button (never on its own). PicturePosition: 0 left of the caption, 1 right,
  // 2 above, 3 below, 4 centred behind it.
  QPixmap PictureNormal() const { return m_pictureNormal; }
  void setPictureNormal(const QPixmap& picture);
  QPixmap PictureOver() const { return m_pictureOver; }
  void setPictureOver(const QPixmap& picture);
  int PicturePosition() const { return m_picturePosition; }
  void setPicturePosition(int position);
  bool UseMaskColor() const { return m_useMaskColor; }
  void setUseMaskColor(bool on);
  bool UseGreyscale() const { return m_useGreyscale; }
  void setUseGreyscale(bool on);
  // 0 none, 1 raised caption, 2 sunken, 3 and higher a drop shadow.
  int SpecialEffect() const { return m_specialEffect; }
  void setSpecialEffect(int effect);
  bool CheckBoxBehaviour() const { return m_checkBoxBehaviour; }
  void setCheckBoxBehaviour(bool on);
  bool Value() const { return m_value; }
  void setValue(bool on);
  QString Version() const { return QStringLiteral("2.0.6"); }
  // Takes picture ImageIndex (1-based) of the window's image list: a child named "IMG"
  // whose "ListImages" property is a list of pictures.
  int ImageIndex() const { return m_imageIndex; }
  void setImageIndex(int index);

  // Container members the windows use.
  QString ToolTipText() const { return toolTip(); }
  void setToolTipText(const QString& tip) { setToolTip(tip); }
  bool Visible() const { return isVisibleTo(parentWidget()); }
  int Left() const;
  int Top() const;
  void setLeft(int twips);
  void setTop(int twips);
  void SetFocus() { setFocus(Qt::OtherFocusReason); }

  // --- Methods ---
  // Lets a caller set several properties with one repaint at the end (Refresh).
  void DisableRefresh() { m_refreshOn = false; }
  void Refresh();

  // The stored settings of a window's button. Keys are matched without regard to case;
  // a missing key takes its documented default. Saving writes every key in load order.
  void ReadProperties(const QVariantMap& bag);
  QList<QPair<QString, QVariant>> WriteProperties() const;

  // The access key taken from the caption (a lower-case letter), or empty.
  QString AccessKey() const { return m_accessKey; }

  // --- Colour arithmetic and palette (COLORREF values &H00BBGGRR) ---
  quint32 ShiftColor(quint32 colour, int amount, bool proportionalBlue) const;
  static quint32 LightenColor(quint32 colour, int alpha);
  static quint32 TranslateColor(quint32 ole, const QPalette& palette);
  quint32 TranslateColor(quint32 ole) const { return TranslateColor(ole, palette()); }

  // Rectangles as the drawing routines use them: right and bottom lie just outside.
  struct GdiRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    GdiRect moved(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    bool operator==(const GdiRect&) const = default;
  };

  struct Palette {
    quint32 FaceColor = 0, LightColor = 0, HighlightColor = 0, ShadowColor = 0, DarkShadowColor = 0;
    quint32 TextColor = 0, TextOverColor = 0, AccentColor = 0, AccentLightColor = 0, MaskRGB = 0, BaseColor = 0;
  };
  const Palette& colors() const { return m_pal; }
  GdiRect CaptionRect() const { return m_captionRect; }
  GdiRect FocusRect() const { return m_focusRect; }
  QPoint PicturePos() const { return {m_pictureX, m_pictureY}; }
  QRegion ButtonRegion() const { return m_region; }
  // The image last painted (what the screen shows).
  const QImage& surface() const { return m_surface; }
  int LastState() const { return m_lastState; }
  bool MouseIsOver() const { return m_mouseIsOver; }

  // Draws the button in state 0 (up) or 2 (pressed); without force only when the state
  // or the caption changed since the last paint.
  void PaintButton(int state, bool force);

  QSize sizeHint() const override;

 signals:
  void Click();
  // Button: 1 left, 2 right, 4 middle (on MouseMove the buttons held). Shift: 1 Shift,
  // 2 Ctrl, 4 Alt. x, Y in pixels from the button's top-left corner.
  void MouseDown(int& Button, int& Shift, float& x, float& Y);
  void MouseMove(int& Button, int& Shift, float& x, float& Y);
  void MouseUp(int& Button, int& Shift, float& x, float& Y);
  void KeyPress(int& KeyAscii);
  void KeyDown(int& KeyCode, int& Shift);
  void KeyUp(int& KeyCode, int& Shift);
  void MouseOver();
  void MouseOut();
  // Tells the host that a stored property changed (named by its bag key).
  void PropertyChanged(const QString& key);

 protected:
  bool event(QEvent* event) override;
  bool hitButton(const QPoint& pos) const override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  void init();
  void repaint0() { PaintButton(0, true); }
  void clickRule();
  void overTimerTick();
  bool IsMouseOver() const;
  void SetAccessKey();
  void SetColors();
  void MeasurePicture();
  void LayoutCaption();
  void PlacePicture();
  void BuildRegion();
  void resizeSteps();
  void CaptureBackground();
  void fontChanged();
  void setColourProperty(quint32& slot, quint32 ole, const char* key);
  void setFlag(bool& slot, bool on, const char* key);
  void setPictureFlag(bool& slot, bool on, const char* key);
  void editFont(const std::function<void(QFont&)>& change);

  // Drawing, all on m_surface.
  void fill(int x, int y, int w, int h, quint32 c);
  void frame(int x, int y, int w, int h, quint32 c);
  void line(int x1, int y1, int x2, int y2, quint32 c);
  void pixel(int x, int y, quint32 c);
  void ellipse(int x, int y, int w, int h, quint32 pen, quint32 brush);
  void gradient(int k, quint32 base, bool proportional, bool upwards);
  void DrawBevel(quint32 h1, quint32 s1, quint32 h2, quint32 s2, int offset, bool single);
  void DrawFocus();
  void cornerPixels(quint32 c);
  void drawStyleUp(int m, bool isDefault);
  void drawStylePressed(bool isDefault);
  void drawStyleDisabled();
  void drawStyle3(int look);
  void DrawCaption(int mode);
  void DrawCaptionFx(const GdiRect& rect);
  void putText(const GdiRect& rect, quint32 c);
  void DrawPicture(int mode);
  void DrawPictureFx(int d, const QPixmap& picture);
  void BlendPicture(int x, int y, int w, int h, const QPixmap& picture, quint32 mask, qint64 colour, bool darkOnly,
                    bool greyscale, bool ghost);
  void raiseMouse(void (TulnXPButton::*signal)(int&, int&, float&, float&), int& button, QMouseEvent* event);

  // Properties.
  quint32 m_backColor = 0xFFFFFF, m_backOver = 0xFFFFFF, m_foreColor = 0, m_foreOver = 0xFF0000, m_maskColor = 0xC0C0C0;
  int m_buttonType = 3, m_colorScheme = 1, m_mousePointer = 0, m_picturePosition = 0, m_specialEffect = 0;
  int m_imageIndex = 0;
  bool m_showFocusRect = true, m_softBevel = false, m_useMaskColor = true, m_useGreyscale = false;
  bool m_checkBoxBehaviour = false, m_value = false, m_hand = true;
  QPixmap m_pictureNormal, m_pictureOver, m_mouseIcon;

  // State.
  int m_width = 0, m_height = 0;
  int m_lastState = 0, m_lastButton = 0, m_lastKeyDown = 0, m_lastCaptionMode = 0;
  QString m_lastCaption, m_accessKey, m_keyedCaption;
  quint32 m_textColour = 0;
  bool m_hasFocus = false, m_mouseIsOver = false, m_refreshOn = true, m_capturing = false;
  bool m_inMouseRelease = false, m_paintedDefault = false, m_painting = false;
  QTimer* m_overTimer = nullptr;
  QImage m_surface, m_background;

  // Palette and geometry.
  Palette m_pal;
  GdiRect m_captionRect, m_pressedCaptionRect, m_focusRect;
  int m_captionWidth = 0, m_captionHeight = 0;
  int m_pictureX = 0, m_pictureY = 0, m_pictureWidth = 0, m_pictureHeight = 0;
  QRegion m_region;
};
