/*
 * Edits one existing parcel row: owner, location, permit and notes, plus contact, mailing, grid
 * coordinates and GISLINK when sblVersion is 18. The first show event calls fill, which looks up
 * the key in Text11, loads the boxes and keeps the row's key and image. saveChanges hands both
 * back to the shared parcel service to find the row again before it writes the boxes. dialogAnswer
 * turns false after a successful save and true on the Cancel button.
 */
#include "parcels/SBLEdit.h"

#include "controls/TulnXPButton.h"
#include "dialogs/dialogkit.h"
#include "parcels/mdb.h"
#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "parcels/taxrollwait.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTimer>

namespace {
// Client sizes in twips; the window grows from the first height to the second when it
// shows the tax parcel details. Both are taller by kNotesLines than the classic form so
// that the notes box shows several lines.
constexpr int kNotesLines = 600;
constexpr int kWidth = 6600;
// These come to 3060 and 6150 twips. The constructor lays out the tax rows below 3060 in either
// case, so the shorter window simply cuts them off.
constexpr int kHeight13 = 2910 - 450 + kNotesLines, kHeight18 = 6000 - 450 + kNotesLines;
}  // namespace

SBLEdit::SBLEdit() {
  using namespace dialogkit;
  setObjectName(QStringLiteral("SBLEdit"));
  setWindowTitle(QStringLiteral(" SBL Repository Edit"));
  setModal(true);
  QLabel* title = label(this, QStringLiteral("SBL Edit"), 120, 30);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  title->adjustSize();
  keyBoxes(this, 120, 540, QStringLiteral("Section     Block       Lot"));
  // The key boxes only show which parcel is open; the save goes by m_key, not by their text.
  for (int i = 2; i <= 6; ++i) keyBox(this, i)->setEnabled(false);
  ILocate = button(this, "ILocate", QStringLiteral("&Save Changes"), QStringLiteral(" Find a certain Record "), 3930,
                   510, 1500, 390);
  ICancel = button(this, "ICancel", QStringLiteral("&Cancel"), QStringLiteral(" Cancel "), 5490, 510, 990, 390);

  const int lx = 120, bx = 1680, bw = kWidth - bx - 120;
  label(this, QStringLiteral("Owner:"), lx, 990);
  Text2 = textBox(this, "Text2", QString(), bx, 930, bw, 330, 20);
  label(this, QStringLiteral("Location:"), lx, 1350);
  Text5 = textBox(this, "Text5", QString(), bx, 1290, bw, 330, 70);
  label(this, QStringLiteral("Permit:"), lx, 1710);
  Text4 = textBox(this, "Text4", QString(), bx, 1650, 2100, 330, 20);
  label(this, QStringLiteral("Notes/Historical:"), lx, 2040);
  Text3 = memo(this, "Text3", bx, 2010, bw, kHeight13 - 2010 - 30);

  warning = label(this,
                  QStringLiteral(
                      "The tax parcel information below should not be edited unless you are absolutely sure of the "
                      "values required. GISLINK must follow the format of Latitude coma Longitude. West longitude "
                      "must be preceded with a negative sign. For example, a location in New York City might be "
                      "40.737104,-73.993113"),
                  lx, kHeight13 + 30, kWidth - 240, 1080);
  warning->setWordWrap(true);
  QFont small = warning->font();
  small.setPointSizeF(small.pointSizeF() - 1);
  warning->setFont(small);
  int y = kHeight13 + 1170;
  // Adds one captioned box and moves y, captured by reference, down 360 for the next. The first
  // row starts at 3060 + 1170 = 4230 and the fifth at 5670, ending at 5985, inside the taller
  // window's 6150.
  auto row = [&](const QString& caption, const char* name, int limit, int width) {
    label(this, caption, lx, y + 60);
    QLineEdit* e = textBox(this, name, QString(), 2250, y, width, 315, limit);
    y += 360;
    return e;
  };
  Text7 = row(QStringLiteral("Contact:"), "Text7", 30, kWidth - 2370);
  Text6 = row(QStringLiteral("Mailing:"), "Text6", 80, kWidth - 2370);
  Text8 = row(QStringLiteral("East Grid Coordinates:"), "Text8", 8, 1500);
  Text9 = row(QStringLiteral("North Grid Coordinates:"), "Text9", 8, 1500);
  Text10 = row(QStringLiteral("GISLINK"), "Text10", 24, 3000);

  Text11 = textBox(this, "Text11", QString(), 0, kHeight18 + 600, 3000, 330);
  Text11->hide();

  connect(ILocate, &TulnXPButton::Click, this, &SBLEdit::saveChanges);
  connect(ICancel, &TulnXPButton::Click, this, [this] {
    dialogAnswer = true;
    reject();
  });
  setFixedSize(dialogkit::px(kWidth), dialogkit::px(kHeight13));
}

