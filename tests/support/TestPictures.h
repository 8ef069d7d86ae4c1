#pragma once
#include <QByteArray>
#include <QColor>
#include <QImage>

// Picture files' bytes for tests and previews.
namespace TestPictures {
// The bytes of a PNG file of the image.
QByteArray png(const QImage &image);
// A PNG of w x h pixels filled with one colour.
QByteArray filledPng(int w, int h, const QColor &colour = Qt::red);
} // namespace TestPictures
