// The reports screen's ageing tab: its spreadsheet export read back, and the buckets' edges typed
// on the tab, checked, kept as the shop's option and used by the report.
#include "ModalAnswerer.h"
#include "ReportRows.h"
#include "TestEnvironment.h"
#include "common/ui/TvxButton.h"
#include "reports/ArrearsAgeingStore.h"
#include "reports/SpreadsheetWriter.h"
#include "reports/ui/AgeingTab.h"
#include "reports/ui/TfrmReports.h"
#include "settings/OptionStore.h"
#include "shell/UserRights.h"
#include "shell/ui/TfrmMainForm.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QUrl>
#include <QtTest>

using namespace ReportRows;

namespace {
QString daysFromToday(int days) { return JalaliDate::toText(QDate::currentDate().addDays(days)); }

// Rows 10, 40, 75 and 200 days late and one not due; a paid row and a second customer.
void seed(const QSqlDatabase &db)
{
    customer(db, 1111111111, QStringLiteral("علی"), QStringLiteral("رضایی"), QString(), QStringLiteral("0912"));
    customer(db, 2222222222, QStringLiteral("سارا"), QStringLiteral("کریمی"), QString(), QStringLiteral("0913"));
    invoice(db, 4, 1111111111, true);
    installment(db, 4, 1111111111, 1, daysFromToday(-200), 1000000);
    installment(db, 4, 1111111111, 2, daysFromToday(-75), 2000000);
    installment(db, 4, 1111111111, 3, daysFromToday(-40), 3000000);
    installment(db, 4, 1111111111, 4, daysFromToday(-10), 4000000, Paid, Payment{4000000, 0, 0, daysFromToday(-10), "10:00:00", {}, {}});
    invoice(db, 9, 2222222222, true);
    installment(db, 9, 2222222222, 1, daysFromToday(-10), 500000);
    installment(db, 9, 2222222222, 2, daysFromToday(20), 700000);
}

struct AgeingScreen {
    TfrmMainForm main;
    AgeingTab *tab = nullptr;
    AgeingScreen()
    {
        main.tmrSMSCheck.stop();
        main.tmrStart.stop();
        main.resize(1366, 768);
        main.show();
        auto *screen = qobject_cast<TfrmReports *>(main.ShowFrame(QStringLiteral("frmReports")));
        if (!screen)
            qFatal("the reports screen is not registered");
        tab = screen->findChild<AgeingTab *>(QStringLiteral("tsAgeing"));
        screen->pgcReports->setCurrentWidget(tab);
    }
    QStringList row(int r) const
    {
        QStringList cells;
        for (int c = 0; c < tab->sgAgeing->model()->columnCount(); ++c)
            cells << tab->sgAgeing->model()->index(r, c).data().toString();
        return cells;
    }
    QStringList headers() const
    {
        QStringList h;
        for (int c = 0; c < tab->sgAgeing->model()->columnCount(); ++c)
            h << tab->sgAgeing->model()->headerData(c, Qt::Horizontal).toString();
        return h;
    }
};

// The <row> elements of the first sheet, each as its cells' values (numbers as written, strings
// as their index into the shared strings or inline text).
QList<QStringList> sheetRows(const QString &file, QString *sharedStrings)
{
    auto part = [&file](const QString &name) {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, name});
        unzip.waitForFinished(30000);
        return QString::fromUtf8(unzip.readAllStandardOutput());
    };
    *sharedStrings = part(QStringLiteral("xl/sharedStrings.xml"));
    const QString sheet = part(QStringLiteral("xl/worksheets/sheet1.xml"));
    QList<QStringList> rows;
    static const QRegularExpression rowRe(QStringLiteral("<row [^>]*>(.*?)</row>"));
    static const QRegularExpression valueRe(QStringLiteral("<(?:v|t)[^>]*>([^<]*)</(?:v|t)>"));
    for (auto it = rowRe.globalMatch(sheet); it.hasNext();) {
        QStringList cells;
        const QString body = it.next().captured(1);
        for (auto v = valueRe.globalMatch(body); v.hasNext();)
            cells << v.next().captured(1);
        rows << cells;
    }
    return rows;
}
} // namespace

