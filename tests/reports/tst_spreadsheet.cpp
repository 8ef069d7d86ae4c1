// The spreadsheet export: a real .xlsx read back from its XML (right-to-left sheet, bold frozen
// header row, amounts as numbers with grouped thousands), and the file never left half written.
#include "ReportRows.h"
#include "TestEnvironment.h"
#include "data/SqlTransaction.h"
#include "reports/ArrearsExportJob.h"
#include "reports/ArrearsSpreadsheet.h"
#include "reports/SpreadsheetWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QXmlStreamReader>
#include <QtTest>

namespace {
QByteArray unzipped(const QString &xlsx, const QString &member)
{
    // Runs unzip to print one member of the archive.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, member});
    // A timeout, a missing member or any other non-zero exit gives empty bytes, so the XML readers
    // then find no cells.
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

struct Cell {
    // An absent "t" attribute is stored as "n", matching numbers' default in the sheet XML.
    QString type;  // "n" for numbers, "inlineStr" or "s" for texts
    QString style; // the "s" attribute
    QString value; // the number, or the text
};

// Cells of the first sheet by reference ("A1"), texts resolved from shared strings when used.
QMap<QString, Cell> cellsOf(const QString &xlsx)
{
    QStringList shared;
    // Shared strings are collected in document order, so a list index equals the number an "s"
    // cell stores.
    QXmlStreamReader ss(unzipped(xlsx, QStringLiteral("xl/sharedStrings.xml")));
    while (!ss.atEnd())
        if (ss.readNext() == QXmlStreamReader::StartElement && ss.name() == QLatin1String("t"))
            shared << ss.readElementText();
    QMap<QString, Cell> cells;
    QXmlStreamReader x(unzipped(xlsx, QStringLiteral("xl/worksheets/sheet1.xml")));
    // The current cell's reference carries over to the <v> or <t> elements nested inside that
    // cell.
    QString ref;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == QLatin1String("c")) {
            ref = x.attributes().value("r").toString();
            cells[ref] = {x.attributes().value("t").toString(), x.attributes().value("s").toString(), QString()};
            if (cells[ref].type.isEmpty())
                cells[ref].type = QStringLiteral("n");
        } else if (x.name() == QLatin1String("v")) {
            const QString v = x.readElementText();
            // For shared-string cells the <v> holds an index into the shared list. For other cells
            // it is the value itself.
            cells[ref].value = cells[ref].type == QLatin1String("s") ? shared.value(v.toInt()) : v;
        } else if (x.name() == QLatin1String("t")) {
            // Inline strings keep their text in a nested <t>.
            cells[ref].value = x.readElementText();
        }
    }
    return cells;
}

QList<SpreadsheetColumn> columns()
{
    // Three columns: line, customer name and amount. Only the amount column has the flag set, and
    // it is the one expected back as numbers.
    return {{QStringLiteral("ردیف"), false, 8}, {QStringLiteral("نام مشتری"), false, 20}, {QStringLiteral("مبلغ قسط"), true, 14}};
}

QString write(const QString &path, const QList<QStringList> &rows)
{
    SpreadsheetWriter w(path, QStringLiteral("معوقات اقساط"), columns());
    // start returns an empty string on success, or the problem text to show. A problem ends the
    // write before any row is added.
    QString problem = w.start();
    if (!problem.isEmpty())
        return problem;
    for (const QStringList &r : rows)
        w.addRow(r);
    // finish returns a problem text the same way, empty when the file was written.
    return w.finish();
}

QStringList leftovers(const QString &folder)
{
    // Hidden files are included, so dot-named lock or temporary files left in the folder are
    // counted.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}
} // namespace

