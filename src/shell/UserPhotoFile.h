#pragma once
#include <QByteArray>
#include <QString>

// A picture file chosen as a user's photo: read once, checked against the allowed size.
class UserPhotoFile
{
public:
    static constexpr int MaxSide = 128;         // pixels, each way
    static constexpr qint64 MaxBytes = 102400;  // bytes of the file

    enum class Check { Accepted, NotAPicture, TooLarge };

    // Reads the file; on Accepted, bytes holds its content and fileName its name without folder.
    static Check read(const QString &path, QByteArray *bytes, QString *fileName);
    static QString tooLargeMessage();
    static QString notAPictureMessage();
};
