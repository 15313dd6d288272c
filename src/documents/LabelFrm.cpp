/*
 * Lets the user pick a label sheet, the first free label on it and the offsets, and passes the
 * choice on through shared label variables. The catalogue fills the list and, in step with it,
 * `labelDefinitionFiles`: list row 0 belongs to slot 1. Selecting a row reads that definition into
 * `m_sheet`, which feeds the description, the offset boxes and the preview, and a click on the
 * preview is turned back into a row and column. Print copies `m_sheet` and the boxes to the shared
 * variables, so they must be read from there once the dialog is gone.
 */
#include "documents/LabelFrm.h"

#include "controls/TulnXPButton.h"
#include "common/msgbox.h"
#include "common/mainfrm.h"
#include "platform/rtf/rtf.h"

#include <QFile>
#include <QGroupBox>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QTextEdit>

#include <cmath>

using namespace dialogkit;

namespace {
const QString kDefaultName = QStringLiteral("Avery® 5160");
const QString kDefaultFile = QStringLiteral("av5160.txt");
// A larger count in the catalogue is cut to this, and the entries beyond it are ignored.
constexpr int kMaxSheets = 10;
constexpr int kMaxPreviewSide = 4000;  // pixels; a preview is a small picture

QString labelsFolder() { return programFolder + QStringLiteral("/labels/"); }

// Seven significant digits hide the noise of a float widened to double: 2.63f shows as 2.63.
// printClick compares box text with this form, so both places must use the same function.
QString shortNumber(double v) { return QString::number(v, 'g', 7); }

// Whole numbers of the files are rounded half to even.
int wholeNumber(const QString& text) {
  const double v = Val(text);
  if (!std::isfinite(v)) return 0;
  // Clamped before the conversion, because a double outside the range of int has no defined
  // result. 2.5 gives 2 and 3.5 gives 4.
  const double r = std::nearbyint(std::clamp(v, -1e9, 1e9));
  return int(r);
}

// Reads at most the first 1 MiB. `*ok` tells only whether the file could be opened; a short or
// empty file still counts as read, so callers check the number of lines.
QStringList readLines(const QString& path, bool* ok) {
  QFile f(path);
  *ok = f.open(QIODevice::ReadOnly);
  if (!*ok) return {};
  QStringList lines = rtf::fromWindows1252(f.read(1 << 20)).split(QLatin1Char('\n'));
  // A final line break leaves one empty entry after the split, which is no line of the file.
  if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
  for (QString& l : lines)
    if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
  return lines;
}

// A picture of the sheet drawn from its geometry, for a sheet without a preview.
QImage drawnSheet(const LabelFrm::Sheet& s, QSize size) {
  QImage img(size, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setPen(Qt::black);
  // An outline covers one pixel more than the width and height given, so both are reduced by 1 to
  // keep the right and bottom edges inside the image.
  p.drawRect(0, 0, size.width() - 1, size.height() - 1);
  const double sheetW = 8.5, sheetH = 11;
  // Pixels per inch on an 8.5 x 11 page. A longer sheet, which sheetRefusal allows up to 14 in,
  // runs off the bottom of the picture.
  const double sx = size.width() / sheetW, sy = size.height() / sheetH;
  // At most 100 x 100 labels are drawn, so a definition with a huge count cannot stall the dialog.
  for (int r = 0; r < std::min(s.down, 100); ++r)
    for (int c = 0; c < std::min(s.across, 100); ++c) {
      // With the default sheet the second column starts at 0.2 + 1 * (2.63 + 0.125) = 2.955 in.
      const double x = s.left + c * (s.width + s.columnGap), y = s.top + r * (s.height + s.rowGap);
      p.drawRect(QRectF(x * sx, y * sy, s.width * sx, s.height * sy));
    }
  return img;
}

// Shows the image it points to, stretched to its own size. It keeps no copy, so the image must
// outlive it on screen, and after a change of image an update() is enough to show the new one.
class PreviewBox : public QWidget {
 public:
  PreviewBox(QWidget* parent, const QImage* image) : QWidget(parent), m_image(image) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!m_image->isNull()) p.drawImage(rect(), *m_image);
  }

