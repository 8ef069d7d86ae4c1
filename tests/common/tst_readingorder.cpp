/*
 * Checks that Enter moves through each screen's fields in the order a Persian reader meets them:
 * top to bottom, and each row from the right. Tab must also stop on buttons, and Escape must act
 * as the back button. Helpers in the anonymous namespace find the typable fields without the
 * navigator, compare two controls' places on screen, and walk a form with Enter, checking every
 * step against those places. SampleForm is a small screen whose fields are created in an order
 * unlike its layout. The remaining tests open real screens over a test environment with sample
 * data and an admin session, with ModalAnswerer answering any dialog they open.
 */
#include "ModalAnswerer.h"
#include "SampleData.h"
#include "TableRows.h"
#include "TestEnvironment.h"
#include "common/ui/ReadingOrderNavigator.h"
#include "common/ui/ScreenFrame.h"
#include "common/ui/TvxButton.h"
#include "data/Sql.h"
#include "masterdata/ui/TabArticleGroups.h"
#include "masterdata/ui/TabArticles.h"
#include "masterdata/ui/TfrmBaseData.h"
#include "masterdata/ui/TfrmCustomers.h"
#include "sales/InstallmentPayment.h"
#include "sales/ui/TfrmInvoice.h"
#include "sales/ui/TfrmPayed.h"
#include "settings/ui/SettingsSmsTab.h"
#include "settings/ui/TfrmSetting.h"
#include "shell/ui/RoleCheck.h"
#include "shell/ui/TfrmUser.h"
#include "shell/UserRights.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
// A store button that Enter reaches after the last field; Enter on it would press it.
bool isEnterStop(const QWidget *w)
{
    // A button is a stop only when it carries the readingOrderEnterStop property set to true.
    return qobject_cast<const QAbstractButton *>(w) && w->property("readingOrderEnterStop").toBool();
}


// The control that holds the focus: a date edit, a list or a grid rather than its inner line edit or cell editor.
QWidget *fieldHolding(QWidget *focus, const QList<QWidget *> &fields)
{
    // Returns the first listed field that is the focus widget or contains it; a focus widget
    // outside every field comes back as it is.
    for (QWidget *f : fields)
        if (f == focus || f->isAncestorOf(focus))
            return f;
    return focus;
}

// True when some other control in the list contains w; w itself does not count, so an owner is
// never inside itself.
bool isInside(QWidget *w, const QList<QWidget *> &controls)
{
    for (QWidget *c : controls)
        if (c != w && c->isAncestorOf(w))
            return true;
    return false;
}

// What the user can type into on the screen as it stands, found without the navigator.
QList<QWidget *> typableFields(QWidget *root)
{
    QList<QWidget *> fields;
    const QList<QWidget *> all = root->findChildren<QWidget *>();
    for (QWidget *w : all) {
        // Hidden, disabled and non-Tab-focusable widgets are skipped first, whatever their kind.
        if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        bool typable = false;
        // Text boxes and spin boxes count only when not read-only, and item views only when some
        // edit trigger is set. Lists, check boxes, radio buttons and buttons marked as Enter stops
        // count as they are, and other buttons do not.
        if (auto *e = qobject_cast<QLineEdit *>(w))
            typable = !e->isReadOnly();
        else if (auto *s = qobject_cast<QAbstractSpinBox *>(w))
            typable = !s->isReadOnly();
        else if (auto *t = qobject_cast<QPlainTextEdit *>(w))
            typable = !t->isReadOnly();
        else if (auto *t = qobject_cast<QTextEdit *>(w))
            typable = !t->isReadOnly();
        else if (auto *v = qobject_cast<QAbstractItemView *>(w))
            typable = v->editTriggers() != QAbstractItemView::NoEditTriggers;
        else
            typable = qobject_cast<QComboBox *>(w) || qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w) ||
                      isEnterStop(w);
        if (typable)
            fields << w;
    }
    // Parts of another field (a list's or a date edit's own line edit, a grid's cell editor) are not fields
    // of their own.
    QList<QWidget *> owners;
    // Owners are gathered from all children, not only from the typable ones, so an inner editor is
    // dropped even when its owner is not counted as a field.
    for (QWidget *o : all)
        if (qobject_cast<QComboBox *>(o) || qobject_cast<QAbstractSpinBox *>(o) || qobject_cast<QAbstractItemView *>(o))
            owners << o;
    QList<QWidget *> whole;
    for (QWidget *w : fields)
        if (!isInside(w, owners))
            whole << w;
    return whole;
}

