#pragma once
// The users file Users.Set of the program folder and the login check.
//
// Format (Latin-1, CR LF lines): the number of accounts, then one account per line:
// scrambled user name, ",", scrambled password, ",", scrambled role. The password
// field holds a salted PBKDF2-SHA256 hash of the password's upper-case form
// ("PBKDF2-SHA256$<iterations>$<salt>$<hash>", base64), because passwords are compared
// without regard to case. A file from an earlier version holds the scrambled
// password itself; it still logs in and gets hashes when the user manager next saves.
//
// userTable (entries 1..userCount) holds the fields still scrambled, as in the file.

#include <QString>
#include <QStringList>

constexpr int kMaxUserAccounts = 100;
constexpr int kPasswordIterations = 310000;

// Scrambles a plain field and unscrambles a stored one (the same routine both ways).
// Printable ASCII of up to 128 characters scrambles to characters above 127 only,
// so a stored field never holds a comma, a quote or a line break.
QString ScrambleField(const QString& text);

QString UsersFilePath();

// The user name and password of a new installation's first account: the setting
// INITIALCREDENTIALS of the settings store (default "qorvu").
QString InitialCredentials();
constexpr const char* kInitialRole = "ADMIN";

// Hash of the password's upper-case form, with a fresh random salt.
QString HashPassword(const QString& password, int iterations = kPasswordIterations);
bool IsPasswordHash(const QString& plainField);
// Does the typed password match an (unscrambled) stored password field? Case-blind.
bool PasswordMatches(const QString& plainField, const QString& typed);

// Start-up: fills userCount and userTable from Users.Set, creating the file with the
// initial account when it does not exist. A file that exists but cannot be read to
// its stated count (or states more than 100 accounts) is left alone: a message is
// shown and the result is false (the program ends).
bool LoadUsersFile();

// The user manager's reading: every complete account up to the end of the file (at
// most 100, whatever the count line says), into userTable and userCount.
bool ReadUserAccounts();

// Writes userTable entries 1..userCount (count line " N "), hashing any password
// still stored the old way. False (with the reason in *error) when it failed; the
// file is then left as it was.
bool WriteUsersFile(QString* error = nullptr);

// Compares a typed user name and password with the user table; sets loginOk,
// userRole and userIndex.
void LoginCheck(const QString& typedName, const QString& typedPassword);

// After the users file was rewritten: finds the logged-in account again (by the
// name it logged in with), so that userIndex still points at it; 0 when it is gone.
void RelocateLoggedInUser();

// The accounts of the user table (entries 1..userCount) whose access is ADMIN, leaving
// out entry `except`. The users file never loses its last one: nobody could manage
// users, preferences, imports or updates again.
int AdministratorCount(int except = 0);
// The message that refuses a change leaving no administrator.
void RefuseLeavingNoAdministrator();

// The characters a stored name or role may hold (printable ASCII).
bool IsStorableField(const QString& text);
