#pragma once
// What a publisher of updates needs before signing a version list: the SHA-256 of
// every component written into its line, and a check that the updater will take the
// list as it stands.

#include <QByteArray>
#include <QString>

namespace upd {

// Writes into every component line of `list` the SHA-256 and the length in bytes of the
// file of that name in `folder` (the fifth and sixth fields, added or replaced). Everything else of the list stays as
// it was, line ends included. False with the reason in `why` (a missing file, a name
// that is no plain file name, a list that cannot be read); `filled` is then untouched.
bool FillListHashes(const QByteArray& list, const QString& folder, QByteArray* filled, QString* why);

// True when an installation would accept `list` once signed: readable, every
// component line with its hash and size, every target inside the installation.
bool CheckListForSigning(const QByteArray& list, QString* why);

}  // namespace upd
