#pragma once
// The month key of MEETING, ACTIONS and ISSUES rows, shared by the dashboard's calendar
// and the per-case meeting windows so that both write the key the month query reads.

#include <QString>

namespace meetingcal {

// "MMYYYY": 032024 for March 2024. The key of the month query and of MYEAR.
QString MonthKey(int month, int year);

}  // namespace meetingcal
