/*
 * Encodes a QImage as PNG bytes in memory through a QBuffer; filledPng builds a one-colour RGB32
 * image of the given size and encodes it the same way.
 */
#include "TestPictures.h"

#include <QBuffer>

namespace TestPictures {

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray filledPng(int w, int h, const QColor &colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return png(image);
}

} // namespace TestPictures
