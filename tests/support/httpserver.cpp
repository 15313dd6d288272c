/*
 * Serves scripted HTTP or HTTPS answers on the loopback address and records what was asked. Each
 * connection collects bytes until the request head is complete, logs the parsed request, looks its
 * path up among the registered answers and writes the reply, then closes. The work runs in socket
 * and timer signals, so the server's thread must keep its event loop running while a client waits.
 * For TLS, the constructor makes the key and certificate before listening starts.
 */
#include "httpserver.h"

#include <QFile>
#include <QHostAddress>
#include <QSslSocket>
#include <QTimer>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace testsupport {

// Header names match regardless of case; the first of several equal names wins, and a missing one
// gives a null array.
QByteArray HttpRequest::header(const QByteArray& name) const {
  for (const auto& [n, v] : headers)
    if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
  return QByteArray();
}

// Builds the certificate in OpenSSL, signs it with its own key and hands both to Qt as PEM. It is
// valid from an hour ago for about a day, and is marked as a CA so that a test can install it as a
// trusted root.
bool MakeLocalCertificate(QSslCertificate* certificate, QSslKey* key) {
  EVP_PKEY* pkey = EVP_EC_gen("P-256");
  if (!pkey) return false;
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> keyGuard(pkey, &EVP_PKEY_free);
  std::unique_ptr<X509, decltype(&X509_free)> x509(X509_new(), &X509_free);
  // The version field counts from zero, so 2 means X.509 v3, which the extensions below require.
  X509_set_version(x509.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x509.get()), long(QDateTime::currentMSecsSinceEpoch() & 0x7fffffff));
  X509_gmtime_adj(X509_getm_notBefore(x509.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x509.get()), 3600L * 24);
  X509_set_pubkey(x509.get(), pkey);
  X509_NAME* name = X509_get_subject_name(x509.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(x509.get(), name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, x509.get(), x509.get(), nullptr, nullptr, 0);
  // Clients check an IP address against this entry.
  for (const char* ext : {"IP:127.0.0.1"}) {
    X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, ext);
    if (!e) return false;
    X509_add_ext(x509.get(), e, -1);
    // X509_add_ext stores a copy, so the extension still has to be freed here.
    X509_EXTENSION_free(e);
  }
  X509_EXTENSION* bc = X509V3_EXT_conf_nid(nullptr, &ctx, NID_basic_constraints, "critical,CA:TRUE");
  X509_add_ext(x509.get(), bc, -1);
  X509_EXTENSION_free(bc);
  // Signing covers the fields and extensions set above, so it has to come after them.
  if (!X509_sign(x509.get(), pkey, EVP_sha256())) return false;
  auto pem = [](auto write) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    write(bio.get());
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &data);
    // The data pointer belongs to the BIO, so the bytes are copied before it is freed.
    return QByteArray(data, int(n));
  };
  *certificate = QSslCertificate(pem([&](BIO* b) { PEM_write_bio_X509(b, x509.get()); }), QSsl::Pem);
  *key = QSslKey(pem([&](BIO* b) { PEM_write_bio_PrivateKey(b, pkey, nullptr, nullptr, 0, nullptr, nullptr); }),
                 QSsl::Ec, QSsl::Pem);
  return !certificate->isNull() && !key->isNull();
}

HttpTestServer::HttpTestServer(bool tls) : m_tls(tls) {
  if (tls) MakeLocalCertificate(&m_certificate, &m_key);
  // Port 0 lets the system pick a free port, which base() then reports.
  listen(QHostAddress::LocalHost, 0);
}

QString HttpTestServer::base() const {
  return (m_tls ? QStringLiteral("https://127.0.0.1:") : QStringLiteral("http://127.0.0.1:")) +
         QString::number(serverPort());
}

// Replaces an earlier answer for the path. The match is exact, query string included.
void HttpTestServer::answer(const QString& path, const HttpAnswer& a) { m_answers[path] = a; }

QStringList HttpTestServer::requestedPaths() const {
  QStringList out;
  for (const HttpRequest& r : m_log) out << QString::fromLatin1(r.path);
  return out;
}

