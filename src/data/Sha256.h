#pragma once
#include <QByteArray>
#include <QByteArrayView>

// SHA-256 through OpenSSL, which uses the processor's SHA instructions where they exist:
// backups are hashed whole, and Qt's own implementation takes several times as long as the copy.
class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void addData(QByteArrayView data);
    // Lower-case hexadecimal digest; the object is spent afterwards.
    QByteArray hexResult();

private:
    void *m_ctx;
};