// Fills on the first show only, since a repeated fill would overwrite typed text. Text11 must
// therefore hold the key before the window is shown. The zero timer closes the window from the
// event loop, after the show event has finished.
void SBLEdit::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (m_filled) return;
  m_filled = true;
  // Nothing to edit: close by itself, leaving the opener's answer as it was.
  if (!fill()) QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
}

// Gives false for a blank key or one the service does not find. saveChanges calls it again to
// reload a changed row, which renews m_key and m_image together.
bool SBLEdit::fill() {
  QString key = Text11->text();
  mdb::ExtractSBL(this, key);
  if (key.trimmed().isEmpty()) return false;
  mdb* service = mdb::instance();
  if (!service->SBLExists(key)) return false;

  // SBLExists has to come first: the key, image and fields read from here on belong to the row it
  // found.
  m_key = service->currentKey();
  m_image = service->currentImage();
  m_extended = sblVersion == 18;
  // The limits are set before the texts because QLineEdit cuts text to its current limit: with a
  // column width of 30, an owner of 25 characters would lose 5 under the constructor's limit of
  // 20.
  Text2->setMaxLength(mdb::ownerWidth());
  Text5->setMaxLength(mdb::locationWidth());
  Text2->setText(service->fieldText(QStringLiteral("ASSOC")));
  Text5->setText(service->fieldText(QStringLiteral("LOCN1")));
  Text4->setText(service->fieldText(QStringLiteral("PERMIT")));
  Text3->setPlainText(service->fieldText(QStringLiteral("HISTORICAL")));
  if (m_extended) {
    Text7->setText(service->fieldText(QStringLiteral("CONTACT")));
    Text6->setText(service->fieldText(QStringLiteral("MAILING")));
    Text8->setText(service->fieldText(QStringLiteral("EASTCOORD")));
    Text9->setText(service->fieldText(QStringLiteral("NORTHCOORD")));
    Text10->setText(service->fieldText(QStringLiteral("GISLINK")));
    setFixedSize(dialogkit::px(kWidth), dialogkit::px(kHeight18));
  } else {
    setFixedSize(dialogkit::px(kWidth), dialogkit::px(kHeight13));
  }
  return true;
}

void SBLEdit::saveChanges() {
  if (AdminOnlyRefused(QStringLiteral("edit parcels of the S-B-L Repository"))) return;
  std::vector<std::pair<QString, QVariant>> values = {
      {QStringLiteral("ASSOC"), Text2->text().trimmed()},
      {QStringLiteral("LOCN1"), Text5->text().trimmed()},
      {QStringLiteral("PERMIT"), Text4->text().trimmed()},
      {QStringLiteral("HISTORICAL"), Text3->toPlainText().trimmed()},
  };
  // The tax columns are written only if fill loaded them; otherwise their boxes were never filled
  // and the columns stay out of the update.
  if (m_extended) {
    values.emplace_back(QStringLiteral("CONTACT"), Text7->text().trimmed());
    values.emplace_back(QStringLiteral("MAILING"), Text6->text().trimmed());
    values.emplace_back(QStringLiteral("GISLINK"), Text10->text().trimmed());
    // The coordinates go through Val, while the other columns are passed as trimmed text.
    values.emplace_back(QStringLiteral("EASTCOORD"), Val(Text8->text()));
    values.emplace_back(QStringLiteral("NORTHCOORD"), Val(Text9->text()));
  }
  // The row is found again by its key, whatever another window looked up meanwhile; a
  // refused or failed write keeps the dialog open with what was typed.
  mdb* service = mdb::instance();
  service->locate(m_key, m_image);
  // The && chain asks only after a Changed error and reloads only on Yes. If the reload finds no
  // row, the dialog closes as rejected; if it succeeds, the next save starts from the new image.
  // After No, the typed text and the old image both stay.
  if (!service->writeFields(values)) {
    // Saved meanwhile on another workstation: what was typed stays unless the user
    // asks for the record as it now stands.
    if (service->lastErrorKind() == db::ErrorKind::Changed &&
        MsgBox(QStringLiteral("Load the parcel as it is now saved? What you typed here will be replaced."),
               vb::vbYesNo | vb::vbQuestion, QStringLiteral(" SBL changed")) == vb::vbYes &&
        !fill())
      done(QDialog::Rejected);
    return;
  }
  dialogAnswer = false;
  accept();
}