 private:
  const QImage* m_image;
};
}  // namespace

LabelFrm::LabelFrm() {
  setObjectName(QStringLiteral("LabelFrm"));
  setFont(formFont());
  setWindowTitle(QStringLiteral(" Labels"));
  fixClientSize(this, 5100, 4560);

  List1 = new QListWidget(this);
  List1->setObjectName(QStringLiteral("List1"));
  place(List1, 120, 240, 3000, 840);
  Picture1 = new PreviewBox(this, &m_preview);
  Picture1->setObjectName(QStringLiteral("Picture1"));
  place(Picture1, 3270, 240, kPictureWidth, kPictureHeight);
  Picture1->installEventFilter(this);
  Text5 = new QTextEdit(this);
  Text5->setObjectName(QStringLiteral("Text5"));
  Text5->setReadOnly(true);
  Text5->setFrameShape(QFrame::NoFrame);
  Text5->setStyleSheet(QStringLiteral("background: palette(button);"));
  Text5->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  place(Text5, 120, 2520, 3000, 1050);  // room for a third line: the note of a refused sheet

  // A frame holding two labelled boxes side by side.
  const auto framePair = [this](const char* name, const QString& title, int top, const char* caption1, const char* box1,
                                const char* caption2, const char* box2, int boxWidth, QLineEdit** first,
                                QLineEdit** second) {
    auto* frame = new QGroupBox(title, this);
    frame->setObjectName(QString::fromLatin1(name));
    place(frame, 120, top, 3000, 615);
    const char* captions[] = {caption1, caption2};
    const char* boxes[] = {box1, box2};
    QLineEdit** out[] = {first, second};
    // The second pair sits 1320 twips to the right of the first: captions at 120 and 1440, boxes
    // at 720 and 2040.
    for (int i = 0; i < 2; ++i) {
      label(frame, "", QString::fromLatin1(captions[i]), 120 + i * 1320, 270, 540, 255)
          ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      *out[i] = textBox(frame, boxes[i], QString(), 720 + i * 1320, 240, boxWidth, 315);
    }
    return frame;
  };
  Frame1 = framePair("Frame1", QStringLiteral(" Label Position "), 1200, "Row:", "Text2", "Col:", "Text1", 495, &Text2,
                     &Text1);
  Frame5 =
      framePair("Frame5", QStringLiteral(" Offset "), 1860, "Top:", "Text4", "Left:", "Text3", 615, &Text4, &Text3);
  for (QLineEdit* box : {Text2, Text1}) box->setMaxLength(2);
  for (QLineEdit* box : {Text4, Text3}) box->setMaxLength(5);
  // One filter serves the four boxes: it screens keys in all of them and checks the offsets when
  // Top or Left loses the focus.
  for (QLineEdit* box : {Text2, Text1, Text4, Text3}) box->installEventFilter(this);

  Command3 = button(this, "Command3", QStringLiteral(" Print"), 1980, 3960, 1335, 405);
  Command2 = button(this, "Command2", QStringLiteral(" Cancel"), 3480, 3960, 1335, 405);
  connect(Command3, &TulnXPButton::Click, this, &LabelFrm::printClick);
  // answer(true) stands for a cancelled dialog; printClick answers false.
  connect(Command2, &TulnXPButton::Click, this, [this]() { answer(true); });
  connect(List1, &QListWidget::currentRowChanged, this, &LabelFrm::selectSheet);

  m_preview = drawnSheet(m_sheet, QSize(px(kPictureWidth), px(kPictureHeight)));
  loadCatalogue();
}

// Unloading on both sides of exec() gives each showing a new dialog, with nothing left of an
// earlier sheet, position or refusal.
void LabelFrm::showModal() {
  unload();
  instance()->exec();
  unload();
}