class AgeingTabTest : public QObject
{
    Q_OBJECT
private slots:
    // The file holds the screen's lines under its headers; its totals line is the screen's.
    void exportWritesWhatTheScreenShows()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        seed(env.db());
        AgeingScreen s;
        QTRY_VERIFY(!s.tab->isLoading());
        QCOMPARE(s.tab->sgAgeing->model()->rowCount(), 3);
        QString opened;
        s.tab->openUrl = [&opened](const QUrl &url) {
            opened = url.toLocalFile();
            return true;
        };
        s.tab->btnAgeing_Excel->click();
        QVERIFY(s.tab->pbAgeing_Export->isVisible() || !s.tab->exporting());
        QTRY_COMPARE_WITH_TIMEOUT(opened, SpreadsheetWriter::exportPath(), 30000);
        QVERIFY(!s.tab->pbAgeing_Export->isVisible());
        QVERIFY(!s.tab->btnAgeing_ExportCancel->isVisible());

        QString strings;
        const QList<QStringList> rows = sheetRows(opened, &strings);
        QCOMPARE(rows.size(), 1 + s.tab->sgAgeing->model()->rowCount()); // the header, then the screen's lines
        // Texts: the headers, and each line's code and name, as the screen shows them.
        QStringList texts = s.headers();
        for (int r = 0; r < s.tab->sgAgeing->model()->rowCount(); ++r)
            texts << s.row(r).mid(0, 2);
        texts.removeAll(QString());
        QVERIFY(texts.contains(QStringLiteral("جمع کل")));
        QString sheetText = strings;
        for (const QStringList &r : rows)
            sheetText += QLatin1Char('|') + r.join(QLatin1Char('|'));
        for (const QString &text : texts)
            QVERIFY2(sheetText.contains(text.toHtmlEscaped()), qPrintable(text + QStringLiteral(" / ") + sheetText.left(600)));
        // Amount columns (3 on) are numbers equal to the screen's, line by line, the totals included.
        for (int r = 0; r < s.tab->sgAgeing->model()->rowCount(); ++r) {
            const QStringList screen = s.row(r);
            QStringList amounts;
            for (int c = 3; c < screen.size(); ++c)
                amounts << QString(screen.at(c)).remove(QLatin1Char(','));
            QCOMPARE(rows.at(r + 1).mid(rows.at(r + 1).size() - amounts.size()), amounts);
        }
        QCOMPARE(s.row(2).last(), QStringLiteral("7,200,000"));
    }

    // Typed edges are checked; good ones are kept as the option and rebucket the report.
    void edgesAreCheckedKeptAndUsed_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // the option afterwards; empty: refused, nothing stored
        QTest::newRow("wider edges") << " 50, 80 ,150" << "50,80,150";
        QTest::newRow("not increasing") << "30,20,90" << "";
        QTest::newRow("a zero") << "0,30,60" << "";
        QTest::newRow("negative") << "-5,30,60" << "";
        QTest::newRow("two only") << "30,60" << "";
        QTest::newRow("a fraction") << "10.5,20,30" << "";
        QTest::newRow("words") << "سی،شصت،نود" << "";
    }
    void edgesAreCheckedKeptAndUsed()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        seed(env.db());
        AgeingScreen s;
        QTRY_VERIFY(!s.tab->isLoading());
        QCOMPARE(s.tab->edtAgeing_Edges->text(), QStringLiteral("30,60,90"));
        const QStringList before = s.row(0);
        ModalAnswerer answers;
        answers.answerMessage();
        s.tab->edtAgeing_Edges->setText(typed);
        s.tab->btnAgeing_Show->click();
        QTRY_VERIFY(!s.tab->isLoading());
        const QString option = OptionStore(env.db()).value(ArrearsAgeingStore::EdgesOption);
        if (stored.isEmpty()) {
            QCOMPARE(answers.messageTexts(), QStringList{AgeingTab::badEdgesMessage()});
            QVERIFY(option.isEmpty());
            QCOMPARE(s.row(0), before);
            return;
        }
        QVERIFY(answers.messages.isEmpty());
        QCOMPARE(option, stored);
        QCOMPARE(s.headers().mid(3, 5), ArrearsAgeingStore::bucketCaptions({50, 80, 150}));
        // Ali: 40 days late now falls in 1..50, 75 in 51..80, 200 beyond 150.
        QCOMPARE(s.row(0).mid(3), (QStringList{"0", "3,000,000", "2,000,000", "0", "1,000,000", "6,000,000"}));
        QCOMPARE(s.tab->edtAgeing_Edges->text(), stored);
    }
};

QTEST_MAIN(AgeingTabTest)
#include "tst_ageingtab.moc"
