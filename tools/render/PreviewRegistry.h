#pragma once
#include <QList>
#include <QSize>
#include <QString>
#include <functional>

class QWidget;

// Pictures the renderer draws besides the screens shown by name: dialogs, pages, states.
// A preview builds its widget (seeding the sample database as it needs) and returns it;
// the renderer shows it, saves it as <name>.png and deletes it.
struct Preview {
    QString name;
    std::function<QWidget *()> build;
};

class PreviewRegistry
{
public:
    static bool add(const QString &name, std::function<QWidget *()> build);
    static const QList<Preview> &all();
    // The size of the screen being drawn for: previews of windows take it, and size what they
    // hold to fit inside it.
    static QSize screenSize();
    static void setScreenSize(const QSize &size);
};

#define VX_PREVIEW_CAT2(a, b) a##b
#define VX_PREVIEW_CAT(a, b) VX_PREVIEW_CAT2(a, b)
#define REGISTER_PREVIEW(Name, ...) \
    static const bool VX_PREVIEW_CAT(vxPreview_, __LINE__) = PreviewRegistry::add(QStringLiteral(Name), __VA_ARGS__)