void LabelFrm::loadCatalogue() {
  for (QString& f : labelDefinitionFiles) f.clear();
  bool ok = false;
  const QStringList lines = readLines(labelsFolder() + QStringLiteral("catalog.txt"), &ok);
  int n = ok && !lines.isEmpty() ? wholeNumber(lines.first().trimmed()) : 0;
  n = std::min(n, kMaxSheets);
  int i = 0;
  for (; i < n; ++i) {
    const qsizetype at = 1 + 2 * i;
    if (at >= lines.size()) break;
    List1->addItem(lines[at].trimmed());
    if (at + 1 >= lines.size()) {
      // The name is already in the list, so it is counted. With a count of 2 and the second file
      // name absent, i now equals n, and only `ok = false` still brings in the default sheet
      // below.
      ++i;
      ok = false;
      break;
    }
    labelDefinitionFiles[i + 1] = lines[at + 1].trimmed();
  }
  // Also reached when the catalogue is shorter than its count: with 3 announced and 2 present, the
  // default becomes the third row and takes slot 3, since count() already includes it.
  if (!ok || n <= 0 || i < n) {
    MsgBox(QStringLiteral("Label definition file not found. A default label will be created."));
    List1->addItem(kDefaultName);
    labelDefinitionFiles[std::min(List1->count(), 100)] = kDefaultFile;
  }
}

void LabelFrm::selectSheet(int index) {
  // The list reports row -1 when nothing is selected.
  if (index < 0) return;
  const QString name = labelDefinitionFiles[std::clamp(index + 1, 1, 100)];
  Sheet sheet;
  bool ok = false;
  // A name with a slash or backslash is not opened, so definitions come from the labels folder
  // itself. The default geometry of Sheet is then used, as it is when the file cannot be opened.
  const bool plain = !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
  const QStringList lines = plain ? readLines(labelsFolder() + name, &ok) : QStringList();
  QString note;
  if (ok) {
    Sheet read;
    // The ten lines have a fixed order, height before width and column gap before row gap. A
    // shorter file leaves `read` at its defaults, and the length test below then rejects it.
    if (lines.size() >= 10) {
      read.description = lines[0];
      read.bitmap = lines[1].trimmed() + QStringLiteral(".bmp");
      read.across = wholeNumber(lines[2]);
      read.down = wholeNumber(lines[3]);
      read.height = float(Val(lines[4]));
      read.width = float(Val(lines[5]));
      read.top = float(Val(lines[6]));
      read.left = float(Val(lines[7]));
      read.columnGap = float(Val(lines[8]));
      read.rowGap = float(Val(lines[9]));
    }
    const bool complete = lines.size() >= 10 && read.across >= 1 && read.down >= 1 && read.height > 0 && read.width > 0;
    // Labels beyond the paper print as blank sheets: such a definition is refused.
    const QString refusal = complete ? sheetRefusal(read) : QString();
    if (complete && refusal.isEmpty()) {
      sheet = read;
    } else if (complete) {
      note = QStringLiteral("\r\n(") + name + QStringLiteral(" does not fit on a sheet.)");
      // Said once a showing (the dialog is made anew for each), however often the sheet
      // is selected.
      if (!m_refusedSheets.contains(name))
        MsgBox(QStringLiteral("The label sheet ") + name + QStringLiteral(" cannot be used: ") + refusal +
                   QStringLiteral("\r\nThe labels are set for the sheet ") + kDefaultName + QStringLiteral(" instead."),
               vb::vbExclamation, QStringLiteral(" Labels"));
      m_refusedSheets << name;
    } else {
      note = QStringLiteral("\r\n(") + name + QStringLiteral(" is incomplete.)");
    }
  }
  // A sheet taken from a file has at least ".bmp" as its bitmap, so both are empty only when the
  // built-in geometry is in use.
  if (sheet.description.isEmpty() && sheet.bitmap.isEmpty()) sheet.description = kDefaultName;
  m_sheet = sheet;
  Text5->setPlainText(sheet.description + QStringLiteral("\r\n") + QString::number(sheet.across) +
                      QStringLiteral(" across,") + QString::number(sheet.down) + QStringLiteral(" down,") +
                      shortNumber(sheet.height) + QStringLiteral(" x ") + shortNumber(sheet.width) + note);
  Text4->setText(shortNumber(sheet.top));
  Text3->setText(shortNumber(sheet.left));

  QImage image;
  if (!sheet.bitmap.isEmpty()) {
    QImageReader reader(labelsFolder() + sheet.bitmap);
    // The size is asked for before the picture is decoded, so an oversized one is never loaded;
    // the geometry is drawn instead, as for a missing file.
    const QSize size = reader.size();
    if (size.isValid() && size.width() <= kMaxPreviewSide && size.height() <= kMaxPreviewSide) image = reader.read();
  }
  if (!sheet.bitmap.isEmpty() || image.isNull())
    m_preview = image.isNull() ? drawnSheet(sheet, QSize(px(kPictureWidth), px(kPictureHeight))) : image;
  Picture1->update();
}

