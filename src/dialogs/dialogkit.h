#pragma once
// What the small shared windows have in common: controls placed in twips, the
// dialogs that answer through dialogAnswer, and the pictures they show.

#include <QDialog>
#include <QFont>
#include <QPixmap>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TulnXPButton;

namespace dialogkit {

constexpr int kTwipsPerPixel = 15;
inline int px(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

// Position and size in twips.
void place(QWidget* widget, int left, int top, int width, int height);
// A fixed-size dialog window whose client area is width x height twips.
void fixClientSize(QWidget* window, int width, int height);

QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height);
// An unnamed caption; without a size it is as large as its text.
QLabel* label(QWidget* parent, const QString& text, int left, int top, int width = 0, int height = 0);
// maxLength 0 leaves the length open.
QLineEdit* textBox(QWidget* parent, const char* name, const QString& toolTip, int left, int top, int width, int height,
                   int maxLength = 0);
// A box of several lines with a vertical scroll bar; Tab moves on to the next control.
QPlainTextEdit* memo(QWidget* parent, const char* name, int left, int top, int width, int height);
TulnXPButton* button(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                     int height);
TulnXPButton* button(QWidget* parent, const char* name, const QString& caption, const QString& toolTip, int left,
                     int top, int width, int height);

// The five parcel key boxes Text1(2) .. Text1(6) (section, block, lot, sublots) in a
// row from (left, top), with their tips and limits and the captions above them.
void keyBoxes(QWidget* parent, int left, int top, const QString& caption = QStringLiteral("Section   Block       Lot"));
// Key box Text1(index), index 2..6, or nullptr.
QLineEdit* keyBox(QWidget* parent, int index);

// Gives a window a fixed client size and puts it in the middle of its screen.
void centreFixed(QWidget* window, int width, int height);
// Puts a top-level window in the middle of its owner, or of the screen without one.
void centreOn(QWidget* window, const QWidget* owner);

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
