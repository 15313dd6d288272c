#pragma once
// Start-up: from nothing to the dashboard. Gives false when the program is to end
// at once (second instance, failed login, fatal settings error).
bool StartProgram();
void InitGlobals();
