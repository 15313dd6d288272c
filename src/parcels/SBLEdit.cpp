#include "parcels/SBLEdit.h"

#include "controls/TulnXPButton.h"
#include "parcels/mdb.h"
#include "parcels/parcelui.h"
#include "common/mainfrm.h"
#include "common/msgbox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTimer>

namespace {
constexpr int kWidth = 440;
constexpr int kHeight13 = 2910 / 15 - 30, kHeight18 = 6000 / 15 - 30;  // client heights
}  // namespace

SBLEdit::SBLEdit() {
  using namespace parcelui;
  setObjectName(QStringLiteral("SBLEdit"));
  setWindowTitle(QStringLiteral(" SBL Repository Edit"));
  setModal(true);
  QLabel* title = label(this, QStringLiteral("SBL Edit"), 8, 2);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  title->adjustSize();
  keyBoxes(this, 8, 36, QStringLiteral("Section     Block       Lot"));
  for (int i = 2; i <= 6; ++i) keyBox(this, i)->setEnabled(false);
  ILocate = button(this, QStringLiteral("ILocate"), QStringLiteral("&Save Changes"), QStringLiteral(" Find a certain Record "),
                   262, 34, 100, 26);
  ICancel = button(this, QStringLiteral("ICancel"), QStringLiteral("&Cancel"), QStringLiteral(" Cancel "), 366, 34, 66, 26);

  const int lx = 8, bx = 112, bw = kWidth - bx - 8;
  label(this, QStringLiteral("Owner:"), lx, 66);
  Text2 = edit(this, QStringLiteral("Text2"), bx, 62, bw, 22, 20);
  label(this, QStringLiteral("Location:"), lx, 90);
  Text5 = edit(this, QStringLiteral("Text5"), bx, 86, bw, 22, 70);
  label(this, QStringLiteral("Permit:"), lx, 114);
  Text4 = edit(this, QStringLiteral("Text4"), bx, 110, 140, 22, 20);
  label(this, QStringLiteral("Notes/Historical:"), lx, 136);
  Text3 = memo(this, QStringLiteral("Text3"), bx, 134, bw, kHeight13 - 134 - 2);

  warning = label(this,
                  QStringLiteral("The tax parcel information below should not be edited unless you are absolutely sure of the "
                                 "values required. GISLINK must follow the format of Latitude coma Longitude. West longitude "
                                 "must be preceded with a negative sign. For example, a location in New York City might be "
                                 "40.737104,-73.993113"),
                  lx, kHeight13 + 2, kWidth - 16, 72);
  warning->setWordWrap(true);
  QFont small = warning->font();
  small.setPointSizeF(small.pointSizeF() - 1);
  warning->setFont(small);
  int y = kHeight13 + 78;
  auto row = [&](const QString& caption, const QString& name, int limit, int width) {
    label(this, caption, lx, y + 4);
    QLineEdit* e = edit(this, name, 150, y, width, 21, limit);
    y += 24;
    return e;
  };
  Text7 = row(QStringLiteral("Contact:"), QStringLiteral("Text7"), 30, kWidth - 158);
  Text6 = row(QStringLiteral("Mailing:"), QStringLiteral("Text6"), 80, kWidth - 158);
  Text8 = row(QStringLiteral("East Grid Coordinates:"), QStringLiteral("Text8"), 8, 100);
  Text9 = row(QStringLiteral("North Grid Coordinates:"), QStringLiteral("Text9"), 8, 100);
  Text10 = row(QStringLiteral("GISLINK"), QStringLiteral("Text10"), 24, 200);

  Text11 = edit(this, QStringLiteral("Text11"), 0, kHeight18 + 40, 200, 22);
  Text11->hide();

  connect(ILocate, &TulnXPButton::Click, this, &SBLEdit::saveChanges);
  connect(ICancel, &TulnXPButton::Click, this, [this] {
    dialogAnswer = true;
    reject();
  });
  setFixedSize(kWidth, kHeight13);
}

void SBLEdit::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (m_filled) return;
  m_filled = true;
  // Nothing to edit: close by itself, leaving the opener's answer as it was.
  if (!fill()) QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
}

bool SBLEdit::fill() {
  QString key = Text11->text();
  mdb::ExtractSBL(this, key);
  if (key.trimmed().isEmpty()) return false;
  mdb* service = mdb::instance();
  if (!service->SBLExists(key)) return false;

  m_key = service->currentKey();
  m_image = service->currentImage();
  m_extended = sblVersion == 18;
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
    setFixedSize(kWidth, kHeight18);
  } else {
    setFixedSize(kWidth, kHeight13);
  }
  return true;
}

void SBLEdit::saveChanges() {
  std::vector<std::pair<QString, QVariant>> values = {
      {QStringLiteral("ASSOC"), Text2->text().trimmed()},
      {QStringLiteral("LOCN1"), Text5->text().trimmed()},
      {QStringLiteral("PERMIT"), Text4->text().trimmed()},
      {QStringLiteral("HISTORICAL"), Text3->toPlainText().trimmed()},
  };
  if (m_extended) {
    values.emplace_back(QStringLiteral("CONTACT"), Text7->text().trimmed());
    values.emplace_back(QStringLiteral("MAILING"), Text6->text().trimmed());
    values.emplace_back(QStringLiteral("GISLINK"), Text10->text().trimmed());
    values.emplace_back(QStringLiteral("EASTCOORD"), Val(Text8->text()));
    values.emplace_back(QStringLiteral("NORTHCOORD"), Val(Text9->text()));
  }
  // The row is found again by its key, whatever another window looked up meanwhile; a
  // refused or failed write keeps the dialog open with what was typed.
  mdb* service = mdb::instance();
  service->locate(m_key, m_image);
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
