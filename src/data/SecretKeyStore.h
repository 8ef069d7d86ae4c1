#pragma once
#include <QByteArray>
#include <QString>

// The key that seals the program's stored secrets (SecretBox). It never goes into the database,
// so a copy of the database or of a backup alone does not give the secrets away. It lives in the
// system's keyring (QtKeychain) when one answers, else in a file that only the user may read
// ("settings.key" in KeyFolder, mode 0600, folder 0700).
//
// The keyring is not asked when the environment variable VANTOR_KEYRING is "off" (tests and
// headless machines), when there is no session bus, or when it gives no answer within a few
// seconds (it is then not asked again in that run); the key file is used then. A key file, once
// made, stays the key of that folder.
class SecretKeyStore
{
public:
    // The key of this program folder. With create, a new key is made and kept when there is none
    // yet. Empty when there is no key (and create is false) or none could be kept.
    static QByteArray key(bool create);

    // Full path of the key file.
    static QString keyFile();
    // Whether the keyring is asked at all.
    static bool keyringWanted();
};
