/*
 * Shows a yellow pop-up in which bold values are laid over gaps left in a plain text. Label2 holds
 * the sentences with runs of blanks, and Label3 and Label4 are placed on those gaps by measuring
 * the text before them. One string from InitialCredentials serves as both values.
 */
#include "shell/pswhelp.h"

#include "dialogs/dialogkit.h"
#include "shell/users.h"

#include <QFontMetrics>
#include <QLabel>

namespace {
using dialogkit::px;

// Blanks enough to leave room for `value` set in `bold`.
QString gapFor(const QFontMetrics& plain, const QFontMetrics& bold, const QString& value) {
  // The division rounds up and two blanks are added: a value 50 pixels wide with blanks of 4 gives
  // (50 + 3) / 4 = 13, plus 2, so 15 blanks. The minimum of 1 keeps the divisor from being zero.
  const int blank = qMax(1, plain.horizontalAdvance(QLatin1Char(' ')));
  return QString((bold.horizontalAdvance(value) + blank - 1) / blank + 2, QLatin1Char(' '));
}
}  // namespace

pswhelp::pswhelp() {
  setObjectName(QStringLiteral("pswhelp"));
  setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(255, 255, 192));
  pal.setColor(QPalette::WindowText, Qt::black);
  setPalette(pal);
  setFocusPolicy(Qt::StrongFocus);

  const int width = px(4680);
  const int inner = width - 2 * px(120);
  Label1 = new QLabel(QStringLiteral("Enter the user name and password which have been assigned to you by your "
                                     "system administrator."),
                      this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setWordWrap(true);
  // The height is asked for at the inner width, since the text wraps there.
  Label1->setGeometry(px(120), px(90), inner, Label1->heightForWidth(inner));

  const QString credentials = InitialCredentials();
  QFont boldFont = font();
  boldFont.setBold(true);
  const QFontMetrics plain(font()), bold(boldFont);
  const QString first = QStringLiteral("The initial user ID is ");
  const QString second = QStringLiteral("and the password is the same, ");
  Label2 = new QLabel(first + gapFor(plain, bold, credentials) + QStringLiteral("\n") + second +
                          gapFor(plain, bold, credentials),
                      this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setTextFormat(Qt::PlainText);
  const int top = Label1->geometry().bottom() + px(90);
  Label2->move(px(120), top);
  Label2->adjustSize();

  auto value = [&](const char* name, int x, int y) {
    auto* l = new QLabel(credentials, this);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    l->setFont(boldFont);
    l->move(x, y);
    l->adjustSize();
    return l;
  };
  const int margin = Label2->contentsMargins().left();
  // Each value starts where the plain text before it ends, counted from the label's inner margin.
  // The second sits one line spacing lower.
  Label3 = value("Label3", px(120) + margin + plain.horizontalAdvance(first), top);
  Label4 = value("Label4", px(120) + margin + plain.horizontalAdvance(second), top + plain.lineSpacing());

  // Clicks on the labels are clicks on the pop-up.
  for (QLabel* l : {Label1, Label2, Label3, Label4}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The height follows from Label2, so this has to come after adjustSize.
  setFixedSize(width, Label2->geometry().bottom() + px(120));
}

void pswhelp::keyPressEvent(QKeyEvent*) { close(); }
void pswhelp::mousePressEvent(QMouseEvent*) { close(); }
void pswhelp::focusOutEvent(QFocusEvent*) { close(); }
