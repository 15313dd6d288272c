#pragma once
// The support files: appinfo.txt (where the program and its data live, who is logged
// in, which version runs) and the system report debug2.txt, both in the program folder.

#include <QString>
#include <QStringList>

// The version of the running program, as appinfo.txt and the About box show it.
QString ProgramVersionText();

// The lines of appinfo.txt.
QStringList AppInfoLines();
// Writes appinfo.txt; false when it cannot be written.
bool WriteAppInfo();

// The lines of the system report (system, processor, memory, disks, display).
QStringList SystemReportLines();
// Writes appinfo.txt and debug2.txt and shows the report; any failure shows
// "System Information Is Unavailable At This Time".
void RunSystemReport();
