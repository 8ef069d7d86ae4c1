#pragma once
#include <QString>

// Salted slow hashes of user passwords (Argon2id through libsodium).
class PasswordHasher
{
public:
    // The encoded hash of the password (salt and cost included); empty when hashing failed.
    static QString hash(const QString &password);
    // True when the password matches the stored hash.
    static bool verify(const QString &password, const QString &stored);
    // True when the stored value is one of our hashes (not a password kept in clear by an older file).
    static bool isHash(const QString &stored);
};