// b is read after a: lower down, or in the same row (vertical centres within half the smaller height)
// and nearer the left edge. Compared between the two sections of the screen that hold them, so a panel
// beside another is read through before the next one.
bool readAfter(QWidget *a, QWidget *b)
{
    // sa climbs from a to the child of the nearest widget that also contains b, and sb climbs from
    // b to the child of that same widget, so both rectangles share one parent's coordinates.
    QWidget *sa = a, *sb = b;
    for (QWidget *p = sa->parentWidget(); p && !p->isAncestorOf(b); p = p->parentWidget())
        sa = p;
    for (QWidget *p = sb->parentWidget(); p && p != sa->parentWidget(); p = p->parentWidget())
        sb = p;
    const QRect ra = sa->geometry(), rb = sb->geometry();
    // The tolerance is half the smaller height, but at least 6: for heights 24 and 30 it is 12.
    const int tolerance = std::max(6, std::min(ra.height(), rb.height()) / 2);
    const int dy = rb.center().y() - ra.center().y();
    // In the same row, b comes later when its right edge lies further left, since rows are read
    // from the right; equal right edges fall back to the left edges. E.g. a with its right edge at
    // 700 and b at 500, centres 100 and 108, are in order.
    if (std::abs(dy) <= tolerance)
        return rb.right() < ra.right() || (rb.right() == ra.right() && rb.left() < ra.left());
    // In different rows, b must be lower down.
    return dy > 0;
}

QString nameOf(QWidget *w)
{
    // Unnamed widgets are named by their class in failure messages.
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Walks the form with Enter from its first field (Tab out of the text boxes that take Enter as a new line,
// and of grids, which use Enter between their cells) and checks the walk against the positions on screen.
// ownEnter: fields whose own handler takes Enter (a code field that opens its picker); Tab leaves them.
void walkInReadingOrder(QWidget *root, const QList<QWidget *> &ownEnter = {})
{
    // Key clicks reach the form only once its window is active.
    QVERIFY(QTest::qWaitForWindowActive(root->window()));
    const QList<QWidget *> fields = typableFields(root);
    QVERIFY2(!fields.isEmpty(), "a form with fields");
    ReadingOrderNavigator *navigator = ReadingOrderNavigator::of(root);
    QVERIFY(navigator);
    // The walk starts at the navigator's first field but is checked against the fields
    // typableFields found on its own, so the navigator is not judged by its own list.
    QWidget *first = navigator->order(ReadingOrderNavigator::Stops::Fields).value(0);
    QVERIFY(first);
    first->setFocus(Qt::TabFocusReason);
    // The walk records the field, not the inner focus widget, so a line edit inside a list counts
    // as the list.
    QList<QWidget *> visited{fieldHolding(QApplication::focusWidget(), fields)};
    // There are at most fields.size() + 1 steps: one per field and one more to come back to the
    // first.
    for (int step = 0; step <= fields.size(); ++step) {
        QWidget *focus = QApplication::focusWidget();
        QWidget *field = fieldHolding(focus, fields);
        const bool keepsEnter = qobject_cast<QPlainTextEdit *>(field) || qobject_cast<QTextEdit *>(field) ||
                                qobject_cast<QAbstractItemView *>(field) || ownEnter.contains(field) ||
                                isEnterStop(field);
        // Fields that keep Enter are left with Tab, since Enter would act inside them.
        QTest::keyClick(focus, keepsEnter ? Qt::Key_Tab : Qt::Key_Return);
        // Tab stops on the buttons too: on to the next field.
        for (int guard = 0; keepsEnter && guard < 50 && !fields.contains(fieldHolding(QApplication::focusWidget(), fields));
             ++guard)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *next = fieldHolding(QApplication::focusWidget(), fields);
        QVERIFY2(next, qPrintable(QStringLiteral("focus lost after ") + nameOf(field)));
        // Back at the first field, the round is complete.
        if (next == visited.first())
            break;
        QVERIFY2(!visited.contains(next), qPrintable(QStringLiteral("visited twice: ") + nameOf(next)));
        // Each step must go to a field that is read after the previous one on screen.
        QVERIFY2(readAfter(visited.last(), next),
                 qPrintable(QStringLiteral("%1 after %2").arg(nameOf(next), nameOf(visited.last()))));
        visited << next;
    }
    for (QWidget *f : fields)
        QVERIFY2(visited.contains(f), qPrintable(QStringLiteral("never visited: ") + nameOf(f)));
    // With the checks above, this means every field was visited exactly once.
    QCOMPARE(visited.size(), fields.size());

    // Shift+Enter walks back the same way.
    if (visited.size() < 2)
        return;
    QWidget *last = visited.last();
    last->setFocus(Qt::TabFocusReason);
    QWidget *before = visited.at(visited.size() - 2);
    // Shift+Enter is tried only from a last field that does not keep Enter for itself, and it must
    // land on the field visited just before.
    if (!qobject_cast<QPlainTextEdit *>(last) && !qobject_cast<QAbstractItemView *>(last) && !ownEnter.contains(last) &&
        !isEnterStop(last)) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(nameOf(fieldHolding(QApplication::focusWidget(), fields)), nameOf(before));
    }
}

void show(QWidget *w, const QSize &size)
{
    w->resize(size);
    w->show();
    // Activation lets qWaitForWindowActive succeed and key clicks reach the window.
    QApplication::setActiveWindow(w);
}

} // namespace

