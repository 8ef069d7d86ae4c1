// Previews of the warehouse: its four lists filled with sample documents, the stock document
// editor (a purchase being edited, a return viewed) and the delivery screen.
#include "PreviewRegistry.h"
#include "common/ui/JalaliDateEdit.h"
#include "data/Sql.h"
#include "data/TDM.h"
#include "lists/ui/MasterGrid.h"
#include "shell/ui/TfrmMainForm.h"
#include "stock/StockDocumentStore.h"
#include "common/ui/DraftLinesView.h"
#include "stock/ui/StockLineTableModel.h"
#include "stock/ui/StockDocumentEditor.h"
#include "stock/ui/TfrmStocks.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>

namespace {
// Shared by the customer row, every delivery document and the delivery_new preview; stored as a
// number in CUST_Code, "0371234567".toLongLong() gives 371234567, without the leading zero.
const QString kCustomer = QStringLiteral("0371234567");

// Runs once per database: each preview reaches it through mainWindow, and the Purchase 301 check
// returns early after the first seeding. It inserts five articles, one customer and six stock
// documents.
void seedStock()
{
    const QSqlDatabase db = TDM::instance().db();
    StockDocumentStore store(db);
    if (store.exists(StockKind::Purchase, 301))
        return;
    // Codes 201 to 205 match the article codes used in the document lines below.
    const struct {
        int code;
        const char *name, *scale;
    } articles[] = {{201, "یخچال فریزر دوقلو", "دستگاه"}, {202, "اجاق گاز پنج شعله", "دستگاه"}, {203, "فرش ماشینی ۹ متری", "تخته"},
                    {204, "گوشی همراه", "عدد"},        {205, "پرده مخمل", "متر"}};
    for (const auto &a : articles)
        Sql::run(db, QStringLiteral("INSERT INTO Articles (ART_Code, ART_Name, ART_Scale, ART_Fee, ART_Image_FileName) VALUES (?, ?, ?, 0, '')"),
                 {a.code, QString::fromUtf8(a.name), QString::fromUtf8(a.scale)});
    Sql::run(db, QStringLiteral("INSERT INTO Customers (CUST_Code, CUST_Sex, CUST_Name, CUST_Family, CUST_Tel1, CUST_Mobile1, CUST_Type) "
                                "VALUES (?, 'آقا', 'مهدی', 'جعفری', '025-37781122', '09127654321', 'CUSTOMER')"),
             {kCustomer.toLongLong()});
    // Only delivery documents get the customer code; the other kinds leave it unset.
    auto doc = [](StockKind kind, qint64 number, const char *date, QList<StockLine> lines) {
        StockDocument d;
        d.kind = kind;
        d.number = number;
        d.date = QString::fromLatin1(date);
        if (kind == StockKind::Delivery)
            d.customerCode = kCustomer;
        d.lines = lines;
        return d;
    };
    const QString white = QStringLiteral("رنگ سفید، گارانتی ۱۸ ماهه");
    // Number 301 is reused in the opening, purchase, return and delivery kinds, so stockEditor and
    // delivery_edit can each open "301" of their own kind.
    store.save(doc(StockKind::Opening, 301, "1405/01/02",
                   {{"201", "RF-88120", white, 4}, {"202", "GS-5510", QStringLiteral("شیشه ای، فندک اتوماتیک"), 6},
                    {"203", "CP-0931", QStringLiteral("طرح کاشان، ۷۰۰ شانه"), 12}}),
               std::nullopt);
    store.save(doc(StockKind::Purchase, 301, "1405/02/14",
                   {{"201", "RF-88121", white, 2}, {"204", "MB-77001", QStringLiteral("۲۵۶ گیگابایت، مشکی"), 15},
                    {"205", "CT-1200", QStringLiteral("رول ۵۰ متری، زرشکی"), 50}}),
               std::nullopt);
    store.save(doc(StockKind::Purchase, 302, "1405/03/01", {{"204", "MB-77002", QStringLiteral("۱۲۸ گیگابایت، آبی"), 8}}),
               std::nullopt);
    store.save(doc(StockKind::Return, 301, "1405/03/05", {{"204", "MB-77001", QStringLiteral("ایراد صفحه نمایش"), 2}}),
               std::nullopt);
    store.save(doc(StockKind::Delivery, 301, "1405/03/10",
                   {{"201", "RF-88120", white, 1}, {"203", "CP-0931", QStringLiteral("طرح کاشان، ۷۰۰ شانه"), 2}}),
               std::nullopt);
    store.save(doc(StockKind::Delivery, 302, "1405/03/18", {{"204", "MB-77001", QStringLiteral("۲۵۶ گیگابایت، مشکی"), 1}}),
               std::nullopt);
}

// Both timers are stopped before the window is shown, and events are processed so its layout is
// done before a frame is opened into it.
TfrmMainForm *mainWindow()
{
    seedStock();
    auto *main = new TfrmMainForm;
    main->tmrSMSCheck.stop();
    main->tmrStart.stop();
    main->resize(PreviewRegistry::screenSize());
    main->show();
    QApplication::processEvents();
    return main;
}

// Tab indexes as the previews use them: 0 opening, 1 returns, 2 on hand, 3 documents; events are
// processed again so the switched tab is laid out before it is drawn.
QWidget *stocksTab(int tab)
{
    TfrmMainForm *main = mainWindow();
    auto *f = qobject_cast<TfrmStocks *>(main->ShowFrame(QStringLiteral("frmStocks")));
    f->pgcStocks->setCurrentIndex(tab);
    QApplication::processEvents();
    return main;
}

// The kind is passed as its int value and the number as text, always "301".
QWidget *stockEditor(TEditMode mode, StockKind kind)
{
    TfrmMainForm *main = mainWindow();
    main->ShowFrame(QStringLiteral("frmStock"), OpenRequest::stockDocument(mode, int(kind), QStringLiteral("301")));
    return main;
}
} // namespace

