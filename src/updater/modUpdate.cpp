/*
 * Fetches one file over HTTP or HTTPS while a local event loop keeps the caller waiting and the
 * window alive. Arriving data drives the take step, which first has the answer's header checked,
 * then writes, hashes and counts each piece. A timer watches for cancelling and for the deadline,
 * which grows once the length is known. All these steps share one failure text: the first reason
 * set there stops the others and decides the result. The pace and the extra certificates are
 * process-wide settings, to be set before a fetch starts.
 */
#include "updater/modUpdate.h"

#include "updater/Mainfrm.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace upd {
namespace {

QList<QSslCertificate>& extraCertificates() {
  static QList<QSslCertificate> list;
  return list;
}

// What the server announced: a plain run of digits, nothing else.
bool contentLength(const QByteArray& header, qint64* length) {
  // At most 18 digits are taken, since any such number fits a qint64. An empty value, a sign or an
  // inner space is refused.
  const QByteArray t = header.trimmed();
  if (t.isEmpty() || t.size() > 18) return false;
  for (char ch : t)
    if (ch < '0' || ch > '9') return false;
  *length = t.toLongLong();
  return true;
}

struct Pace {
  int floorMs = kTransferFloorMs;
  qint64 rate = kMinTransferRate;
};
Pace& pace() {
  static Pace p;
  return p;
}

}  // namespace

// Both values must be positive to count; otherwise the defaults return, so the rate can never be a
// zero divisor.
void setTransferPace(int floorMs, qint64 minBytesPerSecond) {
  pace() = floorMs > 0 && minBytesPerSecond > 0 ? Pace{floorMs, minBytesPerSecond} : Pace{};
}

// With the default pace, 100000 bytes give 15000 + 6 * 1000 + 1696 * 1000 / 16384 = 21103 ms. A
// negative length counts as 0 and gets the floor alone.
qint64 TransferDeadlineMs(qint64 length) {
  const Pace& p = pace();
  length = std::max<qint64>(0, length);
  // In two steps, so that no announced length can overflow the product.
  return p.floorMs + length / p.rate * 1000 + length % p.rate * 1000 / p.rate;
}

void setExtraTrustedCertificates(const QList<QSslCertificate>& certificates) { extraCertificates() = certificates; }