QString LabelFrm::sheetRefusal(const Sheet& s) {
  const double lengths[] = {s.height, s.width, s.top, s.left, s.columnGap, s.rowGap};
  // This test comes first because a NaN compares false with everything and would pass the limits
  // below.
  for (const double v : lengths)
    if (!std::isfinite(v)) return QStringLiteral("a size in it is no number of inches.");
  // A negative gap or offset would shorten the sums below and let an oversized grid appear to fit.
  for (const double v : {double(s.top), double(s.left), double(s.columnGap), double(s.rowGap)})
    if (v < 0) return QStringLiteral("its offsets and gaps may not be below 0.");
  const auto extent = [](int count, double size, double gap, double offset) {
    return offset + std::max(1, count) * size + (std::max(1, count) - 1) * gap;
  };
  // A hundredth of an inch for the sheets whose sizes are given rounded.
  constexpr double kSlack = 0.01;
  // The default sheet takes 0.2 + 3 * 2.63 + 2 * 0.125 = 8.34 in and fits. With 4 across it would
  // take 11.095 in and be refused; the limit with the slack is 8.51.
  const double wide = extent(s.across, s.width, s.columnGap, s.left);
  if (wide > kSheetWidth + kSlack)
    return QStringLiteral(
               "%1 across, %2 in wide, with the gaps and the left offset take %3 in; a sheet is at most %4 in "
               "wide.")
        .arg(s.across)
        .arg(shortNumber(s.width), shortNumber(wide), shortNumber(kSheetWidth));
  const double length = extent(s.down, s.height, s.rowGap, s.top);
  if (length > kSheetLength + kSlack)
    return QStringLiteral(
               "%1 down, %2 in high, with the gaps and the top offset take %3 in; a sheet is at most %4 in "
               "long.")
        .arg(s.down)
        .arg(shortNumber(s.height), shortNumber(length), shortNumber(kSheetLength));
  return {};
}

void LabelFrm::showEvent(QShowEvent* event) {
  AnswerDialog::showEvent(event);
  List1->setCurrentRow(0);
  // Called directly as well, because setCurrentRow() sends no signal when row 0 is already the
  // current one.
  selectSheet(0);
  Text2->setText(QStringLiteral("1"));
  Text1->setText(QStringLiteral("1"));
  if (labelListMode) {
    Text1->setEnabled(false);
    Text2->setEnabled(false);
  }
}

// Changes the caller's text and returns it: 0.2 becomes "0.4", 3.5 becomes "3", and a value within
// the bounds keeps its spelling.
QString LabelFrm::checkMargins(QString& text) const {
  const double v = Val(text);
  if (v < 0.4) text = QStringLiteral("0.4");
  if (Val(text) > 3) text = QStringLiteral("3");
  return text;
}

