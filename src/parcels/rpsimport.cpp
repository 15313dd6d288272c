/*
 * Previews a tax-roll file in a window and reads it through in one pass that serves two purposes.
 * As an analysis the pass counts the records whose key converts and works out a confidence figure;
 * as an import (mode 2) it hands the same records to the rps table service instead.
 * proceedAndImport runs the import on the file name and target already held by the window, so both
 * are set before ImportIn is called. The outcome reaches other windows through the shared
 * dialogAnswer, where true means cancelled, failed or nothing imported. m_running guards the
 * window against a second pass and against closing halfway.
 */
#include "parcels/rpsimport.h"

#include "controls/TulnXPButton.h"
#include "parcels/mdb.h"
#include "parcels/rollfile.h"
#include "parcels/rps.h"
#include "parcels/taxrollwait.h"
#include "platform/db/connection.h"
#include "platform/db/values.h"
#include "common/msgbox.h"
#include "dialogs/dialogkit.h"
#include "common/mainfrm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <optional>

using dialogkit::place;

namespace {

constexpr int kWidth = 9165;
constexpr int kFullHeight = 4320;  // buttons in view
constexpr int kPassHeight = 3615;  // buttons out of sight
// Taken off both heights to get the client height. 4320 - 405 = 3915 keeps the buttons, which span
// 3300 to 3720, in view; 3615 - 405 = 3210 ends just above them.
constexpr int kFrameHeight = 405;  // title bar and borders, in twips
// Scales the green gauge and the wait window's bar: 30 % gives 1290 twips. 100 % gives 4300, more
// than the red bar's 4005, so the gauge is capped from about 93 % on.
constexpr int kTwipsPerPercent = 43;
constexpr int kRefreshMs = 50;
constexpr int kLinesPerStep = 512;  // lines between looks at the bar and the preview
const QString kCouldNot = QStringLiteral("Could not obtain");

// A label without text used as a coloured block. Without autoFillBackground the palette's Window
// colour would not be painted and the parent would show through.
QLabel* bar(QWidget* parent, const char* name, const QColor& colour, int left, int top, int width, int height) {
  auto* l = dialogkit::label(parent, name, QString(), left, top, width, height);
  l->setAutoFillBackground(true);
  QPalette p = l->palette();
  p.setColor(QPalette::Window, colour);
  l->setPalette(p);
  return l;
}

QLineEdit* box(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height) {
  auto* b = new QLineEdit(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setReadOnly(true);
  place(b, left, top, width, height);
  return b;
}

// Lines wrap at the box's width by QPlainTextEdit's default, so no horizontal bar is needed;
// longer text scrolls vertically.
QPlainTextEdit* memo(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* b = new QPlainTextEdit(kCouldNot, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setReadOnly(true);
  b->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  b->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  place(b, left, top, width, height);
  return b;
}

}  // namespace

rpsimport::rpsimport() {
  setObjectName(QStringLiteral("rpsimport"));
  setWindowTitle(QStringLiteral("Data Preview"));
  setWindowFlag(Qt::Window, true);
  setHeightTwips(kFullHeight);

  m_fileLabel = dialogkit::label(this, "Label1", QStringLiteral("File:"), 120, 165, 600, 255);
  m_file = box(this, "Text1", QString(), 720, 120, 8325, 315);
  // Occupies the same strip at the top as the file label and box, so only one of the two may be
  // visible; showFileRow does the switching.
  m_explanation = dialogkit::label(
      this, "Label9",
      QStringLiteral("Tamro has analyzed the file you have selected and has displayed the last record it could "
                     "construct sensibly. The confidence level is also displayed. A zero confidence level means "
                     "that Tamro does not believe that the file is in the correct format. We do not recommend "
                     "importing a file with a confidence level below 30%."),
      120, 30, 8925, 780);
  m_explanation->setWordWrap(true);
  m_explanation->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QFont small = m_explanation->font();
  small.setPointSizeF(small.pointSizeF() - 1);
  m_explanation->setFont(small);
  m_explanation->setVisible(false);

  dialogkit::label(this, "Label2", QStringLiteral("SBL"), 120, 885, 1545, 255);
  m_sbl = box(this, "Text2", kCouldNot, 1680, 840, 3255, 315);
  dialogkit::label(this, "Label3", QStringLiteral("Association:"), 120, 1290, 1545, 255);
  m_owner = box(this, "Text3", kCouldNot, 1680, 1245, 3255, 315);
  dialogkit::label(this, "Label4", QStringLiteral("Location:"), 120, 1695, 1545, 255);
  m_location = memo(this, "Text4", 1680, 1650, 3255, 750);
  dialogkit::label(this, "Label5", QStringLiteral("Contact Address:"), 120, 2505, 1545, 255);
  m_mailing = memo(this, "Text5", 1680, 2460, 3255, 750);

  m_targetCaption = dialogkit::label(this, "Label8", QStringLiteral("Target SWIS"), 5190, 885, 3000, 255);
  m_targetCaption->setVisible(false);
  dialogkit::label(this, "Label6", QStringLiteral("Records Read:"), 5190, 1695, 1620, 255);
  m_records = box(this, "Text6", QStringLiteral("0"), 6840, 1650, 1455, 315);
  dialogkit::label(this, "Label7", QStringLiteral("Confidence Level:"), 5190, 2085, 1620, 255);
  m_confidenceText = dialogkit::label(this, "Label10", QStringLiteral("0 %"), 6840, 2085, 1455, 255);
  // The gauge starts right of the preview boxes, under its caption.
  m_red = bar(this, "Shape1", QColor(0xE0, 0x20, 0x20), 5100, 2460, 4005, 195);
  // Must be created after the red bar: later siblings are stacked on top, and both start at the
  // same corner. It begins as a 30-twip sliver and refresh in ImportIn widens it.
  m_green = bar(this, "Shape2", QColor(0x20, 0xB0, 0x30), 5100, 2460, 30, 195);

  // The grid values only ride along; they are not part of the preview.
  m_east = box(this, "Text7", QString(), kWidth + 300, 120, 1200, 315);
  m_north = box(this, "Text8", QString(), kWidth + 300, 480, 1200, 315);
  m_east->setVisible(false);
  m_north->setVisible(false);

  m_cancel = dialogkit::button(this, "iCancel", QStringLiteral("Cancel Import "), 4740, 3300, 2055, 420);
  m_proceed = dialogkit::button(this, "iImport", QStringLiteral("Proceed and Import "), 6900, 3300, 2145, 420);
  connect(m_cancel, &TulnXPButton::Click, this, &rpsimport::cancelImport);
  connect(m_proceed, &TulnXPButton::Click, this, &rpsimport::proceedAndImport);
}

void rpsimport::setHeightTwips(int twips) { dialogkit::fixClientSize(this, kWidth, twips - kFrameHeight); }

void rpsimport::setFileName(const QString& file) { m_file->setText(file); }
QString rpsimport::fileName() const { return m_file->text(); }

// An empty target means that records of every SWIS code are taken; the caption is then hidden. The
// value stays in place between the analysis and the import, so both filter alike.
void rpsimport::setTarget(const QString& swis) {
  m_target = swis;
  m_targetCaption->setText(QStringLiteral("Target SWIS ") + swis);
  m_targetCaption->setVisible(!swis.isEmpty());
}

void rpsimport::showFileRow(bool on) {
  m_fileLabel->setVisible(on);
  m_file->setVisible(on);
  m_explanation->setVisible(!on);
}

// Two decimals are always kept: 45.678 gives "45.68 %", 0.5 gives ".50 %" and 0 gives ".00 %". A
// value such as 10.5 keeps its zero, because only a leading "0." is cut.
QString rpsimport::confidenceText(float confidence) {
  QString s = QString::number(double(confidence), 'f', 2);
  // "##.#0" has no digit that must show before the point.
  if (s.startsWith(QLatin1String("0."))) s.remove(0, 1);
  return s + QStringLiteral(" %");
}

// A null p means no record line has come in since the last call: the boxes keep the previous
// record and only the count is renewed.
void rpsimport::showResults(const Preview* p) {
  if (p) {
    m_sbl->setText(p->sbl);
    m_owner->setText(p->owner);
    m_location->setPlainText(p->location);
    m_mailing->setPlainText(p->mailing);
    m_east->setText(p->east);
    m_north->setText(p->north);
  }
  m_records->setText(QString::number(m_count));
}

void rpsimport::hideImportDialog() {
  if (rps* dialog = rps::existing(); dialog && dialog->isVisible()) dialog->hide();
}

void rpsimport::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  hideImportDialog();
}

void rpsimport::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // ActivationChange arrives both when the window gains and when it loses activation; the
  // isActiveWindow test keeps only the gain.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) hideImportDialog();
}