// A form of its own: fields created out of reading order, with the kinds of control that are passed over.
class SampleForm : public ScreenFrame
{
public:
    // readOnly, hidden and disabled are line edits that the walk must pass over.
    QLineEdit *a, *b, *c, *d, *readOnly, *hidden, *disabled;
    QComboBox *list;
    QCheckBox *check;
    QPlainTextEdit *memo;
    QPushButton *press;
    // Counts clicks on press, so the tests can tell whether Enter pressed it.
    int pressed = 0;

    SampleForm() : ScreenFrame(QStringLiteral("نمونه"))
    {
        // Right to left, so grid column 0 is at the right edge.
        setLayoutDirection(Qt::RightToLeft);
        auto *grid = new QGridLayout(content());
        auto field = [this](const char *name) {
            auto *e = new QLineEdit(content());
            e->setObjectName(QLatin1String(name));
            return e;
        };
        // Made in an order that is not the reading order.
        d = field("d");
        c = field("c");
        memo = new QPlainTextEdit(content());
        memo->setObjectName(QStringLiteral("memo"));
        b = field("b");
        a = field("a");
        readOnly = field("readOnly");
        readOnly->setReadOnly(true);
        hidden = field("hidden");
        disabled = field("disabled");
        disabled->setEnabled(false);
        list = new QComboBox(content());
        list->setObjectName(QStringLiteral("list"));
        list->addItems({QStringLiteral("یک"), QStringLiteral("دو")});
        check = new QCheckBox(QStringLiteral("تیک"), content());
        check->setObjectName(QStringLiteral("check"));
        press = new QPushButton(QStringLiteral("ثبت"), content());
        press->setObjectName(QStringLiteral("press"));
        connect(press, &QPushButton::clicked, this, [this] { ++pressed; });
        // Row 0 from the right holds the label, a, readOnly and b. Row 1 holds hidden, c, disabled
        // and list, row 2 holds memo over two columns and check, and row 3 holds d with press at
        // the far left. Passing over the read-only, hidden and disabled fields leaves a, b, c,
        // list, memo, check, d.
        grid->addWidget(new QLabel(QStringLiteral("الف"), content()), 0, 0);
        grid->addWidget(a, 0, 1);
        grid->addWidget(readOnly, 0, 2);
        grid->addWidget(b, 0, 3);
        grid->addWidget(hidden, 1, 0);
        grid->addWidget(c, 1, 1);
        grid->addWidget(disabled, 1, 2);
        grid->addWidget(list, 1, 3);
        grid->addWidget(memo, 2, 0, 1, 2);
        grid->addWidget(check, 2, 2);
        grid->addWidget(d, 3, 0);
        grid->addWidget(press, 3, 3);
        // Hidden after being placed in the grid, so the walk must pass over it.
        hidden->hide();
    }
};

