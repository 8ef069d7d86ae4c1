// Every screen shown by name must stay usable on the smallest screen a shop uses and on a large one:
// no input field squeezed below a usable width, nothing drawn past the edge of the panel that holds it
// (a panel that cannot hold its content scrolls instead).
#include "SampleData.h"
#include "TestEnvironment.h"
#include "common/ui/AppLook.h"
#include "common/ui/ScreenRegistry.h"
#include "common/ui/TvxButton.h"
#include "shell/ui/TfrmMainForm.h"
#include "shell/UserRights.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>

namespace {
const int kMinimumFieldWidth = 60;

void settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

bool isInputField(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
           qobject_cast<const QTextEdit *>(w);
}

// Parts that Qt's compound controls draw themselves: the line edit inside a combo box or a spin
// box, a grid's cell editors and headers, a tab bar's scroll buttons, a scroll bar's insides.
bool isInsideCompoundControl(const QWidget *w, const QWidget *screen)
{
    for (const QWidget *p = w->parentWidget(); p && p != screen; p = p->parentWidget())
        if (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p) ||
            qobject_cast<const QAbstractItemView *>(p) || qobject_cast<const QTabBar *>(p) ||
            qobject_cast<const QScrollBar *>(p) || isInputField(p))
            return true;
    return false;
}

// The widget a scroll area scrolls: it may be larger than the viewport that shows it.
bool isScrolledContent(const QWidget *w)
{
    const QWidget *viewport = w->parentWidget();
    return viewport && qobject_cast<const QAbstractScrollArea *>(viewport->parentWidget()) &&
           static_cast<const QAbstractScrollArea *>(viewport->parentWidget())->viewport() == viewport;
}

QString describe(const QWidget *w)
{
    QString path;
    for (const QWidget *p = w; p && !p->objectName().endsWith(QLatin1Char('1')); p = p->parentWidget()) {
        const QString name = p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName();
        path = path.isEmpty() ? name : name + QLatin1Char('/') + path;
    }
    return path;
}

// The column of the rightmost pixel that differs from the label's background, -1 for none.
int rightmostInk(QWidget *label)
{
    const QImage image = label->grab().toImage();
    const QRgb background = image.pixel(0, 0);
    for (int x = image.width() - 1; x >= 0; --x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != background)
                return x;
    return -1;
}

// What is wrong with the visible part of the screen as it stands.
QStringList layoutFaults(QWidget *screen)
{
    QStringList faults;
    for (QWidget *w : screen->findChildren<QWidget *>()) {
        if (w->isWindow() || !w->isVisibleTo(screen) || isInsideCompoundControl(w, screen))
            continue;
        if (isInputField(w) && w->width() < kMinimumFieldWidth)
            faults << QStringLiteral("%1 is only %2 px wide").arg(describe(w)).arg(w->width());
        QWidget *parent = w->parentWidget();
        if (parent && !isScrolledContent(w) && !parent->rect().adjusted(-1, -1, 1, 1).contains(w->geometry()))
            faults << QStringLiteral("%1 %2 leaves its parent %3")
                          .arg(describe(w), QVariant(w->geometry()).toString(), QVariant(parent->rect()).toString());
    }
    return faults;
}

// The faults of every page: each tab of each tab widget is brought forward in turn.
QStringList faultsOfEveryPage(QWidget *screen)
{
    QStringList faults = layoutFaults(screen);
    for (QTabWidget *tabs : screen->findChildren<QTabWidget *>()) {
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            settle();
            faults << layoutFaults(screen);
        }
        tabs->setCurrentIndex(shown);
    }
    faults.removeDuplicates();
    return faults;
}
} // namespace

class ScreenLayoutTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { AppLook::fontFamily(); }

    void everyScreenFitsTheWindow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        for (const QString &name : ScreenRegistry::names())
            for (const QSize &size : {QSize(1024, 768), QSize(1920, 1080)})
                QTest::addRow("%s %dx%d", qPrintable(name), size.width(), size.height()) << name << size;
    }
    void everyScreenFitsTheWindow()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        TestEnvironment env;
        SampleData::fill(env.db());
        TestEnvironment::setSession(QStringLiteral("admin"), QStringLiteral("مدیریت"), RoleAdmin);
        TfrmMainForm main;
        main.tmrSMSCheck.stop();
        main.tmrStart.stop();
        main.resize(size);
        main.show();
        settle();
        QCOMPARE(main.size(), size); // nothing in the window demands more than the screen has
        QWidget *screen = main.ShowFrame(name);
        QVERIFY(screen);
        if (qobject_cast<QDialog *>(screen)) {
            delete screen;
            QSKIP("a dialog, not a screen of the main window");
        }
        settle();
        QCOMPARE(screen->size(), main.pnlParent->size() - QSize(10, 10));
        const QStringList faults = faultsOfEveryPage(screen);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));

        // The screen's title stands at the right of its row, as on every screen.
        if (auto *title = screen->findChild<QLabel *>(QStringLiteral("lblTitle")); title && title->isVisible()) {
            const int ink = rightmostInk(title);
            QVERIFY(ink >= 0);
            QVERIFY2(title->mapTo(screen, QPoint(ink, 0)).x() > screen->width() - 40,
                     qPrintable(QStringLiteral("title ends at %1 of %2").arg(title->mapTo(screen, QPoint(ink, 0)).x()).arg(screen->width())));
        }
    }

    // The header keeps every menu entry whole, with the logo beside it, as the program shows it:
    // a short user name (a new shop's "admin") leaves the most room for the logo.
    void theMenuFitsTheSmallestScreen_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("userName");
        for (const QSize &size : {QSize(1024, 768), QSize(1920, 1080)})
            for (const QString &name : {QStringLiteral("admin"), QStringLiteral("مدیریت فروشگاه مرکزی")})
                QTest::addRow("%dx%d %s", size.width(), size.height(), qPrintable(name)) << size << name;
    }
    void theMenuFitsTheSmallestScreen()
    {
        QFETCH(QSize, size);
        QFETCH(QString, userName);
        TestEnvironment env;
        TestEnvironment::setSession(QStringLiteral("admin"), userName, RoleAdmin);
        TfrmMainForm main;
        main.tmrSMSCheck.stop();
        main.tmrStart.stop();
        main.resize(size);
        main.show();
        settle();
        QCOMPARE(main.size(), size);
        const QStringList faults = layoutFaults(&main);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
        // The logo stays in the header, left of the menu.
        QVERIFY(main.imgLogo->isVisible());
        QVERIFY(!main.imgLogo->pixmap().isNull());
        QVERIFY(main.imgLogo->mapTo(&main, QPoint(main.imgLogo->width(), 0)).x() <=
                main.pnlTopMenu->mapTo(&main, QPoint(0, 0)).x());
        // Every entry shows its caption whole with both side glyphs, also under the pointer (the
        // caption slides then), side by side without overlapping.
        int lastLeft = main.pnlTopMenu->width() + 1;
        for (TvxButton *b : main.pnlTopMenu->findChildren<TvxButton *>(QString(), Qt::FindDirectChildrenOnly)) {
            QVERIFY(b->isVisible());
            QVERIFY2(!b->captionElided(), qPrintable(b->objectName()));
            QVERIFY2(b->width() >= b->fullWidth(), qPrintable(b->objectName()));
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QCoreApplication::sendEvent(b, &enter);
            QTest::qWait(250);
            QVERIFY2(!b->captionElided(), qPrintable(b->objectName()));
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(b, &leave);
            QVERIFY2(b->geometry().right() < lastLeft, qPrintable(b->objectName())); // right to left
            lastLeft = b->geometry().left();
        }
        // The user's name is there, whole or (on a narrow screen, when long) cut with an ellipsis.
        QVERIFY(main.lblUserName->isVisible());
        QCOMPARE(main.lblUserName->toolTip(), userName);
        const QString shown = main.lblUserName->text();
        QVERIFY2(shown == userName || (shown.endsWith(QChar(0x2026)) && userName.startsWith(shown.chopped(1))), qPrintable(shown));
        if (userName.size() < 10 || size.width() > 1024)
            QCOMPARE(shown, userName);
    }
};

QTEST_MAIN(ScreenLayoutTest)
#include "tst_screenlayout.moc"
