#pragma once
// The read-only role's refusal, one message for every handler that writes a row.

#include <QString>

// What a read-only user is told when a command that writes is reached.
inline const QString kReadOnlyUserText = QStringLiteral("Your user role allows viewing only: nothing was changed.");

// For a read-only user (`readOnlyUser`): says that the role allows viewing only and
// gives true. Every handler that writes a row asks first, whatever brought it within
// reach (a hidden button, a shortcut, another window calling it).
bool ReadOnlyUserRefused();
