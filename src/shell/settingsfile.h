#pragma once
// The settings file PTamro.ini (14 lines, fixed order, no keys) and the small
// configuration files read with it (def.txt, the tax-roll marker, the letterhead).

#include <QString>

// Reads the settings file at `path` into the program-wide values (first run: writes
// the defaults). Gives false when the program must end (e.g. missing letterhead).
bool ReadSettingsFile(const QString& path);
