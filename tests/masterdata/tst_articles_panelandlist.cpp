// The goods tab's entry panel and list: the panel's mode, a viewer's read-only tab, leaving the
// panel, moving through it by Enter, finding in the list and printing it.

#include "ArticlesFixture.h"
#include "ModalAnswerer.h"
#include "TestEnvironment.h"
#include "common/ui/GridFindBar.h"
#include "common/ui/TvxButton.h"
#include "data/Sql.h"
#include "masterdata/ui/TabArticleGroups.h"
#include "masterdata/ui/TabArticles.h"
#include "reports/ui/TfrmReportPreview.h"
#include "shell/Session.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QtTest>

using namespace ArticlesFixture;

class ArticlesPanelAndListTest : public QObject
{
    Q_OBJECT
private slots:
    void addWhilePanelOpenTellsWhichMode_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("articles");
        QTest::addColumn<QString>("message");
        QTest::newRow("group editing") << true << false << QStringLiteral("شما در حال ویرایش گروه کالا می باشید. لطفاً عملیات خود را خاتمه دهید و سپس کلید بروزرسانی گروه کالا را کلیک کنید.");
        QTest::newRow("group adding") << false << false << QStringLiteral("شما در حال درج گروه کالا می باشید. لطفاً عملیات خود را خاتمه دهید و سپس کلید افزودن گروه کالا را کلیک کنید.");
        QTest::newRow("article editing") << true << true << QStringLiteral("شما در حال ویرایش کالا می باشید. لطفاً عملیات خود را خاتمه دهید و سپس کلید افزودن کالا را کلیک کنید.");
        QTest::newRow("article adding") << false << true << QStringLiteral("شما در حال درج کالا می باشید. لطفاً عملیات خود را خاتمه دهید و سپس کلید افزودن کالا را کلیک کنید.");
    }

    void addWhilePanelOpenTellsWhichMode()
    {
        QFETCH(bool, editing);
        QFETCH(bool, articles);
        QFETCH(QString, message);
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        addGroup(env.db(), 1, QStringLiteral("صوتی"));
        addArticle(env.db(), 1, QStringLiteral("رادیو"), 1);
        BaseDataScreen s(articles ? "tabArticles" : "tabArticleGroups");
        ModalAnswerer answers;
        const char *add = articles ? "btnArticles_Insert" : "btnArticleGroups_Add";
        s.selectRow(articles ? "sgArticles" : "sgArticleGroups", 0);
        s.click(editing ? (articles ? "btnArticles_Edit" : "btnArticleGroups_Edit") : add);
        answers.answerMessage(true);
        s.click(add);
        QCOMPARE(answers.messageTexts(), QStringList{message});
        // The open panel keeps what it was doing.
        const TEditMode panelMode = articles ? s.screen->tabArticles->editMode() : s.screen->tabArticleGroups->editMode();
        QCOMPARE(panelMode, editing ? emEdit : emNew);
    }

    void viewerSeesArticlesReadOnly()
    {
        TestEnvironment env;
        TestEnvironment::setSession("viewer", "viewer", RoleViewer);
        addArticle(env.db(), 1, QStringLiteral("میز"));
        BaseDataScreen s("tabArticles");
        ModalAnswerer answers;
        answers.answerMessage(true);
        s.click("btnArticles_Insert");
        QCOMPARE(answers.messageTexts(), QStringList{kNoInsert});
        QVERIFY(!s.get<QScrollArea>("scrlbxArticles")->isVisible());
        s.selectRow("sgArticles", 0);
        s.click("btnArticles_Edit");
        QVERIFY(s.get<QScrollArea>("scrlbxArticles")->isVisible());
        QVERIFY(s.get<QLineEdit>("edtART_Name")->isReadOnly());
        QVERIFY(!s.get<TvxButton>("btnArticles_Add")->isVisible());
    }

    void abortAndTabSwitchClearThePanel()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        addArticle(env.db(), 1, QStringLiteral("میز"));
        BaseDataScreen s("tabArticles");
        s.click("btnArticles_Insert");
        s.type("edtART_Name", QStringLiteral("موقت"));
        s.click("btnArticles_Abort");
        QVERIFY(!s.get<QScrollArea>("scrlbxArticles")->isVisible());
        QVERIFY(s.get<QLineEdit>("edtART_Name")->text().isEmpty());
        QCOMPARE(rows(env.db(), "SELECT COUNT(*) FROM Articles"), QStringList{QStringLiteral("1")});

        // Another tab shows fresh data of its own.
        addGroup(env.db(), 4, QStringLiteral("تازه"));
        s.screen->tbpBaseData->setCurrentWidget(s.get<QWidget>("tabArticleGroups"));
        QCOMPARE(s.grid("sgArticleGroups")->model()->index(0, 1).data().toString(), QStringLiteral("تازه"));
        QCOMPARE(s.screen->tabArticleGroups->editMode(), emNew);
        QCOMPARE(s.screen->tabArticles->editMode(), emNew);
    }

    void printingTheList()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        BaseDataScreen s("tabArticles");
        ModalAnswerer answers;
        s.click("btnArticles_Print"); // empty list: nothing
        QCOMPARE(answers.messages.size(), 0);
        addArticle(env.db(), 1, QStringLiteral("میز"));
        s.screen->tbpBaseData->setCurrentWidget(s.get<QWidget>("tabCustomers"));
        s.screen->tbpBaseData->setCurrentWidget(s.get<QWidget>("tabArticles"));
        answers.answerMessage(false);
        s.click("btnArticles_Print");
        QCOMPARE(answers.messageTexts(),
                 QStringList{QStringLiteral("اطلاعات مربوط به تنظیمات نرم افزار تکمیل نشده است. لطفاً آن را تکمیل نمایید.")});
        Sql::run(env.db(), "INSERT INTO Settings (SET_Co_Name) VALUES ('فروشگاه')");
        QString shown;
        answers.onNext([&shown](QDialog *d) {
            if (auto *preview = qobject_cast<TfrmReportPreview *>(d))
                shown = preview->document().page + QLatin1Char('|') + preview->document().bodyHtml;
            d->reject();
        });
        s.click("btnArticles_Print");
        QVERIFY2(shown.startsWith(QStringLiteral("pgArticlesList|")), qPrintable(shown));
        QVERIFY(shown.contains(QStringLiteral("میز")));
        QCOMPARE(answers.unexpected, 0);
    }

    void enterMovesBetweenTheFields()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        BaseDataScreen s("tabArticles");
        QApplication::setActiveWindow(&s.main);
        QVERIFY(QTest::qWaitForWindowActive(&s.main));
        s.click("btnArticles_Insert");
        auto *name = s.get<QLineEdit>("edtART_Name");
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), s.get<QComboBox>("cbbART_ARTG_Name"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), name);
        QTest::keyClick(name, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), s.get<QLineEdit>("edtART_Code"));
        QVERIFY(s.get<QScrollArea>("scrlbxArticles")->isVisible()); // Enter does not store anything
        QVERIFY(rows(env.db(), "SELECT * FROM Articles").isEmpty());
    }

    // Enter after the last field of the entry panel reaches the store button, and Enter on it stores.
    void enterOnTheLastFieldReachesTheStoreButton_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("nameField");
        QTest::addColumn<QString>("lastField");
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("stored");
        QTest::newRow("article group") << "tabArticleGroups" << "btnArticleGroups_Add" << "edtARTG_Name" << "edtARTG_Name"
                                       << "btnArticleGroups_Save" << "SELECT ARTG_Name FROM ArticleGroups";
        QTest::newRow("article") << "tabArticles" << "btnArticles_Insert" << "edtART_Name" << "edtART_Fee"
                                 << "btnArticles_Add" << "SELECT ART_Name FROM Articles";
    }

    void enterOnTheLastFieldReachesTheStoreButton()
    {
        QFETCH(QString, tab);
        QFETCH(QString, open);
        QFETCH(QString, nameField);
        QFETCH(QString, lastField);
        QFETCH(QString, store);
        QFETCH(QString, stored);
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        BaseDataScreen s(qPrintable(tab));
        QApplication::setActiveWindow(&s.main);
        QVERIFY(QTest::qWaitForWindowActive(&s.main));
        ModalAnswerer answers;
        s.click(qPrintable(open));
        s.type(qPrintable(nameField), QStringLiteral("میز تحریر"));
        QWidget *last = s.get<QWidget>(qPrintable(lastField));
        last->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), s.get<QWidget>(qPrintable(store)));
        QVERIFY(rows(env.db(), stored).isEmpty()); // reaching the button stores nothing yet
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(rows(env.db(), stored), QStringList{QStringLiteral("میز تحریر")});
        QCOMPARE(answers.messages, QStringList());
    }

    void findBarSearchesTheArticles()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        addArticle(env.db(), 1, QStringLiteral("میز ناهارخوری"));
        addArticle(env.db(), 2, QStringLiteral("صندلی"));
        addArticle(env.db(), 3, QStringLiteral("میز تحریر"));
        BaseDataScreen s("tabArticles");
        auto *bar = s.get<GridFindBar>("fndArticles");
        QVERIFY(!bar->isVisible());
        s.click("btnArticles_Search");
        QVERIFY(bar->isVisible());
        s.selectRow("sgArticles", 1);
        bar->findChild<QLineEdit *>("edtFind")->setText(QStringLiteral("میز"));
        QTRY_COMPARE(s.grid("sgArticles")->currentIndex().row(), 2);
        bar->findChild<QAbstractButton *>("btnFindNext")->click();
        QCOMPARE(s.grid("sgArticles")->currentIndex().row(), 0); // wraps around
        bar->findChild<QAbstractButton *>("btnFindPrevious")->click();
        QCOMPARE(s.grid("sgArticles")->currentIndex().row(), 2);
        bar->findChild<QLineEdit *>("edtFind")->setText(QStringLiteral("کمد"));
        QTRY_COMPARE(bar->findChild<QLabel *>("lblFindStatus")->text(), QStringLiteral("یافت نشد"));
        s.click("btnArticles_Search");
        QVERIFY(!bar->isVisible());
    }
};

QTEST_MAIN(ArticlesPanelAndListTest)
#include "tst_articles_panelandlist.moc"