REGISTER_PREVIEW("stocks_documents", [] {
    QWidget *main = stocksTab(3);
    // stocksTab returns the main window, so the frame is looked up again by name to reach its
    // document grid.
    auto *f = qobject_cast<TfrmStocks *>(static_cast<TfrmMainForm *>(main)->frame(QStringLiteral("frmStocks")));
    // Selects the third row of the documents list.
    MasterGrid::selectRow(f->sgStock_Docs, 2);
    return main;
});
REGISTER_PREVIEW("stocks_on_hand", [] { return stocksTab(2); });
REGISTER_PREVIEW("stocks_returns", [] { return stocksTab(1); });
REGISTER_PREVIEW("stocks_opening", [] { return stocksTab(0); });
REGISTER_PREVIEW("stock_purchase_edit", [] { return stockEditor(emEdit, StockKind::Purchase); });
REGISTER_PREVIEW("stock_return_view", [] { return stockEditor(emView, StockKind::Return); });
REGISTER_PREVIEW("delivery_edit", [] {
    TfrmMainForm *main = mainWindow();
    main->ShowFrame(QStringLiteral("frmDelivery"), OpenRequest::delivery(emEdit, QStringLiteral("301")));
    return static_cast<QWidget *>(main);
});
REGISTER_PREVIEW("delivery_new", [] {
    TfrmMainForm *main = mainWindow();
    // A new delivery filled the way a user would: the customer first, then article 201 in the
    // first row, then a quantity of 1 written through the model, as an edit in the cell would be.
    auto *d = qobject_cast<StockDocumentEditor *>(main->ShowFrame(QStringLiteral("frmDelivery"), OpenRequest::delivery(emNew)));
    d->LoadCustomer(kCustomer);
    d->LoadStockItemIntoRow(0, QStringLiteral("201"));
    d->sgStockData->model()->setData(d->sgStockData->model()->index(0, StockLineTableModel::ColQuantity), QStringLiteral("1"));
    return static_cast<QWidget *>(main);
});
