/*
 * Makes and checks Ed25519 signatures with OpenSSL, taking and giving keys and signatures as
 * base64 text. The functions share one strict decoder and check the decoded sizes before OpenSSL
 * sees a key. Failures are reported only as false or an empty array, without a reason.
 */
#include "updater/signing.h"

#include <openssl/evp.h>

#include <memory>

namespace upd {
namespace {

// Lets unique_ptr release OpenSSL objects, so the early returns below need no cleanup of their
// own.
struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

QByteArray decodeBase64(const QByteArray& text) {
  // Trimming allows for a line end after the text, as in a signature read from a file. Any other
  // foreign character gives an empty result instead of being skipped, and the callers' size checks
  // then refuse it.
  auto r = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
  return r ? *r : QByteArray();
}

}  // namespace

bool VerifySignature(const QByteArray& data, const QByteArray& signatureText, const QString& publicKeyBase64) {
  const QByteArray key = decodeBase64(publicKeyBase64.toLatin1());
  const QByteArray sig = decodeBase64(signatureText);
  if (key.size() != 32 || sig.size() != 64) return false;
  Pkey pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                        reinterpret_cast<const unsigned char*>(key.constData()), key.size()));
  MdCtx ctx(EVP_MD_CTX_new());
  if (!pkey || !ctx) return false;
  // The digest argument stays null because Ed25519 does its own hashing; naming a digest makes the
  // call fail. The data must also go through in one call, as Ed25519 has no piecewise update here.
  if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  // Only 1 means a valid signature. OpenSSL may return 0 or a negative number otherwise, so a
  // plain truth test would accept some errors.
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig.constData()), sig.size(),
                          reinterpret_cast<const unsigned char*>(data.constData()), data.size()) == 1;
}

bool MakeKeyPair(QByteArray* privateKeyBase64, QByteArray* publicKeyBase64) {
  EVP_PKEY* raw = nullptr;
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                  &EVP_PKEY_CTX_free);
  if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1) return false;
  // Ownership passes to pkey at once, so the key is also freed when an export below fails. The two
  // outputs are written only after both exports succeeded.
  Pkey pkey(raw);
  unsigned char priv[32], pub[32];
  size_t privLen = sizeof priv, pubLen = sizeof pub;
  if (EVP_PKEY_get_raw_private_key(pkey.get(), priv, &privLen) != 1 ||
      EVP_PKEY_get_raw_public_key(pkey.get(), pub, &pubLen) != 1)
    return false;
  *privateKeyBase64 = QByteArray(reinterpret_cast<const char*>(priv), int(privLen)).toBase64();
  *publicKeyBase64 = QByteArray(reinterpret_cast<const char*>(pub), int(pubLen)).toBase64();
  return true;
}

QByteArray SignData(const QByteArray& data, const QByteArray& privateKeyBase64) {
  const QByteArray key = decodeBase64(privateKeyBase64);
  // The key is the raw 32-byte private key, as MakeKeyPair returns it.
  if (key.size() != 32) return QByteArray();
  Pkey pkey(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                         reinterpret_cast<const unsigned char*>(key.constData()), key.size()));
  MdCtx ctx(EVP_MD_CTX_new());
  if (!pkey || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return QByteArray();
  unsigned char sig[64];
  size_t sigLen = sizeof sig;
  if (EVP_DigestSign(ctx.get(), sig, &sigLen, reinterpret_cast<const unsigned char*>(data.constData()), data.size()) !=
      1)
    return QByteArray();
  // The 64 signature bytes become 88 base64 characters, the form VerifySignature expects. The same
  // data and key give the same text each time, since Ed25519 signing is deterministic.
  return QByteArray(reinterpret_cast<const char*>(sig), int(sigLen)).toBase64();
}

}  // namespace upd
