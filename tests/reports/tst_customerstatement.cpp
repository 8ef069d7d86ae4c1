// The customer statement: invoice by invoice, the prepayment first; what was due, paid and left;
// the screen's grid and the printed page's totals.
#include "ModalAnswerer.h"
#include "ReportRows.h"
#include "PrintSamples.h"
#include "TestEnvironment.h"
#include "reports/ui/TfrmReportPreview.h"
#include "common/ui/TvxButton.h"
#include "reports/CustomerStatementStore.h"
#include "reports/ui/TfrmCustomerStatement.h"

#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

using namespace ReportRows;

namespace {
// The tests look up this customer by the ten-digit text "0012345679", so every lookup and the
// printed code must match this shorter stored number.
const qint64 kAli = 12345679; // stored without the leading zeros of "0012345679"

// Only invoices 4 and 9 of customer kAli reach his statement. Their five rows add up to 9,500,000
// due (2,000,000 + 1,500,000 + 1,500,000 + 3,000,000 + 1,500,000), 4,520,000 paid (1,520,000 +
// 3,000,000) and 5,000,000 left.
void seed(const QSqlDatabase &db)
{
    customer(db, kAli, QStringLiteral("علی"), QStringLiteral("رضایی"), QStringLiteral("021-1"), QStringLiteral("0912"));
    customer(db, 2222222222, QStringLiteral("سارا"), QStringLiteral("کریمی"));
    // Invoice 9 is stored before invoice 4: the statement still starts with 4.
    invoice(db, 9, kAli, true);
    // Row 0 of an invoice shows as the prepayment, "پیش پرداخت". Here it is paid in full, so its
    // left cell is "0".
    installment(db, 9, kAli, 0, QStringLiteral("1402/06/01"), 3000000, Paid,
                {3000000, 0, 0, QStringLiteral("1402/06/01"), QStringLiteral("09:00:00"), QStringLiteral("T-9"),
                 QStringLiteral("نقدی")});
    installment(db, 9, kAli, 1, QStringLiteral("1402/07/05"), 1500000);
    invoice(db, 4, kAli, true);
    installment(db, 4, kAli, 0, QStringLiteral("1402/01/15"), 2000000);
    // Paid late: a delay fee of 20,000 and 1,520,000 received leave nothing.
    installment(db, 4, kAli, 1, QStringLiteral("1402/02/05"), 1500000, Paid,
                {1520000, 12, 20000, QStringLiteral("1402/02/17"), QStringLiteral("10:30:00"), QStringLiteral("T-4"),
                 QStringLiteral("کارت به کارت")});
    installment(db, 4, kAli, 2, QStringLiteral("1402/03/05"), 1500000);
    invoice(db, 5, kAli, false); // never installmented: not on the statement
    invoice(db, 6, 2222222222, true);
    // The other customer's row is also dated 1402/01/15. Its odd 999 would show up in any of Ali's
    // totals if the lookup leaked across customers.
    installment(db, 6, 2222222222, 0, QStringLiteral("1402/01/15"), 999);
}
} // namespace

class TestCustomerStatement : public QObject
{
    Q_OBJECT
private slots:
    // Cell 13 holds the invoice number, cell 0 the row label and cell 8 what is left. The key
    // "4/1" therefore means invoice 4, row 1.
    void linesInvoiceByInvoiceWithWhatIsLeft()
    {
        TestEnvironment env;
        seed(env.db());
        const QList<StatementLine> lines = CustomerStatementStore(env.db()).lines(QStringLiteral("0012345679"));
        QStringList order, left;
        for (const StatementLine &l : lines) {
            const QStringList cells = CustomerStatementStore::cells(l);
            order << cells.at(13) + QLatin1Char('/') + cells.at(0);
            left << cells.at(8);
        }
        QCOMPARE(order, (QStringList{"4/پیش پرداخت", "4/1", "4/2", "9/پیش پرداخت", "9/1"}));
        QCOMPARE(left, (QStringList{"2,000,000", "0", "1,500,000", "0", "1,500,000"}));
        // The 12 days late run from the due date 1402/02/05 to the pay date 1402/02/17. Cell 12 is
        // empty and cell 14 repeats invoice 4's row 0 date.
        QCOMPARE(CustomerStatementStore::cells(lines.at(1)),
                 (QStringList{"1", "1402/02/05", "1,500,000", "12", "20,000", "پرداخت شد", "1402/02/17", "1,520,000", "0",
                              "10:30:00", "T-4", "کارت به کارت", "", "4", "1402/01/15"}));
        // The totals are computed from the lines alone, not from the database again.
        const CustomerStatementStore::Totals t = CustomerStatementStore::totals(lines);
        QCOMPARE(t.due, qint64(9500000));
        QCOMPARE(t.paid, qint64(4520000));
        QCOMPARE(t.left, qint64(5000000));
    }