class TestReadingOrder : public QObject
{
    Q_OBJECT
private slots:
    // Set before each test so that every form built in it lays out right to left.
    void init() { QApplication::setLayoutDirection(Qt::RightToLeft); }

    void enterFollowsTheRowsFromTheRight()
    {
        SampleForm form;
        show(&form, QSize(800, 500));
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // This is the order the grid in SampleForm gives once the passed-over fields are left out.
        const QList<QWidget *> expected{form.a, form.b, form.c, form.list, form.memo, form.check, form.d};
        QCOMPARE(form.navigator()->order(ReadingOrderNavigator::Stops::Fields), expected);

        form.a->setFocus();
        for (int i = 1; i < expected.size(); ++i) {
            // Step 5 goes from memo to check, and memo takes Enter as a new line, so Tab is used
            // there.
            QTest::keyClick(QApplication::focusWidget(), i == 5 ? Qt::Key_Tab : Qt::Key_Return);
            QCOMPARE(fieldHolding(QApplication::focusWidget(), expected), expected[i]);
        }
        // Past the last field Enter starts again at the first; Shift+Enter goes back over the end.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), form.a);
        QTest::keyClick(form.a, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), form.d);
        QTest::keyClick(form.d, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), form.check);

        // From a read-only field the user clicked into, Enter goes on to the next field after it.
        form.readOnly->setFocus();
        // readOnly sits between a and b in row 0, so the next field after it is b.
        QTest::keyClick(form.readOnly, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), form.b);
    }

    void multiLineBoxesKeepEnterAndTabLeavesThem()
    {
        SampleForm form;
        show(&form, QSize(800, 500));
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.memo->setFocus();
        QTest::keyClicks(form.memo, "x");
        // Enter inside the memo adds a line break and keeps the focus, as the checks below show.
        QTest::keyClick(form.memo, Qt::Key_Return);
        QTest::keyClicks(form.memo, "y");
        QCOMPARE(form.memo->toPlainText(), QStringLiteral("x\ny"));
        QCOMPARE(QApplication::focusWidget(), form.memo);
        // Tab leaves the memo for check and Backtab returns to it, with the text untouched.
        QTest::keyClick(form.memo, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.check);
        QTest::keyClick(form.check, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), form.memo);
        QCOMPARE(form.memo->toPlainText(), QStringLiteral("x\ny"));
    }

    void tabAlsoStopsOnButtonsAndEnterPressesThem()
    {
        SampleForm form;
        show(&form, QSize(800, 500));
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Stops::All also holds buttons, while Stops::Fields holds only the fields.
        const QList<QWidget *> tabOrder = form.navigator()->order(ReadingOrderNavigator::Stops::All);
        // The title row's back button first, then the fields with the button of the last row in its place.
        QCOMPARE(tabOrder.first(), static_cast<QWidget *>(form.backButton()));
        // press sits in row 3 to the left of d, so it comes last.
        QCOMPARE(tabOrder.mid(1), (QList<QWidget *>{form.a, form.b, form.c, form.list, form.memo, form.check, form.d,
                                                      form.press}));
        form.check->setFocus();
        QTest::keyClick(form.check, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.d);
        QTest::keyClick(form.d, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.press);
        // Enter on a focused button presses it and leaves the focus on it.
        QTest::keyClick(form.press, Qt::Key_Return);
        QCOMPARE(form.pressed, 1);
        QCOMPARE(QApplication::focusWidget(), form.press);
        // Enter in the last field passes the button by and starts again at the first field.
        form.d->setFocus();
        // From d, Enter skips press and wraps to a, and the press count stays at 1.
        QTest::keyClick(form.d, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), form.a);
        QCOMPARE(form.pressed, 1);
    }

    void escapePressesTheBackButton()
    {
        // The form is allocated on the heap because Escape is expected to delete it; the QPointer
        // clears itself when that happens.
        auto *form = new SampleForm;
        QPointer<SampleForm> alive = form;
        show(form, QSize(800, 500));
        QVERIFY(QTest::qWaitForWindowActive(form));
        form->c->setFocus();
        QTest::keyClick(form->c, Qt::Key_Escape);
        // Deferred deletes run only when posted DeferredDelete events are sent, so without this
        // call the form would still be alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive.isNull());
    }

    void everyFormInReadingOrder_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QSize>("size");
        // Eleven forms at two sizes make 22 rows, named like "customer 1024x768".
        const QStringList forms{"customer", "guarantor", "documents", "users", "settings company",
                                "settings sms", "settings bank", "articles", "article groups",
                                "invoice", "payment"};
        for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)})
            for (const QString &form : forms)
                QTest::addRow("%s %dx%d", qPrintable(form), size.width(), size.height()) << form << size;
    }

    void everyFormInReadingOrder()
    {
        QFETCH(QString, form);
        QFETCH(QSize, size);
        TestEnvironment env;
        SampleData::fill(env.db());
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        ModalAnswerer answerer;
        std::unique_ptr<QWidget> screen;
        QWidget *root = nullptr;
        QList<QWidget *> ownEnter;
        // press finds a TvxButton by object name on the current screen and clicks it.
        const auto press = [&](const char *name) {
            auto *b = screen->findChild<TvxButton *>(QLatin1String(name));
            QVERIFY2(b, name);
            b->click();
        };
        // The three customer forms share one screen; guarantor and documents open a further page
        // on it first.
        if (form == "customer" || form == "guarantor" || form == "documents") {
            screen = std::make_unique<TfrmCustomers>(OpenRequest::customer(emNew));
            show(screen.get(), size);
            // Valid national codes, so Enter in the code fields passes their checks.
            static_cast<TfrmCustomers *>(screen.get())->edtCUST_Code->setText(QStringLiteral("0012345679"));
            if (form == "guarantor") {
                press("btnSponsors_Add");
                // The guarantor's own code field also gets a valid code.
                static_cast<TfrmCustomers *>(screen.get())->edtCUST_Code1->setText(QStringLiteral("1234567891"));
            }
            if (form == "documents")
                press("btnFiles_Add");
            root = screen.get();
        } else if (form == "users") {
            screen = std::make_unique<TfrmUser>();
            show(screen.get(), size);
            root = screen.get();
        } else if (form.startsWith("settings")) {
            auto *settings = new TfrmSetting;
            screen.reset(settings);
            show(settings, size);
            // section(' ', 1) takes the word after "settings", e.g. "sms" from "settings sms".
            const QString tab = form.section(' ', 1);
            settings->pgcSetting->setCurrentWidget(tab == "company"    ? settings->tabCompany
                                                   : tab == "formulas" ? settings->tabFormulas
                                                   : tab == "sms"      ? settings->tabSMS
                                                                       : settings->tabBank);
            // Every part of the SMS tab in use, so all its fields are there to walk.
            for (QCheckBox *c : {settings->smsTab()->chkUseSMS, settings->smsTab()->chkScheduleSMS, settings->smsTab()->chkHappyBirthday})
                c->setChecked(true);
            root = settings;
        } else if (form == "invoice") {
            auto *invoice = new TfrmInvoice(OpenRequest::invoice(emNew));
            screen.reset(invoice);
            show(invoice, size);
            // Enter in the customer code opens the customer picker.
            ownEnter << invoice->edtINVL_CUST_Code;
            root = invoice;
        } else if (form == "payment") {
            // A scheduled invoice, nothing paid yet.
            const QString customer = QStringLiteral("0012345679");
            // The customer code 12345679 is the number that "0012345679" gives through toLongLong,
            // so the installments below belong to this customer.
            Sql::run(env.db(), "INSERT INTO Customers (CUST_Code, CUST_Name, CUST_Family, CUST_Type) "
                               "VALUES (12345679, 'رضا', 'احمدی', 'CUSTOMER')");
            // Three unpaid installments are inserted, rows 0 to 2 with ids 1 to 3, all on invoice
            // 900.
            for (int row = 0; row <= 2; ++row)
                Sql::run(env.db(),
                         "INSERT INTO Installments (INSM_ID, INSM_Row, INSM_Date, INSM_Fee, INSM_TDate, INSM_Status, "
                         "INSM_Payed_Fee, INSM_Delay_Day, INSM_Delay_Fee, INSM_INVL_No, INSM_CUST_Code) "
                         "VALUES (?, ?, '1405/01/01', 1000000, '1405/01/01', ?, 0, 0, 0, 900, ?)",
                         {row + 1, row, InstallmentPayment::unpaidStatus(), customer.toLongLong()});
            // Opened as the invoices list opens it: modal, over a window of the screen's size.
            QWidget owner;
            show(&owner, size);
            // The walk runs inside the modal while payNext is blocked, and reject then closes it
            // without paying.
            answerer.onNext([](QDialog *d) {
                walkInReadingOrder(d);
                d->reject();
            });
            // The dialog was rejected, so payNext is expected to return false.
            QVERIFY(!TfrmPayed::payNext(&owner, QStringLiteral("900"), customer));
            // A pending count of 0 means the queued handler was used; an unexpected count of 0
            // means no other dialog appeared.
            QCOMPARE(answerer.pending(), 0);
            QCOMPARE(answerer.unexpected, 0);
            // Returns here because the walk has already run inside the dialog.
            return;
        } else {
            auto *base = new TfrmBaseData;
            screen.reset(base);
            show(base, size);
            const bool articles = form == "articles";
            base->tbpBaseData->setCurrentWidget(base->findChild<QWidget *>(articles ? "tabArticles" : "tabArticleGroups"));
            // Opening the insert or add panel puts its fields on screen for the walk.
            press(articles ? "btnArticles_Insert" : "btnArticleGroups_Add");
            root = base;
        }
        // Lets the panels opened above and the layout settle before the fields are gathered.
        QCoreApplication::processEvents();
        walkInReadingOrder(root, ownEnter);
    }

    void escapeAsksToSaveOnlyAfterAChange_data()
    {
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<bool>("change");
        QTest::addColumn<bool>("store");
        QTest::newRow("settings untouched") << "settings" << "edtSET_Co_Name" << false << false;
        QTest::newRow("settings changed, not stored") << "settings" << "edtSET_Co_Name" << true << false;
        QTest::newRow("settings changed, stored") << "settings" << "edtSET_Co_Name" << true << true;
        QTest::newRow("users untouched") << "users" << "edtUSER_Name" << false << false;
        QTest::newRow("users changed, not stored") << "users" << "edtUSER_Name" << true << false;
        QTest::newRow("group panel untouched") << "article groups" << "edtARTG_Name" << false << false;
        QTest::newRow("group typed, not stored") << "article groups" << "edtARTG_Name" << true << false;
        QTest::newRow("group typed, stored") << "article groups" << "edtARTG_Name" << true << true;
        QTest::newRow("article typed, not stored") << "articles" << "edtART_Name" << true << false;
    }

    // Escape does what the screen's back button does, which asks to store only what was changed.
    void escapeAsksToSaveOnlyAfterAChange()
    {
        QFETCH(QString, screenName);
        QFETCH(QString, fieldName);
        QFETCH(bool, change);
        QFETCH(bool, store);
        TestEnvironment env;
        SampleData::fill(env.db());
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        ModalAnswerer answerer;
        // These are the tables the tested screens write to, compared as text before and after.
        const QStringList tables{"Settings", "Users", "ArticleGroups", "Articles"};
        QPointer<ScreenFrame> screen;
        if (screenName == "settings") {
            screen = new TfrmSetting;
        } else if (screenName == "users") {
            screen = new TfrmUser;
        } else {
            auto *base = new TfrmBaseData;
            screen = base;
            const bool articles = screenName == "articles";
            base->tbpBaseData->setCurrentWidget(articles ? static_cast<QWidget *>(base->tabArticles) : base->tabArticleGroups);
            // The panel is opened so that its name field is on screen to be typed into.
            screen->findChild<TvxButton *>(articles ? "btnArticles_Insert" : "btnArticleGroups_Add")->click();
        }
        show(screen, QSize(1024, 768));
        QVERIFY(QTest::qWaitForWindowActive(screen));
        // The snapshot is taken before typing, so an unstored change can be shown to leave the
        // tables as they were.
        const QStringList before = TableRows::tables(env.db(), tables);
        auto *field = screen->findChild<QLineEdit *>(fieldName);
        QVERIFY(field);
        field->setFocus();
        if (change) {
            // selectAll followed by typing replaces the whole value with Tazeh, a marker that can
            // be found in the tables afterwards.
            field->selectAll();
            QTest::keyClicks(field, "Tazeh");
            // The answer is queued before Escape, since the question opens as a modal while the
            // key is being handled.
            answerer.answerMessage(store);
        }
        // The settings screen says that it saved before it closes.
        const bool savedMessage = store && screenName == "settings";
        // The saved notice is answered as a second queued answer.
        if (savedMessage)
            answerer.answerMessage(true);
        QTest::keyClick(field, Qt::Key_Escape);
        // Runs the deferred delete, so the QPointer is null below once the screen has closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(answerer.unexpected, 0);
        QStringList expected;
        if (change)
            expected << QStringLiteral("آیا می خواهید قبل از خروج اطلاعات شما ذخیره گردد؟");
        if (savedMessage)
            expected << QStringLiteral("تنظیمات با موفقیت ذخیره شد.");
        // The messages must be exactly these, in this order: the save question only after a
        // change, then the settings notice only when stored.
        QCOMPARE(answerer.messageTexts(), expected);
        QVERIFY(screen.isNull());
        const QStringList after = TableRows::tables(env.db(), tables);
        // When stored, exactly one table row holds the marker; otherwise every listed table is
        // unchanged.
        if (store)
            QVERIFY(after.filter("Tazeh").size() == 1);
        else
            QCOMPARE(after, before);
    }

    void tabStaysOnTheShownPage()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        TfrmCustomers f(OpenRequest::customer(emNew));
        show(&f, QSize(1024, 768));
        QVERIFY(QTest::qWaitForWindowActive(&f));
        // Opens the guarantor page, making it the shown page of pgcCustomers.
        f.btnSponsors_Add->click();
        // Round the guarantor page with Tab: never into the customer's or the documents' hidden page.
        f.edtCUST_Code1->setFocus();
        QSet<QWidget *> seen;
        // The walk makes 80 Tabs, and the checks after the loop expect that number to reach both
        // the guarantor's save button and the sponsor's work salary field.
        for (int i = 0; i < 80; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            // Focus may leave the page control altogether, but inside it, it may only be on the
            // guarantor page.
            QVERIFY2(f.tabSponsors->isAncestorOf(focus) || !f.pgcCustomers->isAncestorOf(focus), qPrintable(nameOf(focus)));
            QVERIFY2(focus->isVisible(), qPrintable(nameOf(focus)));
            seen << focus;
        }
        QVERIFY(seen.contains(f.btnSponsors_Save));
        QVERIFY(seen.contains(f.sponsor.WorkSalary));
    }
};

QTEST_MAIN(TestReadingOrder)
#include "tst_readingorder.moc"
