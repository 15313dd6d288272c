#include "documents/ReplaceToken.h"

#include "documents/RichTextBox.h"
#include "platform/rtf/rtf.h"
#include "common/mainfrm.h"

#include <QLocale>

int pageNumber = 0;

namespace {
QString longDate(const QDate& d) {
  QString month = monthNames[d.month()];
  if (month.isEmpty()) month = QLocale(QLocale::English).monthName(d.month());
  return month + d.toString(QStringLiteral(" dd, yyyy"));
}
}  // namespace

QString FormatTokenValue(const QString& token, const QString& value) {
  if (token.size() < 2 || token.at(0) != QLatin1Char('%')) return value;
  QString text = value;
  switch (token.at(1).unicode()) {
    case '$': return FormatMoney(text, 0);
    case '@': return FormatLegalDate(text);
    case '~': return FormatTime12(text);
    case '&': {
      const QDate d = ParseDate(value);
      return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : value;
    }
    default: return value;
  }
}

int ReplaceToken(const QString& token, const QString& value, int kind, RichTextBox* box) {
  if (!box || token.isEmpty() || (kind != 1 && kind != 2)) return 0;
  QString text = FormatTokenValue(token, value);
  if (kind == 2) {
    const QDate d = ParseDate(text);
    if (d.isValid()) text = longDate(d);
  }
  return rtf::replaceToken(box->document(), token, text);
}
