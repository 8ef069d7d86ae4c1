// The benchmark program: measures the program's figures on seeded databases of realistic size,
// each beside the least work raw SQLite needs for the same result, in the same run.
// Usage: vx_bench [--scale F] [--customers N] [--reps N] [--data DIR] [--markdown FILE] [--only 6,8]
// The figures' groups live in files of their own; here are the options, the data files and the
// order the figures run in.
#include "BenchRun.h"
#include "BenchTable.h"
#include "FollowUpFigures.h"
#include "ListFigures.h"
#include "PrintFigures.h"
#include "ProgramSide.h"
#include "RawSide.h"
#include "SaveFigures.h"
#include "SeededDatabase.h"
#include "ServerFigures.h"
#include "StartFigures.h"
#include "common/ui/AppLook.h"
#include "reports/ReportTemplate.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

using BenchRun::checkOpen;
using BenchRun::databaseFileOf;
using BenchRun::say;
using BenchRun::ScreenRows;
using BenchRun::workingCopy;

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

        // 9. Invoices list, first screenful, on a file of a thirtieth of the invoices (the big one follows below).
        const BenchSizes invoiceSmallSizes = BenchSizes::scaled(double(sizes.invoices) / 30.0 / double(BenchSizes().invoices));
        const QString invoiceSmall = wants(9) ? gen.fullFolder(invoiceSmallSizes) : QString();
        double invoiceSmallProgram = 0;
        if (wants(9)) {
            say(QStringLiteral("invoices list (small file) ..."));
            checkOpen(ProgramSide::openDatabase(invoiceSmall));
            invoiceSmallProgram =
                ListFigures::invoiceList(table, databaseFileOf(invoiceSmall), invoiceSmallSizes.invoices, 0, reps);
            ProgramSide::closeDatabase();
        }

        // 5. Start-up.
        if (wants(5))
            StartFigures::startUp(table, sizes, work, empty, reps);

        checkOpen(ProgramSide::openDatabase(work));
        RawSide raw(workFile);

        // 1. Customer save.
        if (wants(1))
            SaveFigures::customerSave(table, gen, sizes, raw, reps);

        // 8. Invoice save with its schedule and reminders, as the invoice editor does it.
        ProgramSide::switchRemindersOn();
        const SaveFigures::Sales sales = SaveFigures::salesFor(sizes, reps);
        if (wants(8))
            SaveFigures::invoiceSave(table, gen, sizes, sales, raw);

        // 10. A payment over three rows as the payment dialog makes it, then its reversal, on the
        // schedules figure 8 stored: a new invoice at every turn, the same on both sides.
        if (wants(10))
            SaveFigures::paymentAndReversal(table, sizes, sales, raw);

        // 9. Invoices list at the big file.
        if (wants(9)) {
            say(QStringLiteral("invoices list ..."));
            ListFigures::invoiceList(table, workFile, sizes.invoices, invoiceSmallProgram, reps);
        }

        // 11. The warehouse's stock-on-hand list at the big file.
        if (wants(11))
            ListFigures::stockOnHand(table, sizes, workFile, reps);

        // 12. Arrears list at the big file.
        if (wants(12))
            ListFigures::arrearsList(table, sizes, raw, reps);

        // 14. Each list screen: the longest stall of the window's thread from its opening until it is
        // complete, and after a save announced elsewhere. Worst of the runs against the aim.
        if (wants(14))
            ListFigures::screenStalls(table, gen, sizes, reps);

        // 13. The arrears list printed to PDF, about a thousand and about ten thousand rows.
        if (wants(13))
            PrintFigures::arrearsToPdf(table, raw, reps);

        // 16. Today's desk: its figures as the home screen reads them, and the panel shown until complete.
        if (wants(16))
            FollowUpFigures::measureDesk(table, sizes, workFile, reps);

        // 17. The arrears ageing report: every customer's debt by how late it is, and the totals.
        if (wants(17))
            FollowUpFigures::measureAgeing(table, sizes, workFile, reps);

        // 3. Record picker at a name.
        if (wants(3))
            ListFigures::recordPicker(table, gen, sizes, raw, reps);

        // 4. Find bar, on the full file and on the file of the long customer list.
        if (wants(4))
            ListFigures::findBar(table, work, sizes.customers, large, listLarge, reps);

        // 6. Backup, and 7. the restore's check of it.
        if (wants(6))
            StartFigures::backup(table, sizes, work, workFile, wants(7), reps);
        ProgramSide::closeDatabase();

        // 2. Customer list, first screenful, at two sizes.
        if (wants(2))
            ListFigures::customerList(table, small, listSmall, large, listLarge, reps);

        // 15. A start on a file of the oldest schema: the upgrade in its window, then the login's open.
        if (wants(15))
            StartFigures::oldestSchemaStart(table, sizes, full, root, reps);

        // 18. The lists again with the data on a PostgreSQL server, beside raw libpq.
        if (wants(18)) {
            say(QStringLiteral("server figures ..."));
            ProgramSide::closeDatabase();
            ServerFigures::measure(table, gen, sizes, workFile, reps, ScreenRows);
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
