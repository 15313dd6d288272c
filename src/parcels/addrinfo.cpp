/*
 * Lays out a read-only window and composes the text for its last field from the row that the mdb
 * service has positioned. otherInfo gathers the notes, history and flags, and otherInfoText turns
 * them into text without touching the database. A lookup must therefore have succeeded on the
 * service before otherInfo is called.
 */
#include "parcels/addrinfo.h"

#include "controls/TulnXPButton.h"
#include "dialogs/dialogkit.h"
#include "parcels/mdb.h"
#include "common/mainfrm.h"

#include <QLineEdit>
#include <QPlainTextEdit>

addrinfo::addrinfo() {
  using namespace dialogkit;
  setObjectName(QStringLiteral("addrinfo"));
  setWindowTitle(QStringLiteral(" Related Information"));
  setModal(true);
  label(this, QStringLiteral("SBL:"), 150, 210);
  Text1 = textBox(this, "Text1", QString(), 1440, 150, 4440, 330);
  label(this, QStringLiteral("Association:"), 150, 600);
  Text2 = textBox(this, "Text2", QString(), 1440, 540, 4440, 330);
  label(this, QStringLiteral("Location:"), 150, 990);
  Text3 = textBox(this, "Text3", QString(), 1440, 930, 4440, 330);
  label(this, QStringLiteral("Other info:"), 150, 1380);
  Text4 = memo(this, "Text4", 1440, 1320, 4440, 2460);
  for (QLineEdit* box : {Text1, Text2, Text3}) box->setReadOnly(true);
  Text4->setReadOnly(true);
  iContinue = button(this, "iContinue", QStringLiteral("Continue"), QStringLiteral(" Exit S-B-L Repository "), 4500,
                     3930, 1380, 390);
  connect(iContinue, &TulnXPButton::Click, this, &QDialog::accept);
  setFixedSize(402, 296);
}

QString addrinfo::otherInfoText(const QString& historical, const QString& notes, int flagsSet) {
  // History "*B2*A1" with notes "ok" and one flag gives permits "B2" and "A1" on two lines, then
  // "ok", an empty line and "ok" again.
  QString permits = historical;
  if (permits.startsWith(QLatin1Char('*'))) permits.remove(0, 1);
  permits.replace(QLatin1Char('*'), QLatin1Char('\n'));
  QString text = QStringLiteral("Associated Permits: ") + permits + QStringLiteral("\nAssociated Notes: ");
  if (!notes.trimmed().isEmpty()) text += notes + QLatin1Char('\n');
  for (int i = 0; i < flagsSet; ++i) text += QLatin1Char('\n') + notes;
  return text;
}

QString addrinfo::otherInfo(mdb& service) {
  const QString notes = service.fieldText(QStringLiteral("NOTES"));
  int flagsSet = 0;
  // The flag tests copy the notes into workPath, but not when a flag is NULL, so text from an
  // earlier parcel is cleared first.
  workPath.clear();
  // This matches the value 1 alone, so a complaint, stored as 2 in the same column, is not
  // counted.
  if (service.SBLHasFailed()) ++flagsSet;
  if (service.SBLHasOther()) ++flagsSet;
  if (service.SBLHasViol()) ++flagsSet;
  return otherInfoText(service.fieldText(QStringLiteral("HISTORICAL")), notes, flagsSet);
}
