// Goods and groups stored through the base-data screen: added, edited and deleted, with their
// pictures and bounded texts, and refused or failed saves that leave the stored ones as they were.

#include "ArticlesFixture.h"
#include "FailingWrite.h"
#include "ModalAnswerer.h"
#include "TableRows.h"
#include "TestEnvironment.h"
#include "TestPictures.h"
#include "common/ui/GridFindBar.h"
#include "common/ui/TvxButton.h"
#include "data/AppFolders.h"
#include "data/Sql.h"
#include "lists/KeyedTableModel.h"
#include "masterdata/ArticleGroupStore.h"
#include "masterdata/ArticleStore.h"
#include "masterdata/ui/TabArticleGroups.h"
#include "masterdata/ui/TabArticles.h"
#include "reports/ui/TfrmReportPreview.h"
#include "shell/Session.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace ArticlesFixture;

namespace {
const QString kInvalidGroup = QStringLiteral("کد گروه کالا باید یک عدد صحیح باشد. لطفاً آن را اصلاح نمایید.");
const QString kInvalidArticle = QStringLiteral("کد کالا باید یک عدد صحیح باشد. لطفاً آن را اصلاح نمایید.");
const QString kDeleteAdminsOnly = QStringLiteral("حذف هر یک از اطلاعات فقط برای مدیران سیستم قابل دسترسی می باشد.");

// A picture file of exactly `size` bytes (a PNG followed by padding that readers ignore).
QString pictureFile(const QString &folder, const QString &name, qint64 size, const QColor &colour = Qt::red)
{
    QByteArray bytes = TestPictures::filledPng(160, 120, colour);
    if (bytes.size() < size)
        bytes.append(QByteArray(size - bytes.size(), '\0'));
    const QString path = folder + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

QByteArray pngBytes(const QColor &colour) { return TestPictures::filledPng(300, 200, colour); }
} // namespace

class ArticlesStoringTest : public QObject
{
    Q_OBJECT
private slots:
    void groupAddEditDelete()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        BaseDataScreen s("tabArticleGroups");
        ModalAnswerer answers;

        // Empty table: the first code is 1; the panel opens in add mode.
        s.click("btnArticleGroups_Add");
        QVERIFY(s.get<QScrollArea>("scrlbxArticleGroups")->isVisible());
        QCOMPARE(s.get<QLineEdit>("edtARTG_Code")->text(), QStringLiteral("1"));
        QCOMPARE(s.get<TvxButton>("btnArticleGroups_Save")->text(), QStringLiteral("افزودن Է"));
        s.type("edtARTG_Name", QStringLiteral("  لوازم خانگی  "));
        s.click("btnArticleGroups_Save");
        QVERIFY(!s.get<QScrollArea>("scrlbxArticleGroups")->isVisible());
        QCOMPARE(rows(env.db(), "SELECT ARTG_Code, ARTG_Name FROM ArticleGroups"), QStringList{QStringLiteral("1|لوازم خانگی")});
        QCOMPARE(s.grid("sgArticleGroups")->model()->index(0, 1).data().toString(), QStringLiteral("لوازم خانگی"));

        // Edit: the code may change; the old record is replaced, articles keep the old code.
        addArticle(env.db(), 1, QStringLiteral("یخچال"), 1);
        s.selectRow("sgArticleGroups", 0);
        s.click("btnArticleGroups_Edit");
        QCOMPARE(s.screen->tabArticleGroups->editMode(), emEdit);
        QCOMPARE(s.get<TvxButton>("btnArticleGroups_Save")->text(), QStringLiteral("بروز رسانی Ӓ"));
        s.type("edtARTG_Code", QStringLiteral("7"));
        s.type("edtARTG_Name", QStringLiteral("برقی"));
        s.click("btnArticleGroups_Save");
        QCOMPARE(rows(env.db(), "SELECT ARTG_Code, ARTG_Name FROM ArticleGroups"), QStringList{QStringLiteral("7|برقی")});
        QCOMPARE(rows(env.db(), "SELECT ART_ARTG_Code FROM Articles"), QStringList{QStringLiteral("1")});
        QCOMPARE(s.screen->tabArticleGroups->editMode(), emNew);