void rpsimport::closeEvent(QCloseEvent* event) {
  // A pass in progress finishes (or rolls back) before the window may go.
  if (m_running) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

// Mode 2 imports, any other value analyses. Returns true when the whole file was read and, for an
// import, stored. That includes a pass that found no records, so a caller importing must check
// dialogAnswer as well. A call made while a pass is running returns false and leaves dialogAnswer
// as it was.
bool rpsimport::ImportIn(int mode) {
  if (m_running) return false;
  const bool importing = mode == 2;
  if (importing && AdminOnlyRefused(QStringLiteral("import tax parcels"))) {
    dialogAnswer = true;
    return false;
  }
  m_count = 0;
  m_confidence = 0;

  const QString file = m_file->text().trimmed();
  roll::LineReader reader;
  QString why;
  // Opened before m_running is set, because closeEvent would otherwise ignore the close() below.
  if (!reader.open(file, &why)) {
    MsgBox(why + QLatin1Char('\n') +
               (importing ? QStringLiteral("Nothing has been imported.")
                          : QStringLiteral("The file cannot be analyzed.")),
           vb::vbExclamation, QStringLiteral(" Import Tax Parcels"));
    dialogAnswer = true;
    if (!importing) close();  // an analysis that could not start leaves no window behind
    return false;
  }
  m_running = true;
  m_cancel->setEnabled(false);
  m_proceed->setEnabled(false);
  // Restores the flag and the buttons on every way out of ImportIn. It acts last, so the window
  // still refuses to close while the message boxes below are up, and is free to close once the
  // caller has control again.
  struct Running {
    rpsimport* w;
    ~Running() {
      w->m_running = false;
      w->m_cancel->setEnabled(true);
      w->m_proceed->setEnabled(true);
    }
  } running{this};

  if (!importing) setHeightTwips(kPassHeight);
  if (!isVisible()) dialogkit::centreOn(this, QApplication::activeWindow());
  show();
  raise();

  rps* table = nullptr;
  // The pass itself; gives the reason it stopped, or "" when it read the whole file.
  auto pass = [&]() -> QString {
    // Lives only as long as the pass, so the wait window is gone before a failure message or
    // result is shown.
    TaxRollWait wait(importing ? QStringLiteral("Importing Data..") : QStringLiteral("Analyzing File.."));
    QString stamp;
    // Used on import paths only, as table is null during an analysis. It takes lastError() at
    // once, before abandonImport is called further down.
    auto stoppedAt = [&](qint64 line, const QString& key) {
      return QStringLiteral("The import stopped at line ") + QString::number(line) + QStringLiteral(" of ") +
             QDir::toNativeSeparators(file) + QStringLiteral(" (parcel ") + key + QStringLiteral("):") +
             QLatin1Char('\n') + table->lastError();
    };
    if (importing) {
      table = rps::instance();
      if (!table->connection() && !table->resetRPSsbl()) return table->lastError();
      if (!table->beginImport()) return table->lastError();
      stamp = db::toBindable(Now()).toString();  // one import, one moment
    }
    const qint64 size = reader.size();
    qint64 accepted = 0, readChars = 0;
    // The target as the file's bytes: a target with a character the file cannot hold
    // matches no line.
    QByteArray target;
    const bool everySwis = m_target.isEmpty();
    // The conversion has to fill target before the view below is made, since the view points into
    // its storage. If it fails, the file is still read to its end but no line matches and the
    // count stays 0.
    const bool targetReadable = everySwis || roll::toWindows1252(m_target, &target);
    const std::string_view targetBytes(target.constData(), size_t(target.size()));
    std::string lastRecord;  // the last record line read, shown in the preview
    bool haveNew = false;
    QElapsedTimer sinceRefresh;
    sinceRefresh.start();
    // Decodes only the latest record line, and only if one has arrived since the last refresh,
    // which keeps the cost low on long files.
    auto refresh = [&]() {
      Preview last;
      if (haveNew) {
        const QString text = roll::fromWindows1252(lastRecord.data(), qsizetype(lastRecord.size()));
        last = {roll::getSBL(text),     roll::getOwner(text), roll::getLoc(text),
                roll::getMailing(text), roll::getEGrid(text), roll::getNGrid(text)};
      }
      showResults(haveNew ? &last : nullptr);
      haveNew = false;
      if (!importing && m_count > 0) {
        m_confidenceText->setText(confidenceText(m_confidence));
        // Full confidence would run past the red bar and the window's edge.
        m_green->resize(qMin(m_red->width(), dialogkit::px(int(m_confidence * kTwipsPerPercent))), m_green->height());
      }
      sinceRefresh.restart();
    };
    auto showProgress = [&]() {
      // Follows all lines read, whether accepted or not: half the file gives 50 * 43 = 2150. An
      // empty file is skipped to avoid dividing by zero.
      if (size > 0) wait.setBar(double(readChars) / double(size) * 100.0 * kTwipsPerPercent);
    };
    // Each line is read once, from its bytes; only the preview decodes one now and then.
    roll::LineReader::Bytes line;
    roll::bytes::Record record;
    std::string key;
    int sinceProgress = 0;
    while (reader.next(&line)) {
      readChars += line.length;
      if (roll::bytes::isRecord(line.text) && targetReadable &&
          (everySwis || roll::bytes::swis(line.text) == targetBytes)) {
        // Copied, because refresh decodes it later, when the reader has moved on to other lines.
        lastRecord.assign(line.text);
        haveNew = true;
        // A key that does not convert ("invalid SBL") is shown, but neither counted nor stored.
        if (importing ? roll::bytes::takeApart(line.text, &record) : roll::bytes::storedKey(line.text, &key)) {
          ++m_count;
          if (importing) {
            if (!table->stageRecord(record, line.number))
              return stoppedAt(line.number, QString::fromStdString(record.key));
          } else {
            accepted += line.length;
            // The share of the file's size made up by counted lines: 4,500 of 10,000 bytes gives
            // 45 %. Lines of another SWIS code, or with a key that does not convert, add nothing
            // and so keep the figure down.
            m_confidence = float(double(accepted) / double(size) * 100.0);
          }
        }
      }
      // The clock is looked at only once in 512 lines, and the preview is then redrawn at most
      // every 50 ms. A shorter file is first shown by the calls after the loop.
      if (++sinceProgress == kLinesPerStep) {
        sinceProgress = 0;
        showProgress();
        if (sinceRefresh.elapsed() >= kRefreshMs) refresh();
      }
    }
    // The loop also ends on a read error. Checking here, ahead of finishImport, keeps a partly
    // read file from being brought into the table.
    if (!reader.error().isEmpty()) return reader.error();
    showProgress();
    refresh();
    if (importing) {
      qint64 line = 0;
      QString key;
      // line stays 0 unless finishImport can name the record that was refused; then only the
      // table's own error is reported.
      if (!table->finishImport(stamp, &line, &key)) return line > 0 ? stoppedAt(line, key) : table->lastError();
    }
    return QString();
  };
  const QString failure = pass();
  reader.close();
  if (!failure.isEmpty()) {
    // table is set only by an import, also when opening the table or beginImport failed, so
    // abandonImport has to cope with an import that never began.
    if (table) table->abandonImport();  // an import that stops has written nothing
    MsgBox(failure + QLatin1Char('\n') +
               (importing ? QStringLiteral("Nothing has been imported.") : QStringLiteral("The analysis has stopped.")),
           vb::vbCritical, QStringLiteral(" Import Tax Parcels"));
    dialogAnswer = true;
    // A failed analysis leaves the window open with what was read so far, but without the button
    // to import it. After a failed import the caller closes the window.
    if (!importing) {
      setHeightTwips(kFullHeight);
      showFileRow(false);
      m_proceed->setVisible(false);
    }
    return false;
  }

  if (!importing) {
    setHeightTwips(kFullHeight);
    showFileRow(false);
    m_proceed->setVisible(m_count > 0);
    if (m_count == 0)
      MsgBox(QStringLiteral("Tamro found no usable tax parcel records in ") + QDir::toNativeSeparators(file) +
                 QLatin1Char('.'),
             vb::vbExclamation, QStringLiteral(" Import Tax Parcels"));
  } else {
    // An import that matched no record counts as not done, so proceedAndImport leaves imported.txt
    // and the dashboard alone.
    dialogAnswer = m_count == 0;
  }
  place(m_targetCaption, 5190, 1260, 3000, 255);
  return true;
}

// ---------------------------------------------------------------------------------

void rpsimport::cancelImport() {
  dialogAnswer = true;
  close();
}

// Reads the file a second time from the start; nothing is carried over from the analysis but the
// file name and the target.
void rpsimport::proceedAndImport() {
  setHeightTwips(kPassHeight);
  showFileRow(true);
  const bool done = ImportIn(2);
  if (done && !dialogAnswer) {
    const QString marker = QDir(dataFolder).filePath(QStringLiteral("imported.txt"));
    // imported.txt holds the date of the last import on its first line and the record count on its
    // second. It must be read before it is rewritten below, or the previous date would be lost. A
    // date that does not parse is passed over silently.
    if (FileExists(marker)) {
      QStringList lines;
      if (ReadTextLines(marker, &lines) && !lines.isEmpty()) {
        const QDateTime previous = ParseGeneralDate(lines.first());
        if (previous.isValid())
          MsgBox(QStringLiteral("Completed. Previous update was ") + GeneralDate(previous), vb::vbOKOnly);
      }
    }
    const QString count = m_records->text();
    // The rows are already stored by now, so a marker that cannot be written is reported and the
    // rest still goes ahead.
    if (QString why; !WriteTextLines(marker, {GeneralDate(Now()), count}, &why))
      MsgBox(QStringLiteral("The record of this import could not be written to ") + QDir::toNativeSeparators(marker) +
                 QStringLiteral(": ") + why,
             vb::vbExclamation);
    MsgBox(QStringLiteral("Completed. ") + count + QStringLiteral(" records processed."), vb::vbOKOnly);
    // The dashboard's commands that work on imported parcels.
    if (QWidget* dashboard = FindWindow(QStringLiteral("scheduler"))) {
      for (const char* name : {"viewparcel", "syncSBL"})
        if (auto* action = dashboard->findChild<QAction*>(QString::fromLatin1(name))) action->setVisible(true);
    }
    rpsImported = true;
  }
  // Closes after success and failure alike. This works because ImportIn has cleared m_running by
  // the time it returns.
  close();
}

// ---------------------------------------------------------------------------------

QString rpsimport::getSwis(const QString& line) { return roll::getSwis(line); }
QString rpsimport::getSBL(const QString& line) { return roll::getSBL(line); }
// Takes the text by reference and passes it on as such, so a change made by roll::cleanSBL shows
// in the caller's string; StripMe below does the same.
QString rpsimport::cleanSBL(QString& text) { return roll::cleanSBL(text); }
QString rpsimport::getEGrid(const QString& line) { return roll::getEGrid(line); }
QString rpsimport::getNGrid(const QString& line) { return roll::getNGrid(line); }
QString rpsimport::getLoc(const QString& line) { return roll::getLoc(line); }
QString rpsimport::getOwner(const QString& line) { return roll::getOwner(line); }
QString rpsimport::getMailing(const QString& line) { return roll::getMailing(line); }
QString rpsimport::StripNonNum(const QString& text) { return roll::StripNonNum(text); }
QString rpsimport::StripMe(QString& text) { return roll::StripMe(text); }
QString rpsimport::makeName(const QString& text) { return roll::makeName(text); }
