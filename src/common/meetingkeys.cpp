/*
 * Pads month and year with zeros; longer numbers are never cut.
 */
#include "common/meetingkeys.h"

namespace meetingcal {

QString MonthKey(int month, int year) {
  return QString::number(month).rightJustified(2, QLatin1Char('0')) +
         QString::number(year).rightJustified(4, QLatin1Char('0'));
}

}  // namespace meetingcal