class TestSpreadsheet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Every read-back goes through unzip, so without it the whole suite fails at once rather
        // than test by test.
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
            QFAIL("unzip is needed to read the written file back (scripts/setup installs it)");
    }

    void cellsReadBack()
    {
        TestEnvironment env;
        const QString path = SpreadsheetWriter::exportPath();
        QVERIFY(path.endsWith(QStringLiteral("/Export/vxxlsReport.xlsx")));
        // The second row's name mixes quotes, < and & to check XML escaping. Its amount exceeds
        // the 32-bit range.
        QCOMPARE(write(path, {{"1", QStringLiteral("علی رضایی"), "1,500,000"},
                              {"2", QStringLiteral("O'Neil \"Jr\" <&>"), "4,000,000,000,001"},
                              {"3", QStringLiteral("سارا"), ""}}),
                 QString());
        // The export holds customers' data: the user's alone.
        QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                             QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        const QMap<QString, Cell> cells = cellsOf(path);
        QCOMPARE(cells.value("A1").value, QStringLiteral("ردیف"));
        QCOMPARE(cells.value("C1").value, QStringLiteral("مبلغ قسط"));
        QCOMPARE(cells.value("B2").value, QStringLiteral("علی رضایی"));
        QCOMPARE(cells.value("B3").value, QStringLiteral("O'Neil \"Jr\" <&>"));
        QCOMPARE(cells.value("C2").type, QStringLiteral("n"));
        QCOMPARE(cells.value("C2").value, QStringLiteral("1500000"));
        // "4,000,000,000,001" comes back as the number 4000000000001, with commas stripped and no
        // overflow.
        QCOMPARE(cells.value("C3").value, QStringLiteral("4000000000001"));
        QVERIFY(!cells.contains("C4")); // an empty amount stays an empty cell
        QCOMPARE(cells.value("A2").value, QStringLiteral("1"));

        const QByteArray sheet = unzipped(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        // The sheet is right-to-left, with the pane split after row 1 and frozen.
        QVERIFY(sheet.contains("rightToLeft=\"1\""));
        QVERIFY(sheet.contains("ySplit=\"1\""));
        QVERIFY(sheet.contains("state=\"frozen\""));
        // The header's style is bold; the amounts' style groups thousands.
        const QByteArray styles = unzipped(path, QStringLiteral("xl/styles.xml"));
        QXmlStreamReader x(styles);
        // A cell's "s" attribute indexes cellXfs. Each xf's fontId indexes the fonts list, and a
        // font is bold when it has a <b> child.
        QList<QPair<int, int>> xfs; // (numFmtId, fontId) of each cell style
        QList<bool> boldFonts;
        QMap<int, QString> formats;
        bool inCellXfs = false, inFonts = false;
        while (!x.atEnd()) {
            const auto token = x.readNext();
            if (token == QXmlStreamReader::EndElement) {
                if (x.name() == QLatin1String("cellXfs"))
                    inCellXfs = false;
                if (x.name() == QLatin1String("fonts"))
                    inFonts = false;
                continue;
            }
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (x.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (x.name() == QLatin1String("fonts"))
                inFonts = true;
            else if (inFonts && x.name() == QLatin1String("font"))
                boldFonts << false;
            else if (inFonts && x.name() == QLatin1String("b"))
                boldFonts.last() = true;
            else if (x.name() == QLatin1String("numFmt"))
                formats[x.attributes().value("numFmtId").toInt()] = x.attributes().value("formatCode").toString();
            else if (inCellXfs && x.name() == QLatin1String("xf"))
                xfs << qMakePair(x.attributes().value("numFmtId").toInt(), x.attributes().value("fontId").toInt());
        }
        // A missing style or font index yields a default value, so a cell with no style reads as
        // not bold.
        const auto styleOf = [&](const QString &ref) { return xfs.value(cells.value(ref).style.toInt()); };
        QVERIFY(boldFonts.value(styleOf("A1").second));
        QVERIFY(!boldFonts.value(styleOf("B2").second));
        const int amountFormat = styleOf("C2").first;
        // 3 is the built-in "#,##0"; a custom format must say the same.
        QVERIFY2(amountFormat == 3 || formats.value(amountFormat) == QLatin1String("#,##0"),
                 qPrintable(QString::number(amountFormat)));
        // Only the final file is left in the folder, with no temporary left behind.
        QCOMPARE(leftovers(env.folder() + "Export"), QStringList{"vxxlsReport.xlsx"});
    }

    // A second export replaces the first; nothing else is left in the folder.
    void replacesAnEarlierFile()
    {
        TestEnvironment env;
        const QString path = SpreadsheetWriter::exportPath();
        QCOMPARE(write(path, {{"1", "a", "10"}, {"2", "b", "20"}}), QString());
        // The second write has one row, so B2 is the new name and row 3 of the first write must be
        // gone.
        QCOMPARE(write(path, {{"1", QStringLiteral("تازه"), "30"}}), QString());
        const QMap<QString, Cell> cells = cellsOf(path);
        QCOMPARE(cells.value("B2").value, QStringLiteral("تازه"));
        QVERIFY(!cells.contains("A3"));
        QCOMPARE(leftovers(env.folder() + "Export"), QStringList{"vxxlsReport.xlsx"});
    }

    // The file open in another program (its lock file beside it): a clear message, the open file untouched.
    void fileOpenElsewhereIsLeftAlone()
    {
        TestEnvironment env;
        const QString path = SpreadsheetWriter::exportPath();
        QCOMPARE(write(path, {{"1", QStringLiteral("قبلی"), "10"}}), QString());
        // A lock file named ".~lock.<name>#" beside the export marks the file as open in another
        // program.
        QFile lock(env.folder() + "Export/.~lock.vxxlsReport.xlsx#");
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.close();
        // The write is refused with fileInUseMessage, and the earlier content stays.
        QCOMPARE(write(path, {{"1", QStringLiteral("تازه"), "30"}}), SpreadsheetWriter::fileInUseMessage(path));
        QCOMPARE(cellsOf(path).value("B2").value, QStringLiteral("قبلی"));
        QCOMPARE(leftovers(env.folder() + "Export"),
                 (QStringList{".~lock.vxxlsReport.xlsx#", "vxxlsReport.xlsx"}));
    }

    // A folder that cannot be made or written: a Persian message and no file at all.
    void folderThatCannotBeWritten()
    {
        TestEnvironment env;
        // A plain file where a folder is needed, so the export folder below it cannot be made.
        QFile blocker(env.folder() + "NotAFolder");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString path = env.folder() + "NotAFolder/Export/vxxlsReport.xlsx";
        const QString problem = write(path, {{"1", "a", "10"}});
        QVERIFY(problem.contains(QStringLiteral("نمی توان نوشت")));
        QVERIFY(!QFile::exists(path));

        // A folder without write permission (only meaningful when not running as the superuser).
        QDir().mkpath(env.folder() + "Locked");
        QFile::setPermissions(env.folder() + "Locked", QFile::ReadOwner | QFile::ExeOwner);
        const QString locked = env.folder() + "Locked/vxxlsReport.xlsx";
        QFile probe(env.folder() + "Locked/probe");
        // The probe tells whether the permission bits are enforced. If the probe can be written,
        // the locked case is skipped.
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
        } else {
            QVERIFY(write(locked, {{"1", "a", "10"}}).contains(QStringLiteral("نمی توان نوشت")));
            QVERIFY(leftovers(env.folder() + "Locked").isEmpty());
        }
        // Write permission is restored so the test environment can remove the folder afterwards.
        QFile::setPermissions(env.folder() + "Locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The arrears export goes through the list a block at a time: every row once with its line
    // number, progress up to the row count, and a cancel between blocks leaves no file.
    void arrearsWrittenInBlocksOrCancelled()
    {
        TestEnvironment env;
        using namespace ReportRows;
        customer(env.db(), 1111111111, QStringLiteral("علی"), QStringLiteral("رضایی"));
        invoice(env.db(), 4, 1111111111, true);
        {
            SqlTransaction t(env.db());
            // 2,500 unpaid rows inside one transaction, with fee 1000 + r. The last argument gives
            // each row its line number r.
            for (int r = 1; r <= 2500; ++r)
                installment(env.db(), 4, 1111111111, r, QStringLiteral("1401/01/01"), 1000 + r, Unpaid, {}, r);
            t.commit();
        }
        const ArrearsFilter all = ArrearsFilter::forPeriod(ArrearsFilter::AllArrears, QStringLiteral("1402/05/10"));
        const QString path = SpreadsheetWriter::exportPath();
        QList<qint64> seen;
        QString error;
        QCOMPARE(ArrearsSpreadsheet::write(env.db(), all, path, [&](qint64 done, qint64 total) { seen << done << total; }, {}, &error),
                 ArrearsSpreadsheet::Result::Written);
        // Progress comes as (done, total) pairs, one per block of 1,000: 1000, 2000, then the
        // final 500.
        QCOMPARE(seen, (QList<qint64>{1000, 2500, 2000, 2500, 2500, 2500}));
        const QMap<QString, Cell> cells = cellsOf(path);
        // Row 1 is the header, so the 2,500th line lands in row 2501, and nothing follows it.
        QCOMPARE(cells.value("A2501").value, QStringLiteral("2500"));
        QVERIFY(!cells.contains("A2502"));

        QFile::remove(path);
        int blocks = 0;
        // The cancel check returns true on its first call, so the write stops after one block,
        // with Cancelled and no file left.
        QCOMPARE(ArrearsSpreadsheet::write(env.db(), all, path, {}, [&] { return ++blocks >= 1; }, &error),
                 ArrearsSpreadsheet::Result::Cancelled);
        QCOMPARE(blocks, 1);
        QCOMPARE(leftovers(env.folder() + "Export"), QStringList{});
    }

    // The job behind the reports screen's export: on a worker, through a connection of its own,
    // with progress up to 100; a second start while one runs is refused; a cancel leaves no file.
    void exportJobWritesOnAWorkerOrIsCancelled()
    {
        TestEnvironment env;
        using namespace ReportRows;
        customer(env.db(), 1111111111, QStringLiteral("علی"), QStringLiteral("رضایی"));
        invoice(env.db(), 4, 1111111111, true);
        {
            SqlTransaction t(env.db());
            // 3,000 rows make the job run long enough for the second start below to find it still
            // running.
            for (int r = 1; r <= 3000; ++r)
                installment(env.db(), 4, 1111111111, r, QStringLiteral("1401/01/01"), 1000 + r, Unpaid, {}, r);
            t.commit();
        }
        const ArrearsFilter all = ArrearsFilter::forPeriod(ArrearsFilter::AllArrears, QStringLiteral("1402/05/10"));
        const QString path = SpreadsheetWriter::exportPath();
        ArrearsExportJob job;
        QList<int> percents;
        QList<ArrearsSpreadsheet::Result> results;
        QString error;
        connect(&job, &ArrearsExportJob::progressChanged, this, [&](int p) { percents << p; });
        connect(&job, &ArrearsExportJob::finished, this, [&](ArrearsSpreadsheet::Result r, const QString &e) {
            results << r;
            error = e;
        });

        // start takes the database file name, so the worker opens a connection of its own.
        QVERIFY(job.start(env.db().databaseName(), all, path));
        QVERIFY(job.isRunning());
        // A second start while the first runs returns false.
        QVERIFY(!job.start(env.db().databaseName(), all, path));
        QTRY_VERIFY_WITH_TIMEOUT(!results.isEmpty(), 30000);
        QCOMPARE(results, QList<ArrearsSpreadsheet::Result>{ArrearsSpreadsheet::Result::Written});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(job.path(), path);
        QVERIFY(!percents.isEmpty());
        // The last progress value reported is 100.
        QCOMPARE(percents.last(), 100);
        const QMap<QString, Cell> cells = cellsOf(path);
        QCOMPARE(cells.value("A3001").value, QStringLiteral("3000"));
        QVERIFY(!cells.contains("A3002"));

        // Cancelled at once: nothing under the final name, nothing left over.
        QFile::remove(path);
        results.clear();
        QVERIFY(job.start(env.db().databaseName(), all, path));
        // Cancel right after start. The job ends with Cancelled and leaves nothing in the folder.
        job.cancel();
        QTRY_VERIFY_WITH_TIMEOUT(!results.isEmpty(), 30000);
        QCOMPARE(results, QList<ArrearsSpreadsheet::Result>{ArrearsSpreadsheet::Result::Cancelled});
        QCOMPARE(leftovers(env.folder() + "Export"), QStringList{});

        // A file that cannot be opened is told, not thrown.
        results.clear();
        // A database path in a missing folder still starts. The failure comes back through
        // finished, as Failed with an error text.
        QVERIFY(job.start(env.folder() + "missing/none.db", all, path));
        QTRY_VERIFY_WITH_TIMEOUT(!results.isEmpty(), 30000);
        QCOMPARE(results, QList<ArrearsSpreadsheet::Result>{ArrearsSpreadsheet::Result::Failed});
        QVERIFY(!error.isEmpty());
    }
};

QTEST_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
