/*
 * Drives the home screen inside a shown TfrmMainForm with a session of a chosen role, checking the
 * shortcut buttons' look and layout, the logo's place above the background band, and what each
 * shortcut opens. The editors the shortcuts open are registered in ScreenRegistry as empty panels
 * from standIn that record the edit mode they were created with, so a case can tell a new-record
 * request from an editor that was already open. ModalAnswerer handles the dialogs a click raises,
 * and topScreen reads which screen the main window shows on top.
 */
#include "ModalAnswerer.h"
#include "TestEnvironment.h"
#include "common/ui/AppLook.h"
#include "common/ui/ScreenRegistry.h"
#include "common/ui/TFvxMessageForm.h"
#include "common/ui/TvxButton.h"
#include "sales/ui/TfrmFormulaCalculate.h"
#include "shell/ui/TfrmHome.h"
#include "shell/ui/TfrmMainForm.h"
#include "shell/UserRights.h"

#include <QLabel>
#include <QPointer>
#include <QtTest>

namespace {
// The refusal text a role without insert rights must see; the refused cases expect it after the
// warning caption.
const QString kNoInsert = QStringLiteral("با توجه به ماهیت کاربری شما، قادر به درج اطلاعات نمی باشید.");

// Editors opened from the home screen are stood in for by empty panels that remember the
// editor mode they were created with.
QWidget *standIn(QWidget *parent, int mode)
{
    auto *w = new QWidget(parent);
    w->setProperty("createdWithMode", mode);
    return w;
}

// The screen that the main window shows on top.
QWidget *topScreen(TfrmMainForm &main)
{
    const QList<QWidget *> screens = main.pnlParent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    QWidget *top = nullptr;
    for (QWidget *w : screens) // children are kept in stacking order: the last one is on top
        if (w->isVisible())
            top = w;
    // Null when no direct child of pnlParent is visible.
    return top;
}

struct Home {
    TestEnvironment env;
    TfrmMainForm main;
    TfrmHome *home = nullptr;

    // The session is set before ShowFrame so the home screen is built for this role; both timers
    // are stopped so neither fires during a case, and the fixed size keeps layout checks
    // repeatable.
    explicit Home(int role)
    {
        TestEnvironment::setSession(QStringLiteral("u"), QStringLiteral("u"), role);
        main.tmrStart.stop();
        main.tmrSMSCheck.stop();
        main.resize(1280, 760);
        main.show();
        // qobject_cast leaves home null if ShowFrame returns some other kind of widget.
        home = qobject_cast<TfrmHome *>(main.ShowFrame(QStringLiteral("frmHome")));
    }
    // Searches the whole home screen by object name; null if no such button exists.
    TvxButton *button(const QString &name) { return home->findChild<TvxButton *>(name); }
};
} // namespace

class HomeTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Called once before any case for its side effect; the returned value is not used.
        AppLook::fontFamily();
        // Registered for the whole run, so every Home built afterwards gets empty panels from
        // standIn for these three editors.
        for (const char *editor : {"frmCustomers", "frmInvoice", "frmDelivery"})
            ScreenRegistry::add(QLatin1String(editor), [](QWidget *p, const OpenRequest &request) {
                return standIn(p, request.EditMode);
            });
    }

    void shortcutsAreStackedAtTheRightEdge()
    {
        Home h(RoleAdmin);
        QVERIFY(h.home);
        const QStringList names{"btnFormulaCalculate", "btnCustomers_Add", "btnInvoice_Add", "btnDelivery"};
        const QStringList hints{"محاسبه اقساط", "افزودن مشتری", "صدور فاکتور", "تحویل کالا"};
        int lastTop = -1;
        for (int i = 0; i < names.size(); ++i) {
            TvxButton *b = h.button(names[i]);
            QVERIFY2(b, qPrintable(names[i]));
            QCOMPARE(b->toolTip(), hints[i]);
            QCOMPARE(b->size(), QSize(80, 80));
            QCOMPARE(b->Color, QColor(0xFF, 0x80, 0x8F));
            QCOMPARE(b->HotColor, QColor(0xE2, 0x00, 0x1A));
            QCOMPARE(b->TextColor, QColor(Qt::white));
            QCOMPARE(b->font().pixelSize(), 39);
            const QPoint at = b->mapTo(h.home, QPoint(0, 0));
            // Each button's right edge must meet the home screen's right edge, and each next
            // button must sit lower than the one before.
            QCOMPARE(at.x() + b->width(), h.home->width());
            QVERIFY(at.y() > lastTop);
            lastTop = at.y();
        }
    }

    void logoSitsAboveTheBackgroundPicture()
    {
        Home h(RoleAdmin);
        for (const QSize size : {QSize(1200, 800), QSize(900, 600)}) {
            h.home->resize(size);
            QLabel *logo = h.home->findChild<QLabel *>(QStringLiteral("imgLogo"));
            QLabel *background = h.home->findChild<QLabel *>(QStringLiteral("imgBackground"));
            QVERIFY(logo && background && !logo->pixmap().isNull());
            // For 1200x800 and a band height of, say, 200, the band spans y 300 to 499 and the
            // logo's top is 300 minus the logo height minus 20, leaving a 20-pixel gap above the
            // band.
            const int H = size.height(), W = size.width(), b = background->height();
            QCOMPARE(background->geometry(), QRect(0, H / 2 - b / 2, W, b));
            QCOMPARE(logo->pos(), QPoint(W / 2 - logo->width() / 2, H / 2 - b / 2 - logo->height() - 20));
            QVERIFY(logo->geometry().bottom() < background->geometry().top()); // whole, not cut by the band's edge
        }
    }

    void addShortcutsFollowTheRole_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("refused");
        // Role 2 is refused both insert shortcuts but may open delivery; roles 1 and 0 may open
        // every shortcut listed.
        QTest::newRow("viewer, new customer") << 2 << "btnCustomers_Add" << "frmCustomers" << true;
        QTest::newRow("viewer, new invoice") << 2 << "btnInvoice_Add" << "frmInvoice" << true;
        QTest::newRow("viewer, delivery") << 2 << "btnDelivery" << "frmDelivery" << false;
        QTest::newRow("sales manager, new customer") << 1 << "btnCustomers_Add" << "frmCustomers" << false;
        QTest::newRow("sales manager, new invoice") << 1 << "btnInvoice_Add" << "frmInvoice" << false;
        QTest::newRow("administrator, new customer") << 0 << "btnCustomers_Add" << "frmCustomers" << false;
        QTest::newRow("administrator, delivery") << 0 << "btnDelivery" << "frmDelivery" << false;
    }
    void addShortcutsFollowTheRole()
    {
        QFETCH(int, role);
        QFETCH(QString, button);
        QFETCH(QString, frame);
        QFETCH(bool, refused);
        Home h(role);
        ModalAnswerer answerer;
        // Makes the answerer deal with any message box the click raises, so a refusal is recorded
        // in messages instead of blocking the case.
        answerer.answerMessage(true);
        h.button(button)->click();

        if (refused) {
            QCOMPARE(answerer.messages, QStringList{QStringLiteral("هشدار|") + kNoInsert});
            // A refused click opens no editor and leaves the home screen on top.
            QVERIFY(!h.main.frame(frame));
            QCOMPARE(topScreen(h.main), static_cast<QWidget *>(h.home));
        } else {
            QCOMPARE(answerer.messages, QStringList());
            QWidget *opened = h.main.frame(frame);
            QVERIFY(opened);
            // An allowed click opens the editor panel in new-record mode and puts it on top.
            QCOMPARE(opened->property("createdWithMode").toInt(), int(emNew));
            QCOMPARE(topScreen(h.main), opened);
        }
    }

    void calculatorOpensForEveryRole_data()
    {
        QTest::addColumn<int>("role");
        QTest::newRow("administrator") << 0;
        QTest::newRow("sales manager") << 1;
        QTest::newRow("viewer") << 2;
    }
    void calculatorOpensForEveryRole()
    {
        QFETCH(int, role);
        Home h(role);
        ModalAnswerer answerer;
        QPointer<QDialog> seen;
        // Starts true so that the later check proves the calculator reported stand-alone mode; if
        // no calculator appeared it would stay true and fail.
        bool invoiceMode = true;
        // The calculator may first tell that no formulas are set; it is then answered and waited for.
        std::function<void(QDialog *)> handler = [&](QDialog *d) {
            // The second cast keeps the calculator out of this branch in case it is also a
            // TFvxMessageForm.
            if (qobject_cast<TFvxMessageForm *>(d) && !qobject_cast<TfrmFormulaCalculate *>(d)) {
                answerer.onNext(handler);
                d->accept();
                return;
            }
            if (qobject_cast<TfrmFormulaCalculate *>(d)) {
                seen = d;
                invoiceMode = qobject_cast<TfrmFormulaCalculate *>(d)->invoiceMode();
            }
            d->reject();
        };
        answerer.onNext(handler);
        h.button("btnFormulaCalculate")->click();
        QVERIFY(!invoiceMode); // stand-alone: nothing to hand back
        QVERIFY(seen.isNull()); // destroyed when it closed
        // No dialog arrived without a handler armed for it.
        QCOMPARE(answerer.unexpected, 0);
        QCOMPARE(topScreen(h.main), static_cast<QWidget *>(h.home));
    }

    void openInvoiceEditorOnlyComesToFront()
    {
        Home h(RoleSalesManager);
        // An invoice is open in the editor.
        QWidget *editor = h.main.ShowFrame(QStringLiteral("frmInvoice"), OpenRequest::invoice(emEdit, QStringLiteral("4")));
        h.main.ShowFrame(QStringLiteral("frmHome"));
        QCOMPARE(topScreen(h.main), static_cast<QWidget *>(h.home));

        // The add shortcut finds the open frmInvoice and raises it instead of creating another
        // editor.
        h.button("btnInvoice_Add")->click();
        QCOMPARE(h.main.frame(QStringLiteral("frmInvoice")), editor);
        QCOMPARE(topScreen(h.main), editor);
        // The new request does not reach an editor that is already open.
        QCOMPARE(editor->property("createdWithMode").toInt(), int(emEdit));
    }
};

QTEST_MAIN(HomeTest)
#include "tst_home.moc"
