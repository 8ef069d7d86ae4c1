// The printed pages' templates against the data their makers hand over: every tag a page uses is
// a key the data holds (in the rows section, a key of every row), so no printed cell stays blank
// for a misspelt name.
#include "ReportRows.h"
#include "TestEnvironment.h"
#include "reports/ArrearsListStore.h"
#include "reports/CustomerStatementStore.h"
#include "reports/InvoiceStateListStore.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>
#include <functional>

using namespace ReportRows;

namespace {
// One customer with three invoices. Invoice 2 has one paid installment and a second left in the
// helper's default state, and invoice 3 has one paid installment.
void seed(const QSqlDatabase &db)
{
    customer(db, 1111111111, QStringLiteral("علی"), QStringLiteral("رضایی"), QStringLiteral("021-1"), QStringLiteral("0912"));
    invoice(db, 1, 1111111111, false);
    invoice(db, 2, 1111111111, true);
    installment(db, 2, 1111111111, 0, QStringLiteral("1402/01/15"), 2000000, Paid,
                {2000000, 0, 0, QStringLiteral("1402/01/15"), QStringLiteral("10:00:00"), QStringLiteral("T"), QStringLiteral("نقدی")});
    installment(db, 2, 1111111111, 1, QStringLiteral("1402/02/05"), 1500000);
    invoice(db, 3, 1111111111, true);
    installment(db, 3, 1111111111, 0, QStringLiteral("1402/01/15"), 2000000, Paid,
                {2000000, 0, 0, QStringLiteral("1402/01/15"), QStringLiteral("10:00:00"), QStringLiteral("T"), QStringLiteral("نقدی")});
}

using Maker = std::function<QVariantMap(const QSqlDatabase &)>;
} // namespace

