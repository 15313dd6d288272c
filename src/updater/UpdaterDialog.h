#pragma once
// What the updater's dialogs share: a fixed, centred, modal window without system
// buttons, the dark backdrop with the title "Virevoda Varid", and labels in green or
// yellow placed in twips (15 twips = 1 pixel).

#include <QDialog>

class QLabel;
class QPushButton;

namespace upd {

class UpdaterDialog : public QDialog {
  Q_OBJECT
 public:
  UpdaterDialog(const QString& name, int widthTwips, int heightTwips, bool backdrop = true);
  // Escape does what this button does; without one, Escape is ignored (the user must
  // answer with a button, as every answer sets the updater's state).
  void reject() override;

 protected:
  QLabel* addLabel(const QString& name, const QString& text, int left, int top, int width, int height,
                   bool yellow = false, bool bold = false);
  QPushButton* addButton(const QString& name, const QString& caption, int left, int top, int width, int height);
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void setEscapeButton(QPushButton* button) { m_escape = button; }

 private:
  bool m_backdrop;
  QPushButton* m_escape = nullptr;
};

}  // namespace upd
