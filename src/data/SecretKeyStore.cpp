#include "SecretKeyStore.h"
#include "AppFolders.h"
#include "SecretBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QTemporaryFile>
#include <QTimer>
#include <qt6keychain/keychain.h>
#include <unistd.h>

namespace {
const QString kService = QStringLiteral("VantorInstallment");
constexpr int kKeyringTimeoutMs = 8000;
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Keys already fetched in this run, by program folder: the keyring is asked once per run.
QHash<QString, QByteArray> &cache()
{
    static QHash<QString, QByteArray> keys;
    return keys;
}

// One entry per program folder, so that two installations do not share a key.
QString keyringEntry() { return QStringLiteral("settings-key:") + AppFolders::AppFolder(); }

// A keyring that once gave no answer in time is not asked again in this run.
bool &keyringSilent()
{
    static bool silent = false;
    return silent;
}

struct KeyringAnswer {
    bool answered = false;
    QKeychain::Error error = QKeychain::OtherError;
    QByteArray data;
};

// Runs a keyring job and waits for its answer, at most kKeyringTimeoutMs. The job deletes itself
// when it finishes, also when that is after we stopped waiting.
KeyringAnswer wait(QKeychain::Job *job)
{
    KeyringAnswer answer;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&answer, &loop](QKeychain::Job *done) {
        answer.answered = true;
        answer.error = done->error();
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done))
            answer.data = read->binaryData();
        loop.quit();
    });
    QTimer::singleShot(kKeyringTimeoutMs, &loop, &QEventLoop::quit);
    job->setAutoDelete(true);
    job->start();
    if (!answer.answered)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!answer.answered)
        keyringSilent() = true;
    return answer;
}

enum class KeyringResult { Found, Missing, Unavailable };

KeyringResult readKeyring(QByteArray *key)
{
    auto *job = new QKeychain::ReadPasswordJob(kService);
    job->setKey(keyringEntry());
    const KeyringAnswer a = wait(job);
    if (!a.answered)
        return KeyringResult::Unavailable;
    if (a.error == QKeychain::NoError && a.data.size() == SecretBox::KeyBytes) {
        *key = a.data;
        return KeyringResult::Found;
    }
    return a.error == QKeychain::EntryNotFound ? KeyringResult::Missing : KeyringResult::Unavailable;
}

bool writeKeyring(const QByteArray &key)
{
    auto *job = new QKeychain::WritePasswordJob(kService);
    job->setKey(keyringEntry());
    job->setBinaryData(key);
    const KeyringAnswer a = wait(job);
    return a.answered && a.error == QKeychain::NoError;
}

QByteArray readKeyFile()
{
    QFile f(SecretKeyStore::keyFile());
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return QByteArray();
    // A key file that others may read is made private again.
    if ((f.permissions() & ~(kOwnerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)).toInt() != 0)
        f.setPermissions(kOwnerOnly);
    const QByteArray key = f.read(SecretBox::KeyBytes + 1);
    return key.size() == SecretBox::KeyBytes ? key : QByteArray();
}

// Writes a new key file: complete and private before it takes the file's name, and never over a
// key another run has just made (that one is used instead).
QByteArray createKeyFile(const QByteArray &key)
{
    const QString folder = AppFolders::KeyFolder();
    if (!QDir().mkpath(folder))
        return QByteArray();
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QTemporaryFile out(folder + QStringLiteral("settings.key.XXXXXX")); // created 0600
    out.setAutoRemove(false);
    if (!out.open())
        return QByteArray();
    const QString written = out.fileName();
    const bool complete = out.write(key) == key.size() && out.flush() && ::fsync(out.handle()) == 0 &&
                          out.setPermissions(kOwnerOnly);
    out.close();
    QByteArray result;
    if (complete) {
        // QFile::rename never replaces an existing file: a key made meanwhile by another run wins.
        if (QFile::rename(written, SecretKeyStore::keyFile())) {
            result = key;
        } else {
            result = readKeyFile();
            if (result.isEmpty()) {
                // A damaged key file opens nothing any more: a new key takes its place.
                QFile::remove(SecretKeyStore::keyFile());
                if (QFile::rename(written, SecretKeyStore::keyFile()))
                    result = key;
            }
        }
    }
    QFile::remove(written); // only still there when it was not taken
    return result;
}
} // namespace

QString SecretKeyStore::keyFile() { return AppFolders::KeyFolder() + QStringLiteral("settings.key"); }

bool SecretKeyStore::keyringWanted()
{
    const QByteArray setting = qgetenv("VANTOR_KEYRING").trimmed().toLower();
    if (setting == "off" || setting == "0" || setting == "no")
        return false;
    return !keyringSilent() && QCoreApplication::instance() && !qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty();
}

QByteArray SecretKeyStore::key(bool create)
{
    const QString where = AppFolders::AppFolder();
    if (const auto cached = cache().constFind(where); cached != cache().cend())
        return *cached;

    QByteArray key = readKeyFile();
    if (key.isEmpty() && keyringWanted()) {
        const KeyringResult found = readKeyring(&key);
        if (found == KeyringResult::Missing && create) {
            const QByteArray fresh = SecretBox::newKey();
            if (!fresh.isEmpty() && writeKeyring(fresh))
                key = fresh;
        }
    }
    if (key.isEmpty() && create) {
        const QByteArray fresh = SecretBox::newKey();
        if (!fresh.isEmpty())
            key = createKeyFile(fresh);
    }
    if (!key.isEmpty())
        cache().insert(where, key);
    return key;
}
