#pragma once
#include <QString>

// Salted slow hashes of user passwords (Argon2id through libsodium).
class PasswordHasher
{
public:
    // The encoded hash of the password (salt and cost included); empty when hashing failed.
    static QString hash(const QString &password);
    // True when the password matches the stored hash. A stored value that is not an Argon2id hash
    // matches no password at all, even one equal to it.
    static bool verify(const QString &password, const QString &stored);
    // True when the stored value has the form of our hashes (Argon2id encoded string).
    static bool isHash(const QString &stored);
};
