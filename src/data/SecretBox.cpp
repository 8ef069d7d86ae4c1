/*
 * Seals and opens short texts with libsodium's secretbox. seal pads the UTF-8 text to a multiple
 * of kBlock, encrypts it under a fresh random nonce, and returns kPrefix plus base64 of the nonce
 * followed by MAC and ciphertext. open undoes each step and answers nothing on any failure.
 * sodiumReady runs sodium_init once per process before any of this.
 */
#include "SecretBox.h"

#include <sodium.h>

namespace {
const QLatin1String kPrefix("vx1:");
// Texts are padded to a multiple of this many bytes before sealing.
constexpr size_t kBlock = 32;

bool sodiumReady()
{
    // A static local is initialised once and in a thread-safe way; a failed initialisation stays
    // failed for the rest of the run.
    static const bool ok = sodium_init() >= 0;
    return ok;
}
} // namespace

static_assert(SecretBox::KeyBytes == crypto_secretbox_KEYBYTES);

QByteArray SecretBox::newKey()
{
    if (!sodiumReady())
        return QByteArray();
    QByteArray key(KeyBytes, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char *>(key.data()));
    return key;
}

bool SecretBox::isSealed(const QString &stored) { return stored.startsWith(kPrefix); }

QString SecretBox::seal(const QString &plain, const QByteArray &key)
{
    if (!sodiumReady() || key.size() != KeyBytes)
        return QString();
    QByteArray message = plain.toUtf8();
    const size_t unpadded = static_cast<size_t>(message.size());
    // Leaves room for sodium_pad's marker byte, which is always added: 5 bytes grow to 32, and
    // exactly 32 bytes grow to 64.
    message.resize(static_cast<qsizetype>((unpadded / kBlock + 1) * kBlock));
    size_t padded = 0;
    if (sodium_pad(&padded, reinterpret_cast<unsigned char *>(message.data()), unpadded, kBlock,
                   static_cast<size_t>(message.size())) != 0)
        return QString();
    message.resize(static_cast<qsizetype>(padded));

    // secretbox_easy writes the MAC ahead of the ciphertext, so the output holds the nonce, the
    // MAC and then the padded message.
    QByteArray out(static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + padded),
                   Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char *>(message.constData()),
                          padded, nonce, reinterpret_cast<const unsigned char *>(key.constData()));
    // Wipes the padded copy of the text; the caller's QString is left untouched.
    sodium_memzero(message.data(), static_cast<size_t>(message.size()));
    return kPrefix + QString::fromLatin1(out.toBase64());
}

std::optional<QString> SecretBox::open(const QString &sealed, const QByteArray &key)
{
    if (!sodiumReady() || key.size() != KeyBytes || !isSealed(sealed))
        return std::nullopt;
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(sealed.mid(kPrefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QByteArray &box = *decoded;
    const size_t header = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Padding always yields at least one block, so anything shorter than nonce plus MAC plus
    // kBlock cannot be genuine. This check also keeps the length arithmetic below from
    // underflowing.
    if (static_cast<size_t>(box.size()) < header + kBlock)
        return std::nullopt;
    const auto *nonce = reinterpret_cast<const unsigned char *>(box.constData());
    // The length passed to open_easy covers the MAC and the ciphertext, and the plain text is that
    // length minus the MAC.
    const size_t cipherLength = static_cast<size_t>(box.size()) - crypto_secretbox_NONCEBYTES;
    QByteArray message(static_cast<qsizetype>(cipherLength - crypto_secretbox_MACBYTES), Qt::Uninitialized);
    // Poly1305 verification fails on a wrong key or on any changed byte, and then nothing is
    // written to be trusted.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(message.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   cipherLength, nonce, reinterpret_cast<const unsigned char *>(key.constData())) != 0)
        return std::nullopt;
    size_t unpadded = 0;
    // Fails when no padding marker is found, for example in a box padded with another block size.
    if (sodium_unpad(&unpadded, reinterpret_cast<const unsigned char *>(message.constData()),
                     static_cast<size_t>(message.size()), kBlock) != 0)
        return std::nullopt;
    QString plain = QString::fromUtf8(message.constData(), static_cast<qsizetype>(unpadded));
    sodium_memzero(message.data(), static_cast<size_t>(message.size()));
    return plain;
}
