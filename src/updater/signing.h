#pragma once
// Ed25519 signatures of version lists. Keys and signatures travel as base64 text:
// the public key is the settings value UPDATEKEY, the signature the file v.dat.sig.

#include <QByteArray>
#include <QString>

namespace upd {

// True when `signatureText` (base64 of 64 bytes) is the signature of `data` under
// `publicKeyBase64` (32 bytes). Anything malformed is simply not a valid signature.
bool VerifySignature(const QByteArray& data, const QByteArray& signatureText, const QString& publicKeyBase64);

// For whoever publishes updates: a new key pair (base64 of the raw keys).
bool MakeKeyPair(QByteArray* privateKeyBase64, QByteArray* publicKeyBase64);
// The base64 signature of `data`, or "" when the key is unusable.
QByteArray SignData(const QByteArray& data, const QByteArray& privateKeyBase64);

}  // namespace upd
