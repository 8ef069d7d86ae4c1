// Draws the program's SVG icon as square PNG files for the icon theme: render_icon <svg> <out
// folder> <size>... writes <out folder>/<size>x<size>/<name>.png for each size. Run by the build.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

// Exits with 2 when the call itself is wrong (too few arguments, a bad size) and with 1 when the
// SVG cannot be drawn or a PNG cannot be written.
int main(int argc, char *argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: render_icon <svg> <out folder> <size>...\n");
        return 2;
    }
    const QString svg = QString::fromLocal8Bit(argv[1]);
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "not a drawable SVG: %s\n", argv[1]);
        return 1;
    }
    // completeBaseName drops only the last suffix, so app.icon.svg is written as app.icon.png.
    const QString name = QFileInfo(svg).completeBaseName();
    for (int i = 3; i < argc; ++i) {
        // A size that is not a whole number reads as 0 and is refused like one above 1024; any
        // sizes before it are already written.
        const int size = QByteArray(argv[i]).toInt();
        if (size <= 0 || size > 1024) {
            std::fprintf(stderr, "not an icon size: %s\n", argv[i]);
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // The image starts transparent, so whatever the drawing leaves empty stays clear in the
        // PNG.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        // Both %2 take the size, so folder out and size 48 give out/48x48.
        const QString folder = QStringLiteral("%1/%2x%2").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        if (!QDir().mkpath(folder) || !image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
