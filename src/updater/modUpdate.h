#pragma once
// Fetching files from the update server: GET base + "/pdist/" + name, streamed into a
// file while its SHA-256 is taken. A fetch counts only when the server answered 200
// with an exact Content-Length and all of it arrived.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

class QIODevice;
class QSslCertificate;

namespace upd {

// Writes the body to `out` as it arrives; `sha256` gets the hash of what was written.
// `progress` gets 0..100 after every piece. False with the reason in `why`.
bool DownloadFile(const QString& name, QIODevice* out, QByteArray* sha256,
                  const std::function<void(int)>& progress, QString* why);

// Certificates trusted besides the system's (tests trust their own server only).
void setExtraTrustedCertificates(const QList<QSslCertificate>& certificates);

}  // namespace upd