class TestReportPages : public QObject
{
    Q_OBJECT
private slots:
    // Each row pairs a page file name with a lambda that returns the data its store hands to that
    // page.
    void tagsAreKeysOfTheData_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<Maker>("maker");
        QTest::newRow("arrears") << "pgDeferredList" << Maker([](const QSqlDatabase &db) {
            // Uses ArrearsFilter period 2 with a fixed reference date, and the caption at the same
            // index.
            return ArrearsListStore(db).pageData(ArrearsFilter::forPeriod(2, QStringLiteral("1402/05/10")),
                                                 ArrearsFilter::periodCaptions().at(2));
        });
        QTest::newRow("in progress") << "pgDuringInvoiceList" << Maker([](const QSqlDatabase &db) {
            return InvoiceStateListStore(db).pageData(InvoiceStateListStore::InProgress);
        });
        QTest::newRow("not installmented") << "pgOpenInvoiceList" << Maker([](const QSqlDatabase &db) {
            return InvoiceStateListStore(db).pageData(InvoiceStateListStore::NotInstallmented);
        });
        QTest::newRow("closed") << "pgFinishedInvoiceList" << Maker([](const QSqlDatabase &db) {
            return InvoiceStateListStore(db).pageData(InvoiceStateListStore::Closed);
        });
        QTest::newRow("statement") << "pgCustomerStatementList" << Maker([](const QSqlDatabase &db) {
            return CustomerStatementStore(db).pageData(QStringLiteral("1111111111"));
        });
    }
    void tagsAreKeysOfTheData()
    {
        QFETCH(QString, page);
        QFETCH(Maker, maker);
        // QFINDTESTDATA looks the page up relative to the test sources. If it is not found, the
        // open fails with the page's name.
        const QString path = QFINDTESTDATA("../../src/reports/templates/vxInstallmentReport/" + page + ".html");
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(page));
        const QString html = QString::fromUtf8(file.readAll());

        // Each row gets a fresh environment and a freshly seeded database.
        TestEnvironment env;
        seed(env.db());
        const QVariantMap data = maker(env.db());
        const QVariantList rows = data.value("rows").toList();
        // At least one row is needed, or the rows[] checks below would pass with nothing checked.
        QVERIFY2(!rows.isEmpty(), "the sample must give the page at least one row");

        // The page's title line is the data's title.
        const QRegularExpression declared(QStringLiteral("<!-- title: (.*) -->"));
        // The page's title comment must equal the title the data carries.
        QCOMPARE(declared.match(html).captured(1), data.value("title").toString());

        // Bounds of the first rows section. A tag strictly between them is checked against every
        // row.
        const qsizetype open = html.indexOf(QStringLiteral("{{#rows}}"));
        const qsizetype close = html.indexOf(QStringLiteral("{{/rows}}"));
        QVERIFY(open >= 0 && close > open);
        // Matches {{key}}, {{#key}}, {{/key}} and {{^key}} and captures the key; for example,
        // "{{#rows}}" captures "rows".
        const QRegularExpression tag(QStringLiteral("\\{\\{[#/^]?([A-Za-z_0-9]+)\\}\\}"));
        // Other lists of the data (a statement's payments) name the keys of their own items.
        QList<std::tuple<qsizetype, qsizetype, QVariantList>> lists;
        // Every list in the data other than rows, if the page has a section of that name, records
        // its bounds and items.
        for (auto k = data.cbegin(); k != data.cend(); ++k) {
            if (k.key() == QLatin1String("rows") || k.value().typeId() != QMetaType::QVariantList)
                continue;
            const qsizetype from = html.indexOf(QStringLiteral("{{#") + k.key() + QStringLiteral("}}"));
            const qsizetype to = html.indexOf(QStringLiteral("{{/") + k.key() + QStringLiteral("}}"));
            if (from >= 0 && to > from)
                lists.append({from, to, k.value().toList()});
        }
        auto it = tag.globalMatch(html);
        int inRows = 0;
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const QString key = m.captured(1);
            // The rows markers themselves are keys of the data, not of a row.
            if (key == QLatin1String("rows"))
                continue;
            // A tag strictly inside another list's section must be a key of every item of that
            // list.
            const auto inList = std::find_if(lists.cbegin(), lists.cend(), [&](const auto &l) {
                return m.capturedStart() > std::get<0>(l) && m.capturedStart() < std::get<1>(l);
            });
            if (inList != lists.cend()) {
                for (const QVariant &item : std::get<2>(*inList))
                    QVERIFY2(item.toMap().contains(key), qPrintable(page + ": list item." + key));
                continue;
            }
            // Otherwise, inside the rows section the key must be in every row, and outside it must
            // be a top-level key of the data.
            if (m.capturedStart() > open && m.capturedStart() < close) {
                ++inRows;
                for (const QVariant &row : rows)
                    QVERIFY2(row.toMap().contains(key), qPrintable(page + ": rows[]." + key));
            } else {
                QVERIFY2(data.contains(key), qPrintable(page + ": " + key));
            }
        }
        // More than five tags must have been checked inside rows, so an empty or misplaced section
        // fails.
        QVERIFY(inRows > 5);
    }

    // The sheet's header prints the page's title (or the data's); a body that printed it again would
    // show it twice under the letterhead.
    void noPageRepeatsItsTitle_data()
    {
        QTest::addColumn<QString>("path");
        // The templates root must be found, or no rows would be made.
        const QString root = QFINDTESTDATA("../../src/reports/templates");
        QVERIFY(!root.isEmpty());
        // Every .html file under the templates folder, searched recursively, becomes a row named
        // after its base name.
        QDirIterator it(root, {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QTest::newRow(qPrintable(QFileInfo(path).completeBaseName())) << path;
        }
    }
    void noPageRepeatsItsTitle()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        const QString title = QRegularExpression(QStringLiteral("<!-- title: (.*) -->")).match(html).captured(1);
        // Every page must declare a title comment.
        QVERIFY(!title.isEmpty());
        QString body = html;
        // Comments are removed non-greedily first, so the title declaration itself is neither the
        // {{title}} tag nor a repeat of the title.
        body.remove(QRegularExpression(QStringLiteral("<!--.*?-->")));
        QVERIFY2(!body.contains(QStringLiteral("{{title}}")), qPrintable(path));
        QVERIFY2(!body.contains(title), qPrintable(path));
    }
};

QTEST_MAIN(TestReportPages)
#include "tst_reportpages.moc"
