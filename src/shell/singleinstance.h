#pragma once
// One running instance per user and display. A lock file in the user's runtime
// folder decides (a lock left by a killed instance is recognised and taken over); a
// local socket beside it lets a second start ask the running instance to come to the
// front.

#include <QString>

// Claims the instance. False when another instance of this user and display runs.
bool ClaimSingleInstance();
// Asks the running instance to come to the front and restore itself. False when it
// could not be reached.
bool ActivateRunningInstance();
// Gives the claim up (the end of the run; tests between starts).
void ReleaseSingleInstance();

// What the running instance does when asked: the window the user works in (a modal
// dialog, else the program's main window) is restored, raised and activated.
void BringProgramToFront();

// Where the lock and the socket live, and the name they share.
QString SingleInstanceFolder();
QString SingleInstanceName();