        // Delete the only group: one empty row stays.
        s.selectRow("sgArticleGroups", 0);
        answers.answerMessage(true);
        s.click("btnArticleGroups_Delete");
        QCOMPARE(answers.messageTexts(),
                 QStringList{QStringLiteral("در صورت حذف گروه کالا، کلیه اطلاعات آن از بین خواهد رفت. آیا مطمئن هستید؟")});
        QVERIFY(rows(env.db(), "SELECT * FROM ArticleGroups").isEmpty());
        QCOMPARE(s.grid("sgArticleGroups")->model()->rowCount(), 1);
        QVERIFY(s.grid("sgArticleGroups")->model()->index(0, 0).data().toString().isEmpty());
        // Actions on the empty row do nothing.
        s.click("btnArticleGroups_Edit");
        QVERIFY(!s.get<QScrollArea>("scrlbxArticleGroups")->isVisible());
        QCOMPARE(answers.unexpected, 0);
    }

    void groupRefusals_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("action"); // add, edit, delete
        QTest::addColumn<QString>("code");   // typed code (add/edit)
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("panelOpen");
        QTest::newRow("code not a number") << 0 << "add" << "12a" << kInvalidGroup << true;
        QTest::newRow("empty code") << 0 << "add" << "" << kInvalidGroup << true;
        QTest::newRow("duplicate on add") << 0 << "add" << "2" << QStringLiteral("کد گروه کالا تکراری می باشد.") << true;
        QTest::newRow("changed code taken") << 1 << "edit" << "2" << QStringLiteral("کد گروه کالا تکراری می باشد.") << true;
        QTest::newRow("viewer adds") << 2 << "add" << "" << kNoInsert << false;
        QTest::newRow("sales manager deletes") << 1 << "delete" << "" << kDeleteAdminsOnly << false;
        QTest::newRow("group in use") << 0 << "delete" << "" << QStringLiteral("گروه انتخاب شده دارای گردش می باشد و قابل پاک شدن نیست.") << false;
    }

    void groupRefusals()
    {
        QFETCH(int, role);
        QFETCH(QString, action);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(bool, panelOpen);
        TestEnvironment env;
        TestEnvironment::setSession("u", "u", role);
        addGroup(env.db(), 1, QStringLiteral("صوتی"));
        addGroup(env.db(), 2, QStringLiteral("تصویری"));
        addArticle(env.db(), 1, QStringLiteral("رادیو"), 1);
        const QStringList before = rows(env.db(), "SELECT * FROM ArticleGroups ORDER BY rowid");
        BaseDataScreen s("tabArticleGroups");
        ModalAnswerer answers;
        answers.answerMessage(true);
        s.selectRow("sgArticleGroups", 0);
        if (action == "add") {
            s.click("btnArticleGroups_Add");
            if (panelOpen) {
                s.type("edtARTG_Code", code);
                s.type("edtARTG_Name", QStringLiteral("نو"));
                s.click("btnArticleGroups_Save");
            }
        } else if (action == "edit") {
            s.click("btnArticleGroups_Edit");
            s.type("edtARTG_Code", code);
            s.click("btnArticleGroups_Save");
        } else {
            s.click("btnArticleGroups_Delete");
        }
        QCOMPARE(answers.messageTexts(), QStringList{message});
        QCOMPARE(s.get<QScrollArea>("scrlbxArticleGroups")->isVisible(), panelOpen);
        if (panelOpen)
            QCOMPARE(s.get<QLineEdit>("edtARTG_Code")->text(), code); // the input stays
        QCOMPARE(rows(env.db(), "SELECT * FROM ArticleGroups ORDER BY rowid"), before);
    }

    // Names and descriptions are bounded in the store (nothing written past the bound) and in the fields.
    void textBounds_data()
    {
        QTest::addColumn<QString>("field"); // name, scale, description, group
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("stored");
        QTest::newRow("name at 100") << "name" << 100 << true;
        QTest::newRow("name of 101") << "name" << 101 << false;
        QTest::newRow("name of 40000") << "name" << 40000 << false;
        QTest::newRow("unit of 101") << "scale" << 101 << false;
        QTest::newRow("description at 500") << "description" << 500 << true;
        QTest::newRow("description of 501") << "description" << 501 << false;
        QTest::newRow("group name at 100") << "group" << 100 << true;
        QTest::newRow("group name of 101") << "group" << 101 << false;
    }

    void textBounds()
    {
        QFETCH(QString, field);
        QFETCH(int, length);
        QFETCH(bool, stored);
        TestEnvironment env;
        const QString text(length, QChar(0x0633));
        SaveOutcome outcome;
        if (field == "group") {
            outcome = ArticleGroupStore(env.db()).add({QStringLiteral("3"), text});
            QCOMPARE(rows(env.db(), "SELECT ARTG_Name FROM ArticleGroups"), stored ? QStringList{text} : QStringList{});
        } else {
            ArticleRecord a;
            a.code = QStringLiteral("3");
            a.name = field == "name" ? text : QStringLiteral("یخچال");
            a.scale = field == "scale" ? text : QStringLiteral("عدد");
            a.description = field == "description" ? text : QString();
            outcome = ArticleStore(env.db()).add(a);
            QCOMPARE(rows(env.db(), "SELECT ART_Name FROM Articles"), stored ? QStringList{a.name} : QStringList{});
        }
        QCOMPARE(int(outcome), int(stored ? SaveOutcome::Saved : SaveOutcome::TextTooLong));

        // The fields never take more than the bound, typed or pasted.
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        BaseDataScreen s(field == "group" ? "tabArticleGroups" : "tabArticles");
        if (field == "description") {
            auto *memo = s.get<QPlainTextEdit>("mmoART_Description");
            memo->setPlainText(text);
            QCOMPARE(memo->toPlainText().size(), std::min(length, 500));
            QVERIFY(memo->toolTip().contains(QStringLiteral("500")));
        } else {
            auto *edit = s.get<QLineEdit>(field == "group" ? "edtARTG_Name" : field == "name" ? "edtART_Name" : "edtART_Scale");
            edit->setText(text);
            QCOMPARE(edit->text().size(), std::min(length, 100));
            QVERIFY(edit->toolTip().contains(QStringLiteral("100")));
        }
    }

    void articleAddWithGroupPriceAndPicture()
    {
        TestEnvironment env;
        TestEnvironment::setSession("sales", "sales", RoleSalesManager);
        addGroup(env.db(), 1, QStringLiteral("صوتی"));
        addGroup(env.db(), 2, QStringLiteral("تصویری"));
        QTemporaryDir files;
        const QString picture = pictureFile(files.path() + '/', QStringLiteral("tv.png"), TabArticles::MaxImageBytes);
        BaseDataScreen s("tabArticles");
        ModalAnswerer answers;
        s.get<TabArticles>("tabArticles")->chooseImageFile = [picture] { return picture; };

        s.click("btnArticles_Insert");
        QCOMPARE(s.get<QLineEdit>("edtART_Code")->text(), QStringLiteral("1"));
        QCOMPARE(s.get<QComboBox>("cbbART_ARTG_Name")->currentIndex(), -1);
        s.type("edtART_Name", QStringLiteral("تلویزیون"));
        s.get<QComboBox>("cbbART_ARTG_Name")->setCurrentIndex(1);
        QCOMPARE(s.get<QComboBox>("cbbART_ARTG_Code")->currentText(), QStringLiteral("2"));
        s.get<QPlainTextEdit>("mmoART_Description")->setPlainText(QStringLiteral("۵۵ اینچ"));
        s.type("edtART_Scale", QStringLiteral("دستگاه"));
        s.get<QDoubleSpinBox>("edtART_Fee")->setValue(398000000);
        s.click("btnART_Image_Add"); // exactly 200 KiB: taken
        QVERIFY(!s.get<QLabel>("imgART_Image")->pixmap().isNull());
        s.click("btnArticles_Add");
        QCOMPARE(answers.messages.size(), 0);
        QCOMPARE(rows(env.db(), "SELECT ART_Code, ART_Name, ART_Description, ART_Scale, ART_Fee, ART_Image_FileName, ART_ARTG_Code FROM Articles"),
                 QStringList{QStringLiteral("1|تلویزیون|۵۵ اینچ|دستگاه|398000000|tv.png|2")});
        QFile original(picture);
        original.open(QIODevice::ReadOnly);
        QCOMPARE(Sql::scalar(env.db(), "SELECT ART_Image FROM Articles").toByteArray(), original.readAll());

        // The list shows the group's name, the price with separators and a thumbnail decoded in memory.
        QAbstractItemModel *m = s.grid("sgArticles")->model();
        QCOMPARE(m->index(0, 1).data().toString(), QStringLiteral("تصویری"));
        QCOMPARE(m->index(0, 6).data().toString(), QStringLiteral("398,000,000"));
        const QImage thumb = m->index(0, 0).data(Qt::DecorationRole).value<QImage>();
        QVERIFY(!thumb.isNull());
        QVERIFY(thumb.width() <= 100 && thumb.height() <= 90);
        QVERIFY(QDir(AppFolders::TempFolder()).entryList(QDir::Files).isEmpty());

        // Next code follows the largest; a saved article without a group keeps the group empty.
        s.click("btnArticles_Insert");
        QCOMPARE(s.get<QLineEdit>("edtART_Code")->text(), QStringLiteral("2"));
        s.type("edtART_Name", QStringLiteral("نصب"));
        s.click("btnArticles_Add");
        QCOMPARE(rows(env.db(), "SELECT ART_Code, ART_ARTG_Code, ART_Image_FileName FROM Articles ORDER BY ART_Code"),
                 (QStringList{QStringLiteral("1|2|tv.png"), QStringLiteral("2||")}));
        QVERIFY(m->index(1, 1).data().toString().isEmpty());
        QCOMPARE(answers.unexpected, 0);
    }

    void pictureRefusalsKeepTheEarlierChoice_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("validPicture");
        QTest::addColumn<QString>("message");
        QTest::newRow("one byte too large") << 0 << qint64(204801) << true << QStringLiteral("حجم تصویر بیشتر از استاندارد می باشد.");
        QTest::newRow("not a picture") << 1 << qint64(5000) << false << QStringLiteral("فایل انتخاب شده یک تصویر قابل نمایش نیست.");
        // A file is first loaded as a picture, and only then measured.
        QTest::newRow("large and not a picture") << 0 << qint64(300000) << false << QStringLiteral("فایل انتخاب شده یک تصویر قابل نمایش نیست.");
        QTest::newRow("viewer") << 2 << qint64(5000) << true << QStringLiteral("با توجه به ماهیت کاربری شما، قادر به تغییر اطلاعات نمی باشید.");
    }

    void pictureRefusalsKeepTheEarlierChoice()
    {
        QFETCH(int, role);
        QFETCH(qint64, size);
        QFETCH(bool, validPicture);
        QFETCH(QString, message);
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        const QByteArray stored = pngBytes(Qt::blue);
        addArticle(env.db(), 5, QStringLiteral("مبل"), QString(), stored, QStringLiteral("sofa.png"));
        QTemporaryDir files;
        QString refused = pictureFile(files.path() + '/', QStringLiteral("big.png"), size);
        if (!validPicture) {
            QFile f(refused);
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray(size, 'x'));
        }
        BaseDataScreen s("tabArticles");
        auto *tab = s.get<TabArticles>("tabArticles");
        tab->chooseImageFile = [refused] { return refused; };
        ModalAnswerer answers;
        s.selectRow("sgArticles", 0);
        s.click("btnArticles_Edit");
        Session::current().role = role;
        answers.answerMessage(true);
        s.click("btnART_Image_Add");
        QCOMPARE(answers.messageTexts(), QStringList{message});
        QCOMPARE(tab->imageFileName(), QStringLiteral("sofa.png"));
        QVERIFY(!s.get<QLabel>("imgART_Image")->pixmap().isNull());
        // Saving the edit keeps the stored picture.
        if (role != RoleViewer) {
            s.type("edtART_Name", QStringLiteral("مبل راحتی"));
            s.click("btnArticles_Add");
            QCOMPARE(rows(env.db(), "SELECT ART_Code, ART_Name, ART_Image_FileName FROM Articles"),
                     QStringList{QStringLiteral("5|مبل راحتی|sofa.png")});
            QCOMPARE(Sql::scalar(env.db(), "SELECT ART_Image FROM Articles").toByteArray(), stored);
        }
    }

    void articleEditReplacesAndRefusesTakenCodes()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        addGroup(env.db(), 3, QStringLiteral("مبلمان"));
        addArticle(env.db(), 1, QStringLiteral("میز"), 3);
        addArticle(env.db(), 2, QStringLiteral("صندلی"), 3);
        Sql::run(env.db(), "INSERT INTO InvoiceData (INVD_Row, INVD_ART_Code, INVD_QTY, INVD_Fee, INVD_INVL_No) VALUES (1, 1, 1, 10, 1)");
        BaseDataScreen s("tabArticles");
        ModalAnswerer answers;
        s.selectRow("sgArticles", 0);
        s.click("btnArticles_Edit");
        QCOMPARE(s.get<QLineEdit>("edtART_Code")->text(), QStringLiteral("1"));
        QCOMPARE(s.get<QComboBox>("cbbART_ARTG_Name")->currentText(), QStringLiteral("مبلمان"));
        QCOMPARE(s.get<QDoubleSpinBox>("edtART_Fee")->value(), 1500000.0);

        answers.answerMessage(true);
        s.type("edtART_Code", QStringLiteral("2"));
        s.click("btnArticles_Add");
        QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("کد کالا تکراری می باشد")});
        QVERIFY(s.get<QScrollArea>("scrlbxArticles")->isVisible());

        answers.answerMessage(true);
        s.type("edtART_Code", QStringLiteral("x1"));
        s.click("btnArticles_Add");
        QCOMPARE(answers.messageTexts().last(), kInvalidArticle);

        s.type("edtART_Code", QStringLiteral("9"));
        s.click("btnArticles_Add");
        QCOMPARE(rows(env.db(), "SELECT ART_Code, ART_Name, ART_ARTG_Code FROM Articles ORDER BY ART_Code"),
                 (QStringList{QStringLiteral("2|صندلی|3"), QStringLiteral("9|میز|3")}));
        // Invoice lines keep the old code.
        QCOMPARE(rows(env.db(), "SELECT INVD_ART_Code FROM InvoiceData"), QStringList{QStringLiteral("1")});
        QCOMPARE(answers.messages.size(), 2);
    }

    void failedSaveLeavesTheArticleAsItWas()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        addArticle(env.db(), 4, QStringLiteral("اتو"));
        const QStringList before = rows(env.db(), "SELECT * FROM Articles");
        // The insert after the delete fails.
        FailingWrite refuseArticles(env.db(), QStringLiteral("BEFORE INSERT"), QStringLiteral("Articles"));
        BaseDataScreen s("tabArticles");
        ModalAnswerer answers;
        s.selectRow("sgArticles", 0);
        s.click("btnArticles_Edit");
        s.type("edtART_Name", QStringLiteral("اتو بخار"));
        answers.answerMessage(true);
        s.click("btnArticles_Add");
        QCOMPARE(answers.messageTexts(), QStringList{Sql::failureMessage()});
        QCOMPARE(rows(env.db(), "SELECT * FROM Articles"), before);
        QVERIFY(s.get<QScrollArea>("scrlbxArticles")->isVisible()); // the panel stays as it was
        QCOMPARE(s.get<QLineEdit>("edtART_Name")->text(), QStringLiteral("اتو بخار"));
    }

    void failedGroupSaveLeavesTheGroupAsItWas()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        addGroup(env.db(), 1, QStringLiteral("صوتی"));
        BaseDataScreen s("tabArticleGroups");
        FailingWrite refuseGroups(env.db(), QStringLiteral("BEFORE INSERT"), QStringLiteral("ArticleGroups"));
        ModalAnswerer answers;
        s.selectRow("sgArticleGroups", 0);
        s.click("btnArticleGroups_Edit");
        s.type("edtARTG_Code", QStringLiteral("8"));
        answers.answerMessage(true);
        s.click("btnArticleGroups_Save");
        QCOMPARE(answers.messageTexts(), QStringList{Sql::failureMessage()});
        QCOMPARE(rows(env.db(), "SELECT ARTG_Code, ARTG_Name FROM ArticleGroups"), QStringList{QStringLiteral("1|صوتی")});
    }

    void articleDelete_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("usedIn"); // "", "invoice", "stock"
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("deleted");
        const QString ask = QStringLiteral("در صورت حذف کالا، کلیه اطلاعات آن از بین خواهد رفت. آیا مطمئن هستید؟");
        QTest::newRow("confirmed") << 0 << "" << true << ask << true;
        QTest::newRow("declined") << 0 << "" << false << ask << false;
        QTest::newRow("only in stock documents") << 0 << "stock" << true << ask << true;
        QTest::newRow("sold on an invoice") << 0 << "invoice" << true << QStringLiteral("کالای انتخاب شده دارای گردش می باشد و قابل پاک شدن نیست.") << false;
        QTest::newRow("sales manager") << 1 << "" << true << kDeleteAdminsOnly << false;
        QTest::newRow("viewer") << 2 << "" << true << kDeleteAdminsOnly << false;
    }

    void articleDelete()
    {
        QFETCH(int, role);
        QFETCH(QString, usedIn);
        QFETCH(bool, confirm);
        QFETCH(QString, message);
        QFETCH(bool, deleted);
        TestEnvironment env;
        TestEnvironment::setSession("u", "u", role);
        addArticle(env.db(), 1, QStringLiteral("میز"));
        addArticle(env.db(), 2, QStringLiteral("صندلی"));
        if (usedIn == "invoice")
            Sql::run(env.db(), "INSERT INTO InvoiceData (INVD_Row, INVD_ART_Code, INVD_QTY, INVD_Fee, INVD_INVL_No) VALUES (1, 2, 1, 10, 1)");
        if (usedIn == "stock")
            Sql::run(env.db(), "INSERT INTO Stocks (STOK_ID, STOK_QTY, STOK_ART_Code, STOK_DOC_No, STOK_DOC_Type) VALUES (1, 3, 2, 1, 'BUY')");
        BaseDataScreen s("tabArticles");
        ModalAnswerer answers;
        answers.answerMessage(confirm);
        s.selectRow("sgArticles", 1);
        s.click("btnArticles_Delete");
        QCOMPARE(answers.messageTexts(), QStringList{message});
        QCOMPARE(rows(env.db(), "SELECT ART_Code FROM Articles ORDER BY ART_Code"),
                 deleted ? QStringList{QStringLiteral("1")} : (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        QCOMPARE(s.grid("sgArticles")->model()->rowCount(), deleted ? 1 : 2);
        if (deleted && role == RoleAdmin) {
            // The code of the deleted last article is handed out again.
            s.click("btnArticles_Insert");
            QCOMPARE(s.get<QLineEdit>("edtART_Code")->text(), QStringLiteral("2"));
        }
    }
};

QTEST_MAIN(ArticlesStoringTest)
#include "tst_articles_storing.moc"
