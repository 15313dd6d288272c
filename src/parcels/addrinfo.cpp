#include "parcels/addrinfo.h"

#include "controls/TulnXPButton.h"
#include "parcels/mdb.h"
#include "parcels/parcelui.h"
#include "common/mainfrm.h"

#include <QLineEdit>
#include <QPlainTextEdit>

addrinfo::addrinfo() {
  using namespace parcelui;
  setObjectName(QStringLiteral("addrinfo"));
  setWindowTitle(QStringLiteral(" Related Information"));
  setModal(true);
  label(this, QStringLiteral("SBL:"), 10, 14);
  Text1 = edit(this, QStringLiteral("Text1"), 96, 10, 296, 22);
  label(this, QStringLiteral("Association:"), 10, 40);
  Text2 = edit(this, QStringLiteral("Text2"), 96, 36, 296, 22);
  label(this, QStringLiteral("Location:"), 10, 66);
  Text3 = edit(this, QStringLiteral("Text3"), 96, 62, 296, 22);
  label(this, QStringLiteral("Other info:"), 10, 92);
  Text4 = memo(this, QStringLiteral("Text4"), 96, 88, 296, 164);
  for (QLineEdit* box : {Text1, Text2, Text3}) box->setReadOnly(true);
  Text4->setReadOnly(true);
  iContinue = button(this, QStringLiteral("iContinue"), QStringLiteral("Continue"), QStringLiteral(" Exit S-B-L Repository "),
                     300, 262, 92, 26);
  connect(iContinue, &TulnXPButton::Click, this, &QDialog::accept);
  setFixedSize(402, 296);
}

QString addrinfo::otherInfoText(const QString& historical, const QString& notes, int flagsSet) {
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
  workPath.clear();
  if (service.SBLHasFailed()) ++flagsSet;
  if (service.SBLHasOther()) ++flagsSet;
  if (service.SBLHasViol()) ++flagsSet;
  return otherInfoText(service.fieldText(QStringLiteral("HISTORICAL")), notes, flagsSet);
}
