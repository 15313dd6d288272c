#pragma once
// Start-up: from nothing to the dashboard. Gives false when the program is to end
// at once (second instance, failed login, fatal settings or users-file error).
bool StartProgram();
// The program-wide values, the settings file and the users file. False when the
// program cannot go on (the reason has been shown).
bool InitGlobals();
