#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// Seals short secrets (the SMS panel password) for storage in a text column: libsodium's
// crypto_secretbox (XSalsa20-Poly1305) under a 32-byte key kept outside the database, a fresh
// random nonce per seal, the text padded to a block so that its length does not show.
// A sealed text reads "vx1:" followed by base64 of nonce and box.
class SecretBox
{
public:
    static constexpr int KeyBytes = 32;

    // A new random key.
    static QByteArray newKey();
    // The sealed form of plain; empty when the key has the wrong size or libsodium cannot start.
    static QString seal(const QString &plain, const QByteArray &key);
    // The plain text of a sealed value, or nothing when the key does not open it or the value
    // was damaged (a database restored on another machine, say).
    static std::optional<QString> open(const QString &sealed, const QByteArray &key);
    // True when the stored text has the sealed form; an older file kept the secret as it was typed.
    static bool isSealed(const QString &stored);
};