    // Each code must state nothing. The quoted text has to match no customer at all, rather than
    // matching every row.
    void nothingToState_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("no code") << QString();
        QTest::newRow("a customer without invoices") << QStringLiteral("3333333333");
        QTest::newRow("quotes and Latin text") << QStringLiteral("0' OR '1'='1");
    }
    void nothingToState()
    {
        QFETCH(QString, code);
        TestEnvironment env;
        seed(env.db());
        // This customer exists but has no invoices. Even so, the name read back for him stays
        // empty.
        customer(env.db(), 3333333333, QStringLiteral("بی"), QStringLiteral("فاکتور"));
        CustomerStatementStore store(env.db());
        QVERIFY(store.lines(code).isEmpty());
        QVERIFY(store.customer(code).name.isEmpty());
        const QVariantMap page = store.pageData(code);
        QVERIFY(page.value("rows").toList().isEmpty());
        // The total left is written as "0" rather than as an empty text.
        QCOMPARE(page.value("totalLeft").toString(), QStringLiteral("0"));

        TfrmCustomerStatement screen(OpenRequest::customer(emView, code));
        // The grid keeps a single blank row and all 15 columns, one column for each cell that
        // CustomerStatementStore::cells returns.
        QCOMPARE(screen.sgCustomerStatementList->rowCount(), 1);
        QCOMPARE(screen.sgCustomerStatementList->columnCount(), 15);
        QVERIFY(screen.edtCUST_Name->text().isEmpty());
        // The answerer accepts the expected message box. Any other dialog raises unexpected, which
        // must stay 0.
        ModalAnswerer answers;
        answers.answerMessage();
        screen.btnStatement_Print->click(); // nothing to print: the user is told so
        QCOMPARE(answers.messageTexts(), QStringList{TfrmCustomerStatement::nothingToPrintMessage()});
        QCOMPARE(answers.unexpected, 0);
    }

    void printPreviewsTheCustomersStatement()
    {
        TestEnvironment env;
        seed(env.db());
        PrintSamples::settings(env.db());
        TfrmCustomerStatement screen(OpenRequest::customer(emView, QStringLiteral("0012345679")));
        ModalAnswerer answers;
        QString page, body;
        // The handler copies the preview's page name and body and then rejects the dialog, so that
        // click() can return to the test.
        answers.onNext([&](QDialog *d) {
            if (auto *preview = qobject_cast<TfrmReportPreview *>(d)) {
                page = preview->document().page;
                body = preview->document().bodyHtml;
            }
            d->reject();
        });
        // No line chosen: the statement is the customer's, printed all the same.
        screen.sgCustomerStatementList->setCurrentCell(-1, -1);
        screen.btnStatement_Print->click();
        QCOMPARE(page, QStringLiteral("pgCustomerStatementList"));
        QVERIFY(body.contains(QStringLiteral("علی رضایی")));
        // The body has to carry the printed total due, 9,500,000.
        QVERIFY(body.contains(QStringLiteral("9,500,000")));
        QCOMPARE(answers.unexpected, 0);
    }

    // The screen's panel and grid, and the printed totals equal to the sums of its columns 2, 7 and 8.
    void screenAndPrintedTotals()
    {
        TestEnvironment env;
        seed(env.db());
        TfrmCustomerStatement screen(OpenRequest::customer(emView, QStringLiteral("0012345679")));
        QCOMPARE(screen.edtCUST_Name->text(), QStringLiteral("علی رضایی"));
        QCOMPARE(screen.edtCUST_Code->text(), QStringLiteral("0012345679"));
        QCOMPARE(screen.edtCUST_Tel1->text(), QStringLiteral("021-1"));
        QCOMPARE(screen.edtCUST_Mobile1->text(), QStringLiteral("0912"));
        QTableWidget *grid = screen.sgCustomerStatementList;
        QCOMPARE(grid->rowCount(), 5);
        QCOMPARE(grid->horizontalHeaderItem(8)->text(), QStringLiteral("مانده پرداختی"));
        // Thousands separators are stripped before converting, so "1,500,000" sums as 1500000.
        auto sum = [grid](int column) {
            qint64 s = 0;
            for (int r = 0; r < grid->rowCount(); ++r)
                s += grid->item(r, column)->text().remove(QLatin1Char(',')).toLongLong();
            return s;
        };
        const QVariantMap page = CustomerStatementStore(env.db()).pageData(QStringLiteral("0012345679"));
        // Columns 2, 7 and 8 of the grid must sum to the same figures the store's totals gave in
        // the first test.
        QCOMPARE(sum(2), qint64(9500000));
        QCOMPARE(sum(7), qint64(4520000));
        QCOMPARE(sum(8), qint64(5000000));
        QCOMPARE(page.value("totalFee").toString(), QStringLiteral("9,500,000"));
        QCOMPARE(page.value("totalPaid").toString(), QStringLiteral("4,520,000"));
        QCOMPARE(page.value("totalLeft").toString(), QStringLiteral("5,000,000"));
        const QVariantList rows = page.value("rows").toList();
        // The page's rows follow the grid row by row, keyed by INSM_Row, INSM_Fee, Left and
        // INVL_No.
        QCOMPARE(rows.size(), grid->rowCount());
        for (int r = 0; r < rows.size(); ++r) {
            const QVariantMap row = rows.at(r).toMap();
            QCOMPARE(row.value("INSM_Row").toString(), grid->item(r, 0)->text());
            QCOMPARE(row.value("INSM_Fee").toString(), grid->item(r, 2)->text());
            QCOMPARE(row.value("Left").toString(), grid->item(r, 8)->text());
            QCOMPARE(row.value("INVL_No").toString(), grid->item(r, 13)->text());
        }
        // The address has to come through with its quote characters and Persian digit unchanged.
        QCOMPARE(page.value("CUST_Home_Address").toString(), QStringLiteral("خیابان 'بهار'، پلاک ۳"));
        // The page shows the code in its padded ten-digit form.
        QCOMPARE(page.value("INVL_CUST_Code").toString(), QStringLiteral("0012345679"));
    }
};

// Each private slot runs as a test. Slots ending in _data supply the rows for the slot of the same
// name.
QTEST_MAIN(TestCustomerStatement)
#include "tst_customerstatement.moc"
