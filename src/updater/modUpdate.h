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

// How one file is fetched.
struct FetchOptions {
  qint64 maxBytes = -1;               // a longer body is refused as soon as its length is known
  std::function<void(int)> progress;  // 0..100 after every piece
  std::function<bool()> cancelled;    // asked while waiting; true stops the transfer
  qint64 exactBytes = -1;             // the length the signed list gives: any other is refused
};

enum class FetchResult { Done, Failed, Cancelled };

// Writes the body to `out` as it arrives; `sha256` gets the hash of what was written.
// A transfer must keep up a minimum pace: it is given its floor (connecting, the
// answer's header) plus its announced length at the minimum rate, and is stopped when
// that time has passed. The reason of a failure goes to `why`.
FetchResult DownloadFile(const QString& name, QIODevice* out, QByteArray* sha256, const FetchOptions& options,
                         QString* why);

// The pace every transfer must keep: 15 s plus 1 s for every 16 KiB announced.
constexpr int kTransferFloorMs = 15000;
constexpr qint64 kMinTransferRate = 16 * 1024;  // bytes per second
// Tests shorten it; (0, 0) restores the above.
void setTransferPace(int floorMs, qint64 minBytesPerSecond);
// The time a transfer of `length` bytes is given, in milliseconds.
qint64 TransferDeadlineMs(qint64 length);

// Certificates trusted besides the system's (tests trust their own server only).
void setExtraTrustedCertificates(const QList<QSslCertificate>& certificates);

}  // namespace upd