void HttpTestServer::incomingConnection(qintptr descriptor) {
  QTcpSocket* socket = nullptr;
  if (m_tls) {
    auto* ssl = new QSslSocket(this);
    if (!ssl->setSocketDescriptor(descriptor)) {
      delete ssl;
      return;
    }
    ssl->setLocalCertificate(m_certificate);
    ssl->setPrivateKey(m_key);
    ssl->setPeerVerifyMode(QSslSocket::VerifyNone);
    connect(ssl, &QSslSocket::sslErrors, ssl, [ssl](const QList<QSslError>&) { ssl->disconnectFromHost(); });
    ssl->startServerEncryption();
    socket = ssl;
  } else {
    socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
      delete socket;
      return;
    }
  }
  auto buffer = std::make_shared<QByteArray>();
  connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
    buffer->append(socket->readAll());
    const int end = buffer->indexOf("\r\n\r\n");
    // A head may arrive in several pieces; the shared buffer keeps them until the blank line is
    // there.
    if (end < 0) return;
    const QList<QByteArray> lines = buffer->left(end).split('\n');
    buffer->clear();
    HttpRequest request;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    for (int i = 1; i < lines.size(); ++i) {
      const int colon = lines[i].indexOf(':');
      // Splitting at the first colon keeps later ones in the value, as in a Host header with a
      // port.
      if (colon > 0) request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    // Logged before answering, so a client that has its reply finds its request in the log.
    m_log.push_back(request);
    respond(socket, request);
  });
}

void HttpTestServer::respond(QTcpSocket* socket, const HttpRequest& request) {
  HttpAnswer a;
  const auto it = m_answers.constFind(QString::fromLatin1(request.path));
  if (it == m_answers.constEnd()) a = HttpAnswer{404, "not here", {}, true, 0, {}};
  else a = *it;
  auto file = std::make_shared<QFile>(a.bodyFile);
  qint64 length = a.body.size();
  if (!a.bodyFile.isEmpty()) {
    file->open(QIODevice::ReadOnly);
    length = file->size();
  }
  QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + (a.status == 200 ? " OK" : " Not Found") + "\r\n";
  if (a.contentLength) head += "Content-Length: " + QByteArray::number(length) + "\r\n";
  for (const auto& [n, v] : a.headers) head += n + ": " + v + "\r\n";
  head += "Connection: close\r\n\r\n";
  socket->write(head);
  // The header announces the full length: a body of 100 with shortBy 30 sends 70 bytes and then
  // closes, which the client sees as a cut-off transfer.
  const qint64 toSend = std::max<qint64>(0, length - a.shortBy);
  // A body of 10 in pieces of 4 goes out as 4, 4 and 2 on three ticks, and the fourth tick closes.
  // The timer is the socket's child, so it ends with it.
  if (a.bodyFile.isEmpty() && a.pieceBytes > 0) {
    auto rest = std::make_shared<QByteArray>(a.body.left(toSend));
    auto* timer = new QTimer(socket);
    connect(timer, &QTimer::timeout, socket, [socket, timer, rest, piece = a.pieceBytes] {
      if (rest->isEmpty()) {
        timer->stop();
        socket->disconnectFromHost();
        return;
      }
      socket->write(rest->left(piece));
      rest->remove(0, piece);
    });
    timer->start(a.pieceIntervalMs);
    return;
  }
  if (a.bodyFile.isEmpty()) {
    socket->write(a.body.left(toSend));
    socket->disconnectFromHost();
    return;
  }
  // Large bodies go out a piece at a time, as the socket drains.
  auto sent = std::make_shared<qint64>(0);
  auto pump = [socket, file, sent, toSend] {
    // Stops reading the file once 1 MB is waiting, which bounds memory; the write signals
    // connected below call it again as data leaves.
    while (*sent < toSend && socket->bytesToWrite() < 1024 * 1024) {
      const QByteArray piece = file->read(std::min<qint64>(256 * 1024, toSend - *sent));
      if (piece.isEmpty()) break;
      socket->write(piece);
      *sent += piece.size();
    }
    if (*sent >= toSend && socket->bytesToWrite() == 0) socket->disconnectFromHost();
  };
  if (auto* ssl = qobject_cast<QSslSocket*>(socket)) connect(ssl, &QSslSocket::encryptedBytesWritten, socket, pump);
  else connect(socket, &QTcpSocket::bytesWritten, socket, pump);
  pump();
}

}  // namespace testsupport