// On failure the bytes already written stay in `out` and `sha256` is not set, so the caller has to
// discard the partial file.
FetchResult DownloadFile(const QString& name, QIODevice* out, QByteArray* sha256, const FetchOptions& options,
                         QString* why) {
  const QString base = UpdateServerBase();
  const QUrl url(base + QStringLiteral("/pdist/") + QString::fromLatin1(QUrl::toPercentEncoding(name)));
  if (base.isEmpty() || !url.isValid() || url.host().isEmpty()) {
    *why = QStringLiteral("no update server is set");
    return FetchResult::Failed;
  }
  const auto& progress = options.progress;
  QElapsedTimer clock;
  clock.start();
  // Until the header arrives only the floor applies. The later deadline is also measured from the
  // start of the clock, so connecting uses up part of it.
  qint64 deadline = TransferDeadlineMs(0);
  QNetworkAccessManager manager;
  QNetworkRequest request(url);
  // Asking for the unencoded body keeps Qt from decompressing it, so the bytes counted here can be
  // compared with Content-Length.
  request.setRawHeader("Accept-Encoding", "identity");
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  request.setTransferTimeout(60000);
  if (url.scheme() == QLatin1String("https")) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    if (!extraCertificates().isEmpty()) ssl.addCaCertificates(extraCertificates());
    request.setSslConfiguration(ssl);
  }
  QNetworkReply* reply = manager.get(request);
  // Pieces are taken as they come; the reply never holds more than this.
  reply->setReadBufferSize(256 * 1024);

  QCryptographicHash hash(QCryptographicHash::Sha256);
  qint64 total = -1, received = 0;
  QString failure;
  bool headerChecked = false;
  auto checkHeader = [&]() {
    // The header is judged once; later calls repeat the verdict. True can also mean that no status
    // has arrived, which is why take looks at headerChecked before it reads.
    if (headerChecked) return failure.isEmpty();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) return true;  // nothing has arrived yet
    headerChecked = true;
    if (status.toInt() != 200) failure = QStringLiteral("the server answered %1 for %2").arg(status.toInt()).arg(name);
    else if (!contentLength(reply->rawHeader("Content-Length"), &total))
      failure = QStringLiteral("the server gave no length for ") + name;
    else if (options.maxBytes >= 0 && total > options.maxBytes)
      failure = QStringLiteral("%1 is %2 bytes long, more than the %3 it may have")
                    .arg(name)
                    .arg(total)
                    .arg(options.maxBytes);
    else if (options.exactBytes >= 0 && total != options.exactBytes)
      failure = QStringLiteral("%1 is announced with %2 bytes, not the %3 of the signed list")
                    .arg(name)
                    .arg(total)
                    .arg(options.exactBytes);
    else deadline = TransferDeadlineMs(total);
    return failure.isEmpty();
  };
  auto take = [&]() {
    if (!failure.isEmpty()) return;
    if (!checkHeader()) {
      reply->abort();
      return;
    }
    if (!headerChecked) return;
    char buffer[64 * 1024];
    for (;;) {
      const qint64 n = reply->read(buffer, sizeof buffer);
      if (n <= 0) break;
      // Checked before writing, so `out` never gets more than the announced length.
      if (received + n > total) {
        // The reason is set before abort(), because abort() emits finished and may re-enter these
        // handlers, which return at once when a failure is set.
        failure = QStringLiteral("the server sent more than it announced for ") + name;
        reply->abort();
        return;
      }
      if (out->write(buffer, n) != n) {
        failure = QStringLiteral("the file could not be written: ") + out->errorString();
        reply->abort();
        return;
      }
      hash.addData(QByteArrayView(buffer, n));
      received += n;
      if (progress && total > 0) progress(int(received * 100 / total));
    }
  };
  bool cancelled = false;
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::readyRead, &loop, take);
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // Waiting is bounded by the deadline and by the user.
  QTimer watch;
  // Cancelling and the deadline are noticed within about a tenth of a second, even when no data
  // arrives.
  watch.setInterval(100);
  QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
    if (reply->isFinished() || !failure.isEmpty()) return;
    if (options.cancelled && options.cancelled()) {
      cancelled = true;
      failure = QStringLiteral("the transfer of %1 was cancelled").arg(name);
    } else if (clock.elapsed() > deadline) {
      failure = QStringLiteral("the transfer of %1 did not end within %2 s (%3 of %4 bytes)")
                    .arg(name)
                    .arg(deadline / 1000.0)
                    .arg(received)
                    .arg(total);
    } else {
      return;
    }
    reply->abort();
  });
  watch.start();
  if (!reply->isFinished()) loop.exec();
  watch.stop();
  // Data may still be buffered when the reply finishes; this last call collects it before the byte
  // count is compared.
  if (failure.isEmpty() && reply->error() == QNetworkReply::NoError) take();
  if (failure.isEmpty() && reply->error() != QNetworkReply::NoError) {
    // A refused answer arrives as an error too; say what the server said.
    if (checkHeader()) failure = reply->errorString();
  }
  if (failure.isEmpty() && (!headerChecked || received != total))
    failure = QStringLiteral("the transfer of %1 ended after %2 of %3 bytes").arg(name).arg(received).arg(total);
  reply->deleteLater();
  if (!failure.isEmpty()) {
    *why = failure;
    return cancelled ? FetchResult::Cancelled : FetchResult::Failed;
  }
  // An empty file reports no progress in take, where total must be above 0, so its 100 comes from
  // here.
  if (progress) progress(100);
  *sha256 = hash.result();
  return FetchResult::Done;
}

}  // namespace upd
