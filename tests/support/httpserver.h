#pragma once
// A small HTTP(S) server on 127.0.0.1 for tests: scripted answers per path, a log of
// the requests, and for TLS a certificate made when the server starts (trusted by
// nobody but a test that asks for it).

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>
#include <vector>

namespace testsupport {

struct HttpAnswer {
  int status = 200;
  QByteArray body;
  QString bodyFile;           // streamed from this file instead of `body`
  bool contentLength = true;  // send the Content-Length header
  qint64 shortBy = 0;         // announce the full length, then send this much less
  QList<QPair<QByteArray, QByteArray>> headers;
  // A slow server: the body (from `body`) goes out this many bytes at a time, one
  // piece every `pieceIntervalMs`.
  int pieceBytes = 0;
  int pieceIntervalMs = 0;
};

struct HttpRequest {
  QByteArray method, path;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray header(const QByteArray& name) const;
};

class HttpTestServer : public QTcpServer {
  Q_OBJECT
 public:
  explicit HttpTestServer(bool tls = false);
  // "http://127.0.0.1:port" or "https://127.0.0.1:port".
  QString base() const;
  void answer(const QString& path, const HttpAnswer& answer);
  void answer(const QString& path, const QByteArray& body) { answer(path, HttpAnswer{200, body, {}, true, 0, {}}); }
  const std::vector<HttpRequest>& log() const { return m_log; }
  QStringList requestedPaths() const;
  QSslCertificate certificate() const { return m_certificate; }

 protected:
  void incomingConnection(qintptr descriptor) override;

 private:
  void respond(QTcpSocket* socket, const HttpRequest& request);
  bool m_tls;
  QSslCertificate m_certificate;
  QSslKey m_key;
  QMap<QString, HttpAnswer> m_answers;
  std::vector<HttpRequest> m_log;
};

// A self-signed certificate for 127.0.0.1 and its key.
bool MakeLocalCertificate(QSslCertificate* certificate, QSslKey* key);

}  // namespace testsupport
