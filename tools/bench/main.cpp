// The benchmark program: measures the program's figures on seeded databases of realistic size,
// each beside the least work raw SQLite needs for the same result, in the same run.
// Usage: vx_bench [--scale F] [--customers N] [--reps N] [--data DIR] [--markdown FILE] [--only 6,8]
#include "BenchTable.h"
#include "ProgramSide.h"
#include "FollowUpFigures.h"
#include "ServerFigures.h"
#include "RawSide.h"
#include "SeededDatabase.h"
#include "common/JalaliDate.h"
#include "common/ui/AppLook.h"
#include "data/AppFolders.h"
#include "data/DatabaseBackup.h"
#include "data/DatabaseSchema.h"
#include "data/TDM.h"
#include "common/ui/GridFindBar.h"
#include "masterdata/CustomerListStore.h"
#include "lists/KeyedTableModel.h"
#include "reports/ReportTemplate.h"
#include "settings/SettingsStore.h"
#include "sms/SmsTemplates.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int ScreenRows = 40;
// Six letters, one of the generated first names.
const QString SearchWord = QStringLiteral("مهرداد");
constexpr int MsBetweenKeys = 150;

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

double timeMs(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// Both sides warmed once the same way, then measured in turns; each side's runs.
std::pair<Timing, Timing> measurePair(int reps, const std::function<void(int)> &program, const std::function<void(int)> &raw)
{
    program(-1);
    raw(-1);
    QList<double> p, r;
    for (int i = 0; i < reps; ++i) {
        p << timeMs([&] { program(i); });
        r << timeMs([&] { raw(i); });
    }
    return {Timing::of(p), Timing::of(r)};
}

void say(const QString &line) { std::fprintf(stderr, "%s\n", qPrintable(line)); }

QString databaseFileOf(const QString &programFolder)
{
    AppFolders::setBase(programFolder);
    const QString file = AppFolders::DatabaseFile();
    AppFolders::clearBase();
    return file;
}

// A fresh program folder holding a copy of another's database: the measured saves change it.
QString workingCopy(const QString &from, const QString &to)
{
    QDir(to).removeRecursively();
    const QString target = databaseFileOf(to);
    QDir().mkpath(QFileInfo(target).absolutePath());
    RawSide::copyWithSync(databaseFileOf(from), target);
    return to;
}

// The copy turned into a file of the oldest schema as the first version made it: the later tables,
// the search indexes and every index gone, version 1 marked. The rows of the first version's tables stay.
QString oldestSchemaCopy(const QString &from, const QString &to)
{
    workingCopy(from, to);
    const QString name = QStringLiteral("bench-oldest");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(databaseFileOf(to));
        ok = db.open();
        QSqlQuery q(db);
        for (const DatabaseSchema::Index &i : DatabaseSchema::indexes())
            ok = ok && q.exec(QStringLiteral("DROP INDEX IF EXISTS ") + i.name);
        for (const DatabaseSchema::Table &t : DatabaseSchema::tables())
            if (t.firstVersion > DatabaseSchema::FirstVersion)
                ok = ok && q.exec(QStringLiteral("DROP TABLE IF EXISTS ") + t.name);
        // The search indexes came later too (FTS5 drops its own shadow tables with them).
        for (const DatabaseSchema::SearchTable &t : DatabaseSchema::searchTables())
            ok = ok && q.exec(QStringLiteral("DROP TABLE IF EXISTS ") + t.name);
        ok = ok && q.exec(QStringLiteral("PRAGMA user_version = 1")) && q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok ? to : QString();
}

PersonData personData(const QVariantList &values)
{
    PersonData p;
    const QStringList &names = SeededDatabase::personColumns();
    for (const PersonData::Column &c : PersonData::columns()) {
        const qsizetype i = names.indexOf(QLatin1String(c.name));
        if (i >= 0)
            p.*c.field = values.at(i).toString();
    }
    return p;
}

// A new customer with two guarantors: the program's form of it and the raw rows of the same data.
struct NewCustomer {
    CustomerData data;
    QList<QVariantList> rows;
};

NewCustomer newCustomer(const SeededDatabase &gen, quint64 n)
{
    NewCustomer c;
    const qint64 code = SeededDatabase::nationalCode(n);
    QVariantList v = gen.person(n, code);
    c.data.Customer = personData(v);
    v << QStringLiteral("CUSTOMER") << QVariant() << QString();
    c.rows << v;
    for (quint64 g = 1; g <= 2; ++g) {
        QVariantList gv = gen.person(n + g, SeededDatabase::nationalCode(n + g));
        c.data.Guarantors << personData(gv);
        gv << QStringLiteral("SPONSOR") << code << QVariant();
        c.rows << gv;
    }
    return c;
}

QStringList customerInsertColumns()
{
    return SeededDatabase::personColumns() + QStringList{QStringLiteral("CUST_Type"), QStringLiteral("CUST_CUST_Sponser_Code"),
                                                         QStringLiteral("CUST_BDSMS_Send")};
}

qint64 leadingCode(const QString &row) { return row.section(QLatin1Char('|'), 0, 0).toLongLong(); }

// Whether two screenfuls list the same customers (invoices) in the same order.
bool sameLeadingKeys(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size() || a.isEmpty())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (leadingCode(a.at(i)) != leadingCode(b.at(i)))
            return false;
    return true;
}

// A new sale on installments to a stored customer: two item lines, 36 monthly installments.
// The program's form of it (as the invoice editor collects it) and the raw rows it stores.
constexpr int SaleInstallments = 36;
const QString SaleDate = QStringLiteral("1403/09/10");

struct NewSale {
    InvoiceRecord invoice;
    InstallmentSchedule::Terms terms;
    RawSide::Sale rows;
};

