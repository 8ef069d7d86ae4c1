#include "UserPhotoFile.h"
#include "RememberedUser.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

UserPhotoFile::Check UserPhotoFile::read(const QString &path, QByteArray *bytes, QString *fileName)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Check::NotAPicture;
    // Read one byte more than allowed: enough to tell a file that is too big without loading all of it.
    const QByteArray data = file.read(MaxBytes + 1);
    if (data.isEmpty())
        return Check::NotAPicture;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead())
        return Check::NotAPicture;
    if (data.size() > MaxBytes || file.size() > MaxBytes)
        return Check::TooLarge;
    // The size from the header first: a small file may still unpack into a huge picture.
    const QSize declared = reader.size();
    if (declared.isValid() && (declared.width() > MaxSide || declared.height() > MaxSide))
        return Check::TooLarge;
    const QImage image = reader.read();
    if (image.isNull())
        return Check::NotAPicture;
    if (image.width() > MaxSide || image.height() > MaxSide)
        return Check::TooLarge;
    if (bytes)
        *bytes = data;
    if (fileName)
        *fileName = RememberedUser::safeFileName(path);
    return Check::Accepted;
}

QString UserPhotoFile::tooLargeMessage() { return QStringLiteral("اندازه یا حجم تصویر بیشتر از استاندارد می باشد."); }

QString UserPhotoFile::notAPictureMessage()
{
    return QStringLiteral("فایل انتخاب شده تصویر نیست یا قابل خواندن نمی باشد. لطفاً یک فایل تصویر انتخاب نمایید.");
}