void LabelFrm::pictureClick(int x, int y) {
  if (labelListMode) return;
  const int across = std::max(1, m_sheet.across), down = std::max(1, m_sheet.down);
  // For 3 across and 10 down a cell is 555 x 196 twips, with 75 left above the grid and 95 below.
  // A click at (600, 500) gives column 600 / 555 + 1 = 2 and row 425 / 196 + 1 = 3.
  const int w = int(std::nearbyint(double(kPictureWidth) / across));
  const int h = int(std::nearbyint(double(kPictureHeight - 170) / down));
  // With thousands of labels across, the cell width can round to 0; the lower bound of 1 prevents
  // a division by zero.
  int column = int(std::nearbyint(double(x))) / std::max(1, w) + 1;
  int row = int(std::nearbyint(double(y - 75))) / std::max(1, h) + 1;
  // Clicks in the margins go to the nearest label: y = 2129 works out as row 11 and is held to 10.
  row = std::clamp(row, 1, down);
  column = std::clamp(column, 1, across);
  Text2->setText(QString::number(row));
  Text1->setText(QString::number(column));
}

bool LabelFrm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Picture1 && event->type() == QEvent::MouseButtonPress) {
    const QPointF p = static_cast<QMouseEvent*>(event)->position();
    pictureClick(int(p.x() * kTwipsPerPixel), int(p.y() * kTwipsPerPixel));
    return true;
  }
  auto* box = qobject_cast<QLineEdit*>(watched);
  if (!box) return AnswerDialog::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress) {
    // digitKeyFilter (Row, Col) and decimalKeyFilter (Top, Left): text keys other
    // than digits (and "." for offsets) are swallowed.
    const QString text = static_cast<QKeyEvent*>(event)->text();
    const bool decimal = box == Text4 || box == Text3;
    // Backspace and Ctrl+V carry control characters, and arrow keys no text, so they pass. Pasted
    // text is therefore not screened here, and printClick bounds the values itself.
    if (!text.isEmpty() && text.at(0).isPrint()) {
      const QChar c = text.at(0);
      if (!(c.isDigit() && c.unicode() < 128) && !(decimal && c == QLatin1Char('.'))) return true;
    }
  } else if (event->type() == QEvent::FocusOut && (box == Text4 || box == Text3)) {
    QString text = box->text();
    box->setText(checkMargins(text));
  }
  return AnswerDialog::eventFilter(watched, event);
}

void LabelFrm::printClick() {
  const int across = std::max(1, m_sheet.across), down = std::max(1, m_sheet.down);
  const auto clampInt = [](const QString& t, int high) {
    // An empty box means 1, and other values are held to the sheet: with 10 down, 0 becomes 1 and
    // 12 becomes 10.
    const int v = t.trimmed().isEmpty() ? 1 : wholeNumber(t);
    return std::clamp(v, 1, high);
  };
  // What the boxes show is what prints. The sheet's own offsets print as its definition
  // gives them (0.2 in for 30 to a sheet); any other value is held to the bounds, in
  // the box, as leaving the box does.
  const auto offset = [this](QLineEdit* box, float defined) {
    // Compared as text with what selectSheet put in the box. An untouched offset returns the
    // defined float itself, not one read back from its rounded text.
    if (box->text().trimmed() == shortNumber(defined)) return defined;
    QString text = box->text();
    box->setText(checkMargins(text));
    return float(Val(box->text()));
  };
  labelsAcross = m_sheet.across;
  labelsDown = m_sheet.down;
  labelHeight = m_sheet.height;
  labelWidth = m_sheet.width;
  labelColumnGap = m_sheet.columnGap;
  labelRowGap = m_sheet.rowGap;
  labelPreviewBitmap = m_sheet.bitmap;
  labelStartRow = clampInt(Text2->text(), down);
  labelStartColumn = clampInt(Text1->text(), across);
  labelTopOffset = offset(Text4, m_sheet.top);
  labelLeftOffset = offset(Text3, m_sheet.left);
  // Set with the other label values before answer(), so the choice is complete when the dialog
  // closes.
  labelMode = true;
  answer(false);
}