NewSale newSale(const SeededDatabase &gen, quint64 customer, qint64 number)
{
    const qint64 code = SeededDatabase::nationalCode(customer);
    const QVariantList person = gen.person(customer, code);
    const QStringList &names = SeededDatabase::personColumns();
    auto field = [&](const char *name) { return person.at(names.indexOf(QLatin1String(name))).toString(); };

    NewSale s;
    InvoiceRecord &inv = s.invoice;
    inv.number = number;
    inv.date = SaleDate;
    inv.customerCode = QStringLiteral("%1").arg(code, 10, 10, QLatin1Char('0'));
    inv.items = {InvoiceItem{1, QStringLiteral("1"), 1, 80'000'000}, InvoiceItem{2, QStringLiteral("2"), 2, 20'000'000}};
    inv.total = 120'000'000;
    inv.prepayment = 36'000'000;
    inv.installmentCount = SaleInstallments;
    inv.installmentFee = 2'800'000;
    inv.payDay = 10;
    inv.startDate = SaleDate;

    InstallmentSchedule::Terms &t = s.terms;
    t.invoiceNo = QString::number(number);
    t.customerCode = inv.customerCode;
    t.customerName = field("CUST_Name").trimmed() + QLatin1Char(' ') + field("CUST_Family").trimmed();
    t.mobile = field("CUST_Mobile1").trimmed();
    t.total = inv.total;
    t.prepayment = inv.prepayment;
    t.installmentCount = inv.installmentCount;
    t.installmentFee = inv.installmentFee;
    t.payDay = inv.payDay;
    t.startDate = inv.startDate;
    t.today = SaleDate;

    RawSide::Sale &r = s.rows;
    r.invoiceNo = number;
    r.customerCode = code;
    const QString isFalse = QStringLiteral("FALSE"), zero = QStringLiteral("0"), empty;
    r.header = {number, inv.date, inv.total, inv.prepayment, qint64(inv.installmentCount), inv.installmentFee,
                qint64(inv.payDay), inv.startDate, isFalse, isFalse, code};
    for (const InvoiceItem &item : inv.items)
        r.items << QVariantList{qint64(item.row), item.articleCode.toLongLong(), qint64(item.quantity), item.unitPrice, number};
    const QString text = SettingsStore::defaultScheduleText();
    for (const InstallmentSchedule::Row &row : InstallmentSchedule::rows(t)) {
        r.installments << QVariantList{qint64(row.row), t.today, t.total, qint64(t.installmentCount), row.fee, qint64(row.year),
                                       qint64(row.month), qint64(row.day), row.dueDate, QStringLiteral("پرداخت نشده"), empty, zero,
                                       zero, zero, empty, empty, empty, empty, number, QStringLiteral("TRUE"), code};
        if (row.row == 0)
            continue;
        SmsTemplates::Reminder rem{field("CUST_Sex"), inv.customerCode, t.customerName, t.invoiceNo, row.row,
                                   t.installmentCount, row.dueDate, t.installmentFee};
        r.reminders << QVariantList{t.mobile, SmsTemplates::ApplySMSTemplate(text, SmsTemplates::reminderValues(rem)),
                                    row.dueDate + QStringLiteral(" 09:00:00"), isFalse};
    }
    return s;
}

qint64 scalarOf(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(TDM::instance().db());
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
}

void checkOpen(const QString &error)
{
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
}

} // namespace

