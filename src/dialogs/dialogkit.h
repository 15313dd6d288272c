#pragma once
// What the small shared windows have in common: controls placed in twips, the
// dialogs that answer through dialogAnswer, and the pictures they show.

#include <QDialog>
#include <QFont>
#include <QPixmap>
#include <QString>

class QLabel;
class QLineEdit;
class TulnXPButton;

namespace dialogkit {

constexpr int kTwipsPerPixel = 15;
inline int px(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

// Position and size in twips.
void place(QWidget* widget, int left, int top, int width, int height);
// A fixed-size dialog window whose client area is width x height twips.
void fixClientSize(QWidget* window, int width, int height);

QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height);
QLineEdit* textBox(QWidget* parent, const char* name, const QString& toolTip, int left, int top, int width,
                   int height);
TulnXPButton* button(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                     int height);

// Where character `index` of a word-wrapped label's text is drawn, relative to the
// label's parent, and the height of its line. Bold words laid over a sentence and
// labels that continue a sentence are placed with it.
QRect textPlace(const QLabel* label, int index);

// The font of the program's forms.
QFont formFont();

// The hidden parameter box `name` ("Pass1".."Pass4") of a window, or nullptr.
QLineEdit* passBox(QWidget* window, const char* name);

enum class Picture { Delete, Update, Logo, Database, Credits };
QPixmap picture(Picture which, int size);

}  // namespace dialogkit

// A dialog that answers through dialogAnswer: its buttons set the answer and close it;
// closed in any other way (close box, Escape, Alt+F4) it answers True.
class AnswerDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AnswerDialog(QWidget* parent = nullptr);
  void reject() override;

 protected:
  void answer(bool value);  // sets dialogAnswer and closes

 private:
  bool m_answered = false;
};