// The offscreen platform's remark on every shown window says nothing about the figures.
static QtMessageHandler g_standardHandler = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    if (g_standardHandler)
        g_standardHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_standardHandler = qInstallMessageHandler(quietHandler);
    AppLook::install(app);
    // The page templates the build writes (figure 13 prints one).
    ReportTemplate::setFolder(QStringLiteral(VX_REPORT_TEMPLATE_DIR));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Measures the program's figures on seeded databases beside raw SQLite."));
    cli.addHelpOption();
    QCommandLineOption scaleOpt(QStringLiteral("scale"), QStringLiteral("Size factor of every data set (1 = full size)."), QStringLiteral("F"), QStringLiteral("1"));
    QCommandLineOption customersOpt(QStringLiteral("customers"), QStringLiteral("Customers of the big file (invoices, schedules and stock follow)."), QStringLiteral("N"));
    QCommandLineOption repsOpt(QStringLiteral("reps"), QStringLiteral("Measured runs per figure (median and spread; an aim is met only by the worst run)."), QStringLiteral("N"), QStringLiteral("5"));
    QCommandLineOption dataOpt(QStringLiteral("data"), QStringLiteral("Cache folder of the generated databases."), QStringLiteral("DIR"), QStringLiteral("bench-data"));
    QCommandLineOption mdOpt(QStringLiteral("markdown"), QStringLiteral("Markdown file for the table (default DIR/bench-results.md)."), QStringLiteral("FILE"));
    QCommandLineOption seedOpt(QStringLiteral("seed"), QStringLiteral("Seed of the generated data."), QStringLiteral("N"), QStringLiteral("1405"));
    QCommandLineOption onlyOpt(QStringLiteral("only"), QStringLiteral("Measure only these figures, e.g. 6,8 (7 needs 6, 10 needs 8)."),
                               QStringLiteral("LIST"));
    cli.addOptions({scaleOpt, customersOpt, repsOpt, dataOpt, mdOpt, seedOpt, onlyOpt});
    cli.process(app);

    QList<int> only;
    for (const QString &n : cli.value(onlyOpt).split(QLatin1Char(','), Qt::SkipEmptyParts))
        only << n.trimmed().toInt();
    // A figure that builds on another's result brings that one along.
    if (only.contains(7))
        only << 6;
    if (only.contains(10))
        only << 8;
    auto wants = [&only](int figure) { return only.isEmpty() || only.contains(figure); };

    const double scale = cli.value(scaleOpt).toDouble();
    BenchSizes sizes = BenchSizes::scaled(scale > 0 ? scale : 1);
    if (cli.isSet(customersOpt))
        sizes = BenchSizes::scaled(cli.value(customersOpt).toDouble() / double(BenchSizes().customers));
    const qint64 listSmall = qMax<qint64>(100, qint64(10000 * scale + 0.5));
    const qint64 listLarge = qMax<qint64>(1000, qint64(1000000 * scale + 0.5));
    const int reps = qMax(1, cli.value(repsOpt).toInt());
    const QString root = QDir(cli.value(dataOpt)).absolutePath();
    const QString mdFile = cli.isSet(mdOpt) ? cli.value(mdOpt) : QDir(root).filePath(QStringLiteral("bench-results.md"));

    BenchTable table;
    try {
        SeededDatabase gen(root, cli.value(seedOpt).toULongLong());
        const QString full = gen.fullFolder(sizes);
        if (gen.lastFirstOpenMs() >= 0)
            table.note(QStringLiteral("First opening of the freshly generated big file (schema upgrades included): %1.")
                           .arg(BenchTable::ms(gen.lastFirstOpenMs())));
        // Files that only some figures use are made (the first time) only when those figures run.
        const QString small = wants(2) ? gen.customersOnlyFolder(listSmall) : QString();
        const QString large = wants(2) || wants(4) ? gen.customersOnlyFolder(listLarge) : QString();
        const QString empty = wants(5) ? gen.emptyFolder() : QString();
        const QString work = workingCopy(full, QDir(root).filePath(QStringLiteral("work")));
        const QString workFile = databaseFileOf(work);
        const QString sizeText = QLocale::c().toString(sizes.customers);

        // 9. Invoices list, first screenful, on a file of a thirtieth of the invoices (the big one follows below).
        const BenchSizes invoiceSmallSizes = BenchSizes::scaled(double(sizes.invoices) / 30.0 / double(BenchSizes().invoices));
        const QString invoiceSmall = wants(9) ? gen.fullFolder(invoiceSmallSizes) : QString();
        double invoiceSmallProgram = 0;
        auto measureInvoiceList = [&](const QString &file, qint64 invoices) {
            RawSide listRaw(file);
            QStringList programRows, rawRows;
            ProgramSide::ListBench *bench = ProgramSide::prepareList();
            auto [p, r] = measurePair(
                reps, [&](int) { programRows = ProgramSide::invoiceListFirstScreen(bench, ScreenRows); },
                [&](int) { rawRows = listRaw.invoiceFirstScreen(ScreenRows); });
            ProgramSide::finishList(bench);
            const bool isSmall = invoiceSmallProgram == 0;
            table.add({QStringLiteral("9. Invoices list, first %1 rows, %2 invoices").arg(ScreenRows).arg(QLocale::c().toString(invoices)), p, r,
                       QStringLiteral("LIMIT %1").arg(ScreenRows),
                       isSmall ? QStringLiteral("≤ 2x raw") : QStringLiteral("≤ 2x raw, and ≤ 2x the smaller file's figure"),
                       p.worst <= 2 * r && (isSmall || p.worst <= 2 * invoiceSmallProgram)});
            if (isSmall)
                invoiceSmallProgram = p;
            QList<double> block;
            for (int i = 0; i < reps; ++i)
                block << timeMs([&] { listRaw.invoiceFirstScreen(KeyedTableModel::BlockSize); });
            table.note(QStringLiteral("Invoices list: at %1 invoices raw SQLite reads the block the list reads first (%2 rows) in %3.")
                           .arg(QLocale::c().toString(invoices))
                           .arg(KeyedTableModel::BlockSize)
                           .arg(BenchTable::ms(median(block))));
            if (!sameLeadingKeys(programRows, rawRows) || programRows.size() != ScreenRows)
                table.note(QStringLiteral("Check: at %1 invoices the invoices list's first screenful differs from raw SQLite's.").arg(invoices));
            else
                table.note(QStringLiteral("Invoices list: at %1 invoices both sides show the same %2 invoices in the same order.")
                               .arg(QLocale::c().toString(invoices))
                               .arg(ScreenRows));
        };
        if (wants(9)) {
            say(QStringLiteral("invoices list (small file) ..."));
            checkOpen(ProgramSide::openDatabase(invoiceSmall));
            measureInvoiceList(databaseFileOf(invoiceSmall), invoiceSmallSizes.invoices);
            ProgramSide::closeDatabase();
        }

        // 5. Start-up.
        if (wants(5)) {
            say(QStringLiteral("start-up ..."));
            auto [big, none] = measurePair(
                reps, [&](int) { checkOpen(ProgramSide::openDatabase(work)); ProgramSide::closeDatabase(); },
                [&](int) { checkOpen(ProgramSide::openDatabase(empty)); ProgramSide::closeDatabase(); });
            table.add({QStringLiteral("5. Start-up: TDM::open on the %1-customer file").arg(sizeText), big, none,
                       QStringLiteral("TDM::open, empty file"), QStringLiteral("≤ 2x the empty file"), big.worst <= 2 * none});
        }

        checkOpen(ProgramSide::openDatabase(work));
        RawSide raw(workFile);

        // 1. Customer save.
        if (wants(1)) {
            say(QStringLiteral("customer save ..."));
            auto [p, r] = measurePair(
                reps, [&](int i) { ProgramSide::saveCustomer(newCustomer(gen, 500'000'000ULL + 3 * quint64(i + 1)).data); },
                [&](int i) { raw.insertRows(customerInsertColumns(), newCustomer(gen, 600'000'000ULL + 3 * quint64(i + 1)).rows); });
            table.add({QStringLiteral("1. Customer save with 2 guarantors (%1 customers)").arg(sizeText), p, r,
                       QStringLiteral("3 INSERTs, 1 transaction"), QStringLiteral("≤ 3x raw"), p.worst <= 3 * r});
        }

        // 8. Invoice save with its schedule and reminders, as the invoice editor does it.
        ProgramSide::switchRemindersOn();
        const quint64 saleCustomer = quint64(sizes.customers / 3);
        const qint64 programSales = 2'000'000'000, rawSales = 3'000'000'000;
        // Each save and payment ends in a sync of the log, whose time varies much more on a shared
        // disk than the work around it: these cheap figures take more turns. A payment needs an unpaid
        // row of one schedule per turn.
        const int salesReps = qMin(SaleInstallments - 1, qMax(reps, 15));
        if (wants(8)) {
            say(QStringLiteral("invoice save with schedule ..."));
            bool reminded = true;
            // The sales are made up before the clock runs: only the storing is measured.
            QList<NewSale> programSide, rawSide, rawSplit;
            for (int i = 0; i <= salesReps; ++i) {
                programSide << newSale(gen, saleCustomer, programSales + i);
                rawSide << newSale(gen, saleCustomer, rawSales + i);
                rawSplit << newSale(gen, saleCustomer, rawSales + 1000 + i);
            }
            const qint64 remindersBefore = scalarOf(QStringLiteral("SELECT COUNT(*) FROM SMSList"), {});
            auto [p, r] = measurePair(
                salesReps,
                [&](int i) {
                    const NewSale &s = programSide.at(i + 1);
                    reminded = ProgramSide::saveInvoiceWithSchedule(s.invoice, s.terms) && reminded;
                },
                [&](int i) { raw.insertSale(rawSide.at(i + 1).rows); });
            table.add({QStringLiteral("8. Invoice save with %1 installments and their reminders (%2 invoices)")
                           .arg(SaleInstallments)
                           .arg(QLocale::c().toString(sizes.invoices)),
                       p, r, QStringLiteral("2 + 2 + 37 + 36 INSERTs, 1 UPDATE, 1 transaction"), QStringLiteral("≤ 1.5x raw"), p.worst <= 1.5 * r});
            // For comparison: the invoice and its schedule committed apart, as the editor once saved them.
            QList<double> split;
            for (int i = 0; i < salesReps; ++i)
                split << timeMs([&] { raw.insertSale(rawSplit.at(i).rows, true); });
            const qint64 schedule = scalarOf(QStringLiteral("SELECT COUNT(*) FROM Installments WHERE INSM_INVL_No = ?"), {programSales + salesReps});
            const qint64 rawSchedule = scalarOf(QStringLiteral("SELECT COUNT(*) FROM Installments WHERE INSM_INVL_No = ?"), {rawSales + salesReps});
            const qint64 reminders = scalarOf(QStringLiteral("SELECT COUNT(*) FROM SMSList"), {}) - remindersBefore;
            const qint64 expectedReminders = qint64(SaleInstallments) * (2 * (salesReps + 1) + salesReps);
            table.note(QStringLiteral("Invoice save: each side stored %1 and %2 schedule rows for its last invoice; %3 reminders were "
                                      "queued of the %4 the sales call for (the program's reminders %5); raw SQLite in two "
                                      "transactions (the invoice, then its schedule) takes %6.")
                           .arg(schedule)
                           .arg(rawSchedule)
                           .arg(reminders)
                           .arg(expectedReminders)
                           .arg(reminded ? QStringLiteral("accepted every time") : QStringLiteral("NOT always queued"))
                           .arg(BenchTable::ms(median(split))));
        }

        // 10. A payment over three rows as the payment dialog makes it, then its reversal, on the
        // schedules figure 8 stored: a new invoice at every turn, the same on both sides.
        if (wants(10)) {
            say(QStringLiteral("payment over 3 rows and its reversal ..."));
            constexpr int PaidRows = 3;
            const qint64 code = SeededDatabase::nationalCode(saleCustomer);
            const QString codeText = QStringLiteral("%1").arg(code, 10, 10, QLatin1Char('0'));
            const QString payDayText = QStringLiteral("1403/09/20");
            const QDate payDay = JalaliDate::fromText(payDayText);
            // The prepayment (row 0) is paid on the day of the sale first, through the program on
            // both sides' invoices (not measured): each measured payment then covers installments
            // 1 to 3, none of them due yet, so exactly three installments.
            int setupFailures = 0;
            for (int k = 0; k <= salesReps; ++k)
                for (const qint64 invoice : {programSales + k, rawSales + k})
                    if (ProgramSide::payEarliestRow(invoice, codeText, JalaliDate::fromText(SaleDate)).rows != QList<int>{0})
                        ++setupFailures;
            // What the program stores with ProgramSide's payment and reversal.
            const RawSide::LedgerEntry paying{payDayText, QStringLiteral("10:30:00"), QStringLiteral("bench"), ProgramSide::payMode(),
                                              QStringLiteral("482913"), QString()};
            RawSide::LedgerEntry reversing = paying;
            reversing.time = QStringLiteral("11:00:00");
            reversing.reason = QStringLiteral("ثبت اشتباه");

            QList<ProgramSide::LedgerOutcome> programPaid(salesReps + 1), programBack(salesReps + 1);
            QList<RawSide::LedgerPaid> rawPaid(salesReps + 1);
            QList<qint64> rawBack(salesReps + 1, 0);
            auto [p, r] = measurePair(
                salesReps, [&](int i) { programPaid[i + 1] = ProgramSide::payRows(programSales + i + 1, codeText, payDay, PaidRows); },
                [&](int i) { rawPaid[i + 1] = raw.payRows(rawSales + i + 1, code, PaidRows, paying); });
            table.add({QStringLiteral("10. Payment over 3 rows: account read, then paid (%1 installment rows)")
                           .arg(QLocale::c().toString(sizes.installments)),
                       p, r, QStringLiteral("1 SELECT, 2 MAX, 5 INSERTs, 3 UPDATEs, 1 transaction, kept statements"),
                       QStringLiteral("≤ 1.5x raw"), p.worst <= 1.5 * r});
            // Whether both sides' invoices hold the same rows, receipts, allocations and audit rows.
            auto sameLedgers = [&](QString *first) {
                for (int k = 0; k <= salesReps; ++k) {
                    const QString a = raw.ledgerDigest(programSales + k), b = raw.ledgerDigest(rawSales + k);
                    if (a != b) {
                        *first = QStringLiteral("invoice %1: program \"%2\", raw \"%3\"").arg(k).arg(a.left(600), b.left(600));
                        return false;
                    }
                }
                return true;
            };
            QString paidDifference, backDifference;
            const bool paidSame = sameLedgers(&paidDifference);
            bool everyPaymentPaid = true;
            for (int k = 0; k <= salesReps; ++k)
                everyPaymentPaid = everyPaymentPaid && programPaid.at(k).rows == QList<int>{1, 2, 3} &&
                                   rawPaid.at(k).rows == QList<int>{1, 2, 3} && programPaid.at(k).amount == rawPaid.at(k).amount;

            auto [pb, rb] = measurePair(
                salesReps, [&](int i) { programBack[i + 1] = ProgramSide::reversePayment(programPaid.at(i + 1).receiptNo, payDay); },
                [&](int i) { rawBack[i + 1] = raw.reversePayment(rawPaid.at(i + 1), reversing); });
            table.add({QStringLiteral("10. Reversal of that payment (the latest receipt)"), pb, rb,
                       QStringLiteral("1 MAX, 2 INSERT…SELECT, 1 + 3 UPDATEs, 1 MAX + 1 INSERT, 1 transaction, kept statements"),
                       QStringLiteral("≤ 1.5x raw"), pb.worst <= 1.5 * rb});
            const bool backSame = sameLedgers(&backDifference);
            bool everyReversal = true;
            for (int k = 0; k <= salesReps; ++k)
                everyReversal = everyReversal && programBack.at(k).receiptNo > 0 && rawBack.at(k) > 0 &&
                                programBack.at(k).rows == QList<int>{1, 2, 3};

            if (setupFailures > 0 || !everyPaymentPaid || !paidSame)
                table.note(QStringLiteral("Check: the payments over 3 rows differ (%1 prepayments not paid first; every payment paid "
                                          "rows 1 to 3 for the same amount on both sides: %2; %3; program refusal: %4).")
                               .arg(setupFailures)
                               .arg(everyPaymentPaid ? QStringLiteral("yes") : QStringLiteral("no"))
                               .arg(paidSame ? QStringLiteral("same stored rows") : paidDifference)
                               .arg(programPaid.last().refusal));
            else
                table.note(QStringLiteral("Payment over 3 rows: on %1 new schedules per side (one per turn, row 0 paid at the sale "
                                          "first), each payment of %2 rials on %3 paid rows 1 to 3 whole (no delay fee: none was "
                                          "due yet); both sides' installment rows, receipts, allocations and audit rows are the "
                                          "same. Raw SQLite reads the open rows by the invoice index, the next receipt number and "
                                          "audit id by MAX, inserts the receipt, 3 allocations and the audit row and updates the 3 "
                                          "rows, with statements prepared once; the program's extra is the dialog's account read "
                                          "first (rows, delay fees by the formula, customer, stamp) and read again inside the "
                                          "transaction to check the stamp.")
                               .arg(salesReps + 1)
                               .arg(QLocale::c().toString(programPaid.last().amount))
                               .arg(payDayText));
            if (!everyReversal || !backSame)
                table.note(QStringLiteral("Check: the reversals differ (every reversal stored on both sides: %1; %2; program refusal: %3).")
                               .arg(everyReversal ? QStringLiteral("yes") : QStringLiteral("no"))
                               .arg(backSame ? QStringLiteral("same stored rows") : backDifference)
                               .arg(programBack.last().refusal));
            else
                table.note(QStringLiteral("Reversal: each of those payments reversed as the latest receipt of its invoice; on both "
                                          "sides rows 1 to 3 are unpaid again as the schedule wrote them, the reversal record and "
                                          "its 3 negated allocations stored, the original marked, one audit row each. Raw SQLite "
                                          "copies the record and allocations negated by INSERT…SELECT and sets the 3 rows back to "
                                          "the values it knows they had (no other payment stood on them); the program reads the "
                                          "record with its lines and the invoice's balance after it, checks it is the latest, and "
                                          "recomputes each row from the allocations still standing."));
        }

        // 9. Invoices list at the big file.
        if (wants(9)) {
            say(QStringLiteral("invoices list ..."));
            measureInvoiceList(workFile, sizes.invoices);
        }

        // 11. The warehouse's stock-on-hand list at the big file.
        if (wants(11)) {
            say(QStringLiteral("stock on hand ..."));
            RawSide stockRaw(workFile);
            QStringList programRows, rawRows;
            ProgramSide::ListBench *bench = ProgramSide::prepareList();
            auto [p, r] = measurePair(
                reps, [&](int) { programRows = ProgramSide::stockOnHandFirstScreen(bench, ScreenRows); },
                [&](int) { rawRows = stockRaw.stockOnHandFirstScreen(ScreenRows); });
            ProgramSide::finishList(bench);
            table.add({QStringLiteral("11. Stock on hand by article, first %1 rows, %2 stock rows")
                           .arg(ScreenRows)
                           .arg(QLocale::c().toString(sizes.stockRows)),
                       p, r, QStringLiteral("grouped query, LIMIT %1").arg(ScreenRows), QStringLiteral("≤ 2x raw"), p.worst <= 2 * r});
            if (programRows != rawRows || programRows.size() != ScreenRows)
                table.note(QStringLiteral("Check: the stock-on-hand list shows other rows than raw SQLite's grouped query (%1 against %2 rows).")
                               .arg(programRows.size())
                               .arg(rawRows.size()));
            else
                table.note(QStringLiteral("Stock on hand: both sides show the same %1 articles with the same sums.").arg(ScreenRows));

            // The record picker's list of the same stock, by article and serial.
            say(QStringLiteral("picker's stock on hand ..."));
            bench = ProgramSide::prepareList();
            auto [pp, pr] = measurePair(
                reps, [&](int) { programRows = ProgramSide::pickerStockFirstScreen(bench, ScreenRows); },
                [&](int) { rawRows = stockRaw.pickerStockFirstScreen(ScreenRows); });
            ProgramSide::finishList(bench);
            table.add({QStringLiteral("11. The picker's stock on hand, first %1 rows, %2 stock rows")
                           .arg(ScreenRows)
                           .arg(QLocale::c().toString(sizes.stockRows)),
                       pp, pr, QStringLiteral("grouped query, LIMIT %1").arg(ScreenRows), QStringLiteral("≤ 2x raw"), pp.worst <= 2 * pr});
            if (programRows != rawRows || programRows.size() != ScreenRows)
                table.note(QStringLiteral("Check: the picker's stock on hand shows other rows than raw SQLite's grouped query (%1 against %2 rows).")
                               .arg(programRows.size())
                               .arg(rawRows.size()));
            else
                table.note(QStringLiteral("Picker's stock on hand: both sides show the same %1 serials with the same comments and sums.")
                               .arg(ScreenRows));
        }

        // 12. Arrears list at the big file.
        if (wants(12)) {
            say(QStringLiteral("arrears list ..."));
            const QString today = JalaliDate::today();
            QStringList programRows, rawRows;
            ProgramSide::ListBench *bench = ProgramSide::prepareList();
            auto [p, r] = measurePair(
                reps, [&](int) { programRows = ProgramSide::arrearsFirstScreen(bench, today, ScreenRows); },
                [&](int) { rawRows = raw.arrearsFirstScreen(today, ScreenRows); });
            ProgramSide::finishList(bench);
            table.add({QStringLiteral("12. Arrears list, first %1 rows with days late and fees owed, %2 installment rows")
                           .arg(ScreenRows)
                           .arg(QLocale::c().toString(sizes.installments)),
                       p, r, QStringLiteral("LIMIT %1, fees in C++").arg(ScreenRows), QStringLiteral("≤ 2x raw"), p.worst <= 2 * r});
            qint64 programTotal = 0, rawTotal = 0;
            auto [pt, rt] = measurePair(reps, [&](int) { programTotal = ProgramSide::arrearsTotal(today); },
                                        [&](int) { rawTotal = raw.arrearsTotal(today); });
            table.add({QStringLiteral("12. Arrears list: its total, one aggregate statement"), pt, rt, QStringLiteral("SUM"),
                       QStringLiteral("≤ 1.5x raw"), pt.worst <= 1.5 * rt});
            if (programRows != rawRows || programRows.size() != ScreenRows || programTotal != rawTotal)
                table.note(QStringLiteral("Check: the arrears list's first screenful or total (%1, raw %2) differs from raw SQLite's.")
                               .arg(programTotal)
                               .arg(rawTotal));
            else {
                int withFee = 0;
                qint64 fees = 0;
                for (const QString &row : std::as_const(programRows)) {
                    const qint64 fee = row.section(QLatin1Char('|'), 3, 3).toLongLong();
                    withFee += fee > 0 ? 1 : 0;
                    fees += fee;
                }
                table.note(QStringLiteral("Arrears list: both sides show the same %1 rows due up to %2 in the same order, with the "
                                          "same days late and delay fees owed (%3 rows with a fee, %4 rials in all, by the settings' "
                                          "formula %5); total %6 rials. Raw SQLite reads the formula, grace days and cap (Settings, "
                                          "Options), the 40 rows with their paid sums, delay fee and days, and works out days late "
                                          "and fees in C++ with the program's CollectionRules arithmetic.")
                               .arg(ScreenRows)
                               .arg(today)
                               .arg(withFee)
                               .arg(QLocale::c().toString(fees))
                               .arg(SeededDatabase::DelayFormula, QLocale::c().toString(programTotal)));
            }
        }

        // 14. Each list screen: the longest stall of the window's thread from its opening until it is
        // complete, and after a save announced elsewhere. Worst of the runs against the aim.
        if (wants(14)) {
            say(QStringLiteral("screens' stalls ..."));
            // The picker opens at the family name of figure 3: its row is counted on a worker.
            const QString pickerFamily = gen.person(quint64(sizes.customers / 2), 0).at(3).toString();
            const QList<std::pair<ProgramSide::Screen, QString>> screens = {
                {ProgramSide::Screen::Customers, QStringLiteral("customers tab")},
                {ProgramSide::Screen::Invoices, QStringLiteral("invoices screen")},
                {ProgramSide::Screen::Arrears, QStringLiteral("reports screen's arrears list with its total")},
                {ProgramSide::Screen::Picker, QStringLiteral("record picker of customers opened at a family name")}};
            for (const auto &[screen, what] : screens) {
                QList<double> opening, afterSave;
                QString error;
                for (int i = 0; i < reps; ++i) {
                    const ProgramSide::ScreenStall s = ProgramSide::screenStall(screen, pickerFamily);
                    opening << s.openMs;
                    if (s.afterSaveMs >= 0)
                        afterSave << s.afterSaveMs;
                    if (!s.error.isEmpty())
                        error = s.error;
                }
                const double worst = *std::max_element(opening.cbegin(), opening.cend());
                table.add({QStringLiteral("14. %1 opened until complete (rows, count, totals): longest stall of the window's thread, worst %2")
                               .arg(what, BenchTable::ms(worst)),
                           Timing::of(opening), std::nullopt, QString(), QStringLiteral("≤ 50 ms (worst run)"), worst <= 50});
                if (!afterSave.isEmpty()) {
                    const double worstSave = *std::max_element(afterSave.cbegin(), afterSave.cend());
                    table.add({QStringLiteral("14. %1 after a save elsewhere until complete again: longest stall, worst %2")
                                   .arg(what, BenchTable::ms(worstSave)),
                               Timing::of(afterSave), std::nullopt, QString(), QStringLiteral("≤ 50 ms (worst run)"), worstSave <= 50});
                }
                if (!error.isEmpty())
                    table.note(QStringLiteral("Check: the %1 did not complete (%2).").arg(what, error));
            }
        }

        // 13. The arrears list printed to PDF, about a thousand and about ten thousand rows.
        if (wants(13)) {
            say(QStringLiteral("arrears list to PDF ..."));
            // The installment months whose unpaid rows come nearest the two sizes: the list the
            // screen prints for "معوقات ماه جاری" on a day of that month. Earliest month on a tie.
            const QList<std::pair<QString, qint64>> months = raw.unpaidRowsPerMonth();
            auto nearest = [&months](qint64 wanted) {
                std::pair<QString, qint64> best{QString(), -1};
                for (const auto &m : months)
                    if (best.second < 0 || qAbs(m.second - wanted) < qAbs(best.second - wanted))
                        best = m;
                return best.first;
            };
            QTemporaryDir pdfFolder;
            const int pdfReps = reps;
            double thousandProgram = 0;
            for (const qint64 wanted : {qint64(1000), qint64(10000)}) {
                const QString month = nearest(wanted);
                if (month.isEmpty()) {
                    table.note(QStringLiteral("Check: no month has unpaid installments, the arrears list was not printed."));
                    break;
                }
                const ArrearsFilter filter = ArrearsFilter::forPeriod(ArrearsFilter::CurrentMonth, month + QStringLiteral("/15"));
                const QString caption = ArrearsFilter::periodCaptions().at(ArrearsFilter::CurrentMonth);
                const QString pdf = pdfFolder.filePath(QStringLiteral("arrears-%1.pdf").arg(wanted));
                ProgramSide::PrintedList printed;
                int rawRows = 0;
                qint64 rawTotal = 0;
                auto [p, r] = measurePair(
                    pdfReps, [&](int) { printed = ProgramSide::arrearsListToPdf(filter, caption, pdf); },
                    [&](int) { rawRows = raw.arrearsMonthRows(filter.year, filter.month, &rawTotal); });
                const bool isThousand = wanted == 1000;
                const QString size = isThousand ? QStringLiteral("~1,000") : QStringLiteral("~10,000");
                table.add({QStringLiteral("13. Arrears list to PDF, %1 rows").arg(size), p, r,
                           QStringLiteral("rows read, joined, by INSM_ID"),
                           isThousand ? QStringLiteral("≤ 10x raw") : QStringLiteral("≤ 10x raw, and ≤ 11x the 1,000-row figure"),
                           printed.written && p.worst <= 10 * r && (isThousand || p.worst <= 11 * thousandProgram)});
                bool firstSheet = false;
                int previewRows = 0;
                auto [f, fr] = measurePair(
                    pdfReps, [&](int) { firstSheet = ProgramSide::arrearsListFirstSheet(filter, caption, &previewRows); },
                    [&](int) { rawRows = raw.arrearsMonthRows(filter.year, filter.month, &rawTotal); });
                table.add({QStringLiteral("13. Arrears list, preview's first sheet painted, %1 rows").arg(size), f, fr,
                           QStringLiteral("rows read, joined, by INSM_ID"), QStringLiteral("≤ 1000 ms"),
                           firstSheet && previewRows == rawRows && f.worst <= 1000});
                const int pdfSheets = ProgramSide::pdfPageCount(pdf);
                table.note(QStringLiteral("Arrears list to PDF, installments of %1: the program printed %2 rows on %3 sheets "
                                          "(the PDF holds %4 pages), raw SQLite read %5 rows; %6 KB of PDF.")
                               .arg(month)
                               .arg(printed.rows)
                               .arg(printed.sheets)
                               .arg(pdfSheets)
                               .arg(rawRows)
                               .arg(QFileInfo(pdf).size() / 1024));
                if (!printed.written || printed.rows != rawRows || pdfSheets != printed.sheets)
                    table.note(QStringLiteral("Check: the arrears list of %1 %2 (%3 rows against raw %4, %5 sheets laid out, %6 in the PDF).")
                                   .arg(month, printed.written ? QStringLiteral("differs") : QStringLiteral("was not written: ") + printed.error)
                                   .arg(printed.rows)
                                   .arg(rawRows)
                                   .arg(printed.sheets)
                                   .arg(pdfSheets));
                if (isThousand) {
                    thousandProgram = p;
                } else if (thousandProgram > 0) {
                    table.note(QStringLiteral("Arrears list to PDF: ten times the rows took %1x the time (median of %2 turns each).")
                                   .arg(p / thousandProgram, 0, 'f', 2)
                                   .arg(pdfReps));
                }
            }
        }

        // 16. Today's desk: its figures as the home screen reads them, and the panel shown until complete.
        if (wants(16)) {
            say(QStringLiteral("today's desk ..."));
            FollowUpFigures::Raw followRaw(workFile);
            const QDate day = QDate::currentDate();
            QString programFigures, rawFigures;
            auto [p, r] = measurePair(
                reps, [&](int) { programFigures = FollowUpFigures::programDesk(day); },
                [&](int) { rawFigures = followRaw.desk(day); });
            table.add({QStringLiteral("16. Today's desk: its figures (due, late by bucket, paid, to call), %1 installment rows")
                           .arg(QLocale::c().toString(sizes.installments)),
                       p, r, QStringLiteral("3 aggregates"), QStringLiteral("≤ 2x raw"), p.worst <= 2 * r});
            QList<double> stalls, totals;
            bool allLoaded = true;
            for (int i = 0; i < reps; ++i) {
                const FollowUpFigures::Shown shown = FollowUpFigures::programDeskPanel();
                stalls << shown.longestStallMs;
                totals << shown.totalMs;
                allLoaded = allLoaded && shown.loaded;
            }
            const double worstStall = *std::max_element(stalls.cbegin(), stalls.cend());
            table.add({QStringLiteral("16. Today's desk: the home screen's panel shown until complete; longest stall of the "
                                      "window's thread (worst of %1 runs: %2 ms)")
                           .arg(reps)
                           .arg(worstStall, 0, 'f', 1),
                       Timing::of(totals), std::nullopt, QString(), QStringLiteral("stall ≤ 50 ms"), allLoaded && worstStall <= 50});
            if (programFigures != rawFigures)
                table.note(QStringLiteral("Check: today's desk (%1) differs from raw SQLite's (%2).").arg(programFigures, rawFigures));
            else
                table.note(QStringLiteral("Today's desk: both sides find the same figures on %1 (rows/amount due today, this week, "
                                          "late; late by 1-30, 31-60, 61-90, 90+ days; paid today; customers to call): %2.")
                               .arg(JalaliDate::toText(day), programFigures));
        }

        // 17. The arrears ageing report: every customer's debt by how late it is, and the totals.
        if (wants(17)) {
            say(QStringLiteral("ageing report ..."));
            FollowUpFigures::Raw followRaw(workFile);
            const QDate day = QDate::currentDate();
            QStringList programRows, rawRows;
            auto [p, r] = measurePair(
                reps, [&](int) { programRows = FollowUpFigures::programAgeing(day, ScreenRows); },
                [&](int) { rawRows = followRaw.ageing(day, ScreenRows); });
            table.add({QStringLiteral("17. Arrears ageing: every customer's buckets and the totals (first screen and totals), "
                                      "%1 installment rows")
                           .arg(QLocale::c().toString(sizes.installments)),
                       p, r, QStringLiteral("GROUP BY customer"), QStringLiteral("≤ 2x raw"), p.worst <= 2 * r});
            if (programRows != rawRows)
                table.note(QStringLiteral("Check: the ageing report's first screen or totals differ from raw SQLite's."));
            else
                table.note(QStringLiteral("Ageing: both sides find the same first %1 customers' buckets and the same totals (%2).")
                               .arg(ScreenRows)
                               .arg(rawRows.last()));
        }

        // 3. Record picker at a name.
        if (wants(3)) {
            say(QStringLiteral("record picker ..."));
            const QString family = gen.person(quint64(sizes.customers / 2), 0).at(3).toString();
            ProgramSide::PickerScreen picked;
            QString rawCode, windowCode;
            const QStringList columns = ProgramSide::visibleListColumns();
            auto [p, r] = measurePair(
                reps, [&](int) { picked = ProgramSide::customerPickerAt(family, ScreenRows); },
                [&](int) { rawCode = raw.screenAt(columns, family, ScreenRows); });
            table.add({QStringLiteral("3. Record picker opened at a family name (%1 customers)").arg(sizeText), p, r,
                       QStringLiteral("find + screenful"), QStringLiteral("≤ 2x raw"), p.worst <= 2 * r});
            auto [w, r2] = measurePair(
                reps, [&](int) { windowCode = ProgramSide::openCustomerPicker(family); },
                [&](int) { rawCode = raw.screenAt(columns, family, ScreenRows); });
            table.add({QStringLiteral("3. Record picker: the window made, filled and drawn once"), w, r2,
                       QStringLiteral("find + screenful"), QStringLiteral("—"), std::nullopt});
            if (picked.code.toLongLong() != rawCode.toLongLong() || windowCode.toLongLong() != rawCode.toLongLong()
                || picked.rows.size() != ScreenRows)
                table.note(QStringLiteral("Check: the picker's current customer %1 (window: %2, %3 rows read) differs from raw SQLite's %4.")
                               .arg(picked.code, windowCode)
                               .arg(picked.rows.size())
                               .arg(rawCode));
            else
                table.note(QStringLiteral("Picker: both sides land on customer %1 (the last of family \"%2\").").arg(rawCode, family));
        }

        // 4. Find bar, on the full file and on the file of the long customer list.
        for (const auto &[folder, count] : {std::pair{work, sizes.customers}, std::pair{large, listLarge}}) {
            if (!wants(4))
                break;
            say(QStringLiteral("find bar ..."));
            ProgramSide::closeDatabase();
            checkOpen(ProgramSide::openDatabase(folder));
            RawSide searchRaw(databaseFileOf(folder));
            const QString countText = QLocale::c().toString(count);
            ProgramSide::SearchBench *bench = ProgramSide::prepareSearch();
            const QStringList columns = ProgramSide::visibleListColumns();
            int programCount = 0, rawCount = 0;
            auto [one, r] = measurePair(
                reps, [&](int) { programCount = ProgramSide::searchOnce(bench, SearchWord); },
                [&](int) { rawCount = searchRaw.fullText(columns, SearchWord); });
            QList<double> wait, result;
            ProgramSide::SearchTiming last = ProgramSide::typeSearch(bench, SearchWord, MsBetweenKeys); // warm
            for (int i = 0; i < reps; ++i) {
                last = ProgramSide::typeSearch(bench, SearchWord, MsBetweenKeys);
                wait << last.longestKeyWaitMs;
                result << last.typedResultMs;
            }
            ProgramSide::finishSearch(bench);
            const int pause = GridFindBar::TypingPauseMs;
            const QString rawText = QStringLiteral("the same full-text query, kept compiled");
            table.add({QStringLiteral("4. Find bar: one search for \"%1\" as its worker runs it (%2 customers)").arg(SearchWord, countText),
                       one, r, rawText, QStringLiteral("≤ 2x raw"), one.worst <= 2 * r});
            table.add({QStringLiteral("4. Find bar: typing it key by key, longest wait of the window's thread (%1 customers)").arg(countText),
                       Timing::of(wait), r, rawText, QStringLiteral("≤ 16 ms (one frame), whatever raw takes"),
                       Timing::of(wait).worst <= 16});
            table.add({QStringLiteral("4. Find bar: typing, answer shown after the last key (%1 ms pause included, %2 customers)")
                           .arg(pause)
                           .arg(countText),
                       Timing::of(result), r, rawText, QStringLiteral("≤ %1 ms + 50 ms").arg(pause),
                       Timing::of(result).worst <= pause + 50});
            const QString total = last.status.section(QLatin1Char(' '), -1);
            table.note(QStringLiteral("Find bar at %1 customers: %2 ms between keys; the bar said \"%3\", its worker's search found %4, "
                                      "raw SQLite %5; typing the word started %6 search(es) and ran %7 statement(s) on the window's "
                                      "connection.")
                           .arg(countText)
                           .arg(MsBetweenKeys)
                           .arg(last.status)
                           .arg(programCount)
                           .arg(rawCount)
                           .arg(last.searchesStarted)
                           .arg(last.statementsRun));
            if (programCount != rawCount || total.toInt() != rawCount)
                table.note(QStringLiteral("Check: the find bar's count differs from raw SQLite's."));
            ProgramSide::closeDatabase();
            checkOpen(ProgramSide::openDatabase(work));
        }

        // 6. Backup.
        if (wants(6)) {
            say(QStringLiteral("backup ..."));
            const QString folder = QDir(work).filePath(QStringLiteral("backup"));
            QDir().mkpath(folder);
            const QString plainCopy = QDir(folder).filePath(QStringLiteral("plain-copy.db"));
            auto settle = [] { QSqlQuery(TDM::instance().db()).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")); };
            const QString backupFile = DatabaseBackup::BackupFile(folder);
            QList<double> stalls, checkStalls;
            QString failure;
            const int backupReps = reps;
            auto [p, r] = measurePair(
                backupReps,
                [&](int i) {
                    settle();
                    const ProgramSide::TaskTiming t = ProgramSide::backup(folder);
                    if (!t.ok)
                        failure = QStringLiteral("backup: ") + t.error;
                    if (i >= 0)
                        stalls << t.longestStallMs;
                },
                [&](int) {
                    settle();
                    RawSide::copyWithSync(workFile, plainCopy);
                });
            const qint64 megabytes = QFileInfo(workFile).size() / (1024 * 1024);
            table.add({QStringLiteral("6. Backup as the settings screen runs it (%1-customer file, %2 MB)").arg(sizeText).arg(megabytes),
                       p, r, QStringLiteral("file copy + fsync"), QStringLiteral("≤ 2x raw"), failure.isEmpty() && p.worst <= 2 * r});
            table.add({QStringLiteral("6. Backup: longest stall of the window's thread"), Timing::of(stalls), std::nullopt, QString(),
                       QStringLiteral("≤ 100 ms"), Timing::of(stalls).worst <= 100});
            QFile::remove(plainCopy);

            if (wants(7)) {
                auto [c, read] = measurePair(
                    backupReps,
                    [&](int i) {
                        const ProgramSide::TaskTiming t = ProgramSide::restoreCheck(backupFile);
                        if (!t.ok)
                            failure = QStringLiteral("restore check: ") + t.error;
                        if (i >= 0)
                            checkStalls << t.longestStallMs;
                    },
                    [&](int) { RawSide::readOnce(backupFile); });
                table.add({QStringLiteral("7. Restore: the backup copied and checked (digest, integrity, schema), %1 MB").arg(megabytes), c,
                           read, QStringLiteral("reading the file once"), QStringLiteral("— (runs on a worker, with progress)"), std::nullopt});
                table.add({QStringLiteral("7. Restore check: longest stall of the window's thread"), Timing::of(checkStalls),
                           std::nullopt, QString(), QStringLiteral("≤ 100 ms"), Timing::of(checkStalls).worst <= 100});
            }
            if (!failure.isEmpty())
                table.note(QStringLiteral("Check: %1.").arg(failure));
            else
                table.note(QStringLiteral("Backup and restore: every backup succeeded, and the restore's checks found each one sound."));
        }
        ProgramSide::closeDatabase();

        // 2. Customer list, first screenful, at two sizes.
        if (wants(2))
            say(QStringLiteral("customer list ..."));
        double smallProgram = 0;
        for (const auto &[folder, count] : {std::pair{small, listSmall}, std::pair{large, listLarge}}) {
            if (!wants(2))
                break;
            checkOpen(ProgramSide::openDatabase(folder));
            RawSide listRaw(databaseFileOf(folder));
            const QStringList columns = ProgramSide::visibleListColumns();
            QStringList programRows, rawRows;
            ProgramSide::ListBench *bench = ProgramSide::prepareList();
            auto [p, r] = measurePair(
                reps, [&](int) { programRows = ProgramSide::customerListFirstScreen(bench, ScreenRows); },
                [&](int) { rawRows = listRaw.firstScreen(columns, ScreenRows); });
            const bool isSmall = count == listSmall;
            if (!isSmall) {
                // A list counts once: each run counts a list opened anew.
                qint64 counted = 0;
                QList<double> countMs;
                for (int i = 0; i < reps; ++i) {
                    ProgramSide::ListBench *fresh = ProgramSide::prepareList();
                    ProgramSide::customerListFirstScreen(fresh, ScreenRows);
                    countMs << timeMs([&] { counted = ProgramSide::customerListCount(fresh); });
                    ProgramSide::finishList(fresh);
                }
                table.add({QStringLiteral("2. Customer list: its rows counted for the scroll bar (on its worker), %1 customers")
                               .arg(QLocale::c().toString(count)),
                           Timing::of(countMs), std::nullopt, QString(), QStringLiteral("— (off the window's thread: figure 14)"),
                           std::nullopt});
                if (counted != count)
                    table.note(QStringLiteral("Check: the list counted %1 customers of %2.").arg(counted).arg(count));
            }
            ProgramSide::finishList(bench);
            ProgramSide::closeDatabase();
            if (isSmall)
                smallProgram = p;
            table.add({QStringLiteral("2. Customer list, first %1 rows, %2 customers").arg(ScreenRows).arg(QLocale::c().toString(count)), p, r,
                       QStringLiteral("LIMIT %1").arg(ScreenRows),
                       isSmall ? QStringLiteral("≤ 2x raw") : QStringLiteral("≤ 2x raw, and ≤ 2x the %1-row figure").arg(QLocale::c().toString(listSmall)),
                       p.worst <= 2 * r && (isSmall || p.worst <= 2 * smallProgram)});
            if (!isSmall) {
                // The model reads a whole block of every listed field (the hidden ones are kept for lookups).
                // The stored fields; the raw side adds the two balances itself.
                const QStringList allFields = CustomerListStore::fields().mid(0, CustomerListStore::StoredFieldCount);
                QList<double> block;
                for (int i = 0; i < reps; ++i)
                    block << timeMs([&] { listRaw.firstScreen(allFields, KeyedTableModel::BlockSize); });
                table.note(QStringLiteral("Customer list: raw SQLite reads the block the list reads first (%1 rows, all %2 fields) in %3.")
                               .arg(KeyedTableModel::BlockSize)
                               .arg(allFields.size())
                               .arg(BenchTable::ms(median(block))));
            }
            if (!sameLeadingKeys(programRows, rawRows) || programRows.size() != ScreenRows)
                table.note(QStringLiteral("Check: at %1 customers the list's first screenful differs from raw SQLite's.").arg(count));
            else
                table.note(QStringLiteral("Customer list: at %1 customers both sides show the same %2 customers in the same order.")
                               .arg(QLocale::c().toString(count))
                               .arg(ScreenRows));
        }

        // 15. A start on a file of the oldest schema: the upgrade in its window, then the login's open.
        if (wants(15)) {
            say(QStringLiteral("start on the oldest schema ..."));
            const QString oldest = QDir(root).filePath(QStringLiteral("oldest"));
            QList<double> firstWindow, ready, stalls;
            bool ok = true;
            for (int i = 0; i < reps && ok; ++i) {
                if (oldestSchemaCopy(full, oldest).isEmpty()) {
                    ok = false;
                    break;
                }
                const ProgramSide::UpgradeStart u = ProgramSide::startOnOldFile(oldest);
                ok = u.ok && u.firstWindowMs >= 0;
                if (!u.error.isEmpty())
                    table.note(QStringLiteral("Check: the start on the oldest schema said \"%1\".").arg(u.error));
                firstWindow << u.firstWindowMs;
                ready << u.readyMs;
                stalls << u.longestStallMs;
            }
            QDir(oldest).removeRecursively();
            if (!firstWindow.isEmpty()) {
                const double worstWindow = *std::max_element(firstWindow.cbegin(), firstWindow.cend());
                const double worstStall = *std::max_element(stalls.cbegin(), stalls.cend());
                table.add({QStringLiteral("15. Start on the oldest schema (%1 customers): the upgrade's window shown, worst %2")
                               .arg(sizeText, BenchTable::ms(worstWindow)),
                           Timing::of(firstWindow), std::nullopt, QString(), QStringLiteral("≤ 500 ms (worst run)"), worstWindow <= 500});
                table.add({QStringLiteral("15. Start on the oldest schema: upgraded on its worker, the login's open done"), Timing::of(ready),
                           std::nullopt, QString(), QStringLiteral("— (progress shown meanwhile)"), std::nullopt});
                table.add({QStringLiteral("15. Start on the oldest schema: longest stall of the window's thread, worst %1")
                               .arg(BenchTable::ms(worstStall)),
                           Timing::of(stalls), std::nullopt, QString(), QStringLiteral("≤ 50 ms (worst run)"), worstStall <= 50});
            }
            if (!ok)
                table.note(QStringLiteral("Check: a start on the oldest schema did not end with the file upgraded and open."));
        }

        // 18. The lists again with the data on a PostgreSQL server, beside raw libpq.
        if (wants(18)) {
            say(QStringLiteral("server figures ..."));
            ProgramSide::closeDatabase();
            ServerFigures::measure(table, workFile, reps, ScreenRows, measurePair);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }

    const QString heading = QStringLiteral("Benchmark (scale %1: %2 customers, %3 invoices, %4 installment rows; median and spread of %5 runs, aims judged on the worst)")
                                .arg(scale)
                                .arg(sizes.customers)
                                .arg(sizes.invoices)
                                .arg(sizes.installments)
                                .arg(reps);
    std::printf("%s\n\n%s", qPrintable(heading), qPrintable(table.text()));
    QFile md(mdFile);
    if (md.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        md.write(table.markdown(QStringLiteral("### ") + heading).toUtf8());
        std::printf("\nMarkdown: %s\n", qPrintable(QFileInfo(mdFile).absoluteFilePath()));
    }
    return 0;
}
