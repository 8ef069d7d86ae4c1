/*
 * Tests how AttachedFile::check sorts a stored attachment path into a verdict and how
 * AttachedFileOpener acts on that verdict. Each case writes a one-byte file into a temporary
 * folder that the whole test object shares, sometimes with the execute bit set, and then compares
 * the verdict. The opener test sends file URLs to a catcher object instead of the desktop and lets
 * ModalAnswerer answer the warning boxes. A refused file therefore shows up as a recorded message
 * rather than an opened URL.
 */
#include "ModalAnswerer.h"
#include "common/AttachedFile.h"
#include "common/ui/AttachedFileOpener.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

// Stands in for the desktop's program for opening files.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Every URL the desktop was asked to open, in call order; the opener test checks that refused
    // files never reach it.
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

class AttachedFileTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // Creates name inside m_dir with one byte of content and returns its full path. A file that
    // cannot be written stops the whole run through qFatal rather than failing one case. With
    // executable set, the owner execute bit is added to the permissions already there.
    QString make(const QString &name, bool executable = false)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        f.write("x");
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return path;
    }

private slots:
    void verdicts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<int>("verdict");
        // Verdicts are handled as ints because the data column holds plain ints.
        const int openable = int(AttachedFile::Verdict::Openable), program = int(AttachedFile::Verdict::Program),
                  missing = int(AttachedFile::Verdict::Missing);
        QTest::newRow("scanned cheque") << "چک ۱.jpg" << false << openable;
        QTest::newRow("pdf") << "فیش.pdf" << false << openable;
        QTest::newRow("no suffix") << "notes" << false << openable;
        QTest::newRow("desktop entry") << "open.desktop" << false << program;
        QTest::newRow("desktop entry in capitals") << "OPEN.DESKTOP" << false << program;
        QTest::newRow("shell script") << "run.sh" << false << program;
        QTest::newRow("windows program") << "setup.exe" << false << program;
        // A harmless suffix does not save a file whose execute bit is set.
        QTest::newRow("executable named like a picture") << "photo.png" << true << program;
        // An empty name makes the test check a path that was never written.
        QTest::newRow("missing") << "" << false << missing;
    }
    void verdicts()
    {
        QFETCH(QString, name);
        QFETCH(bool, executable);
        QFETCH(int, verdict);
        const QString path = name.isEmpty() ? m_dir.filePath(QStringLiteral("gone.pdf")) : make(name, executable);
        QCOMPARE(int(AttachedFile::check(path)), verdict);
    }

    void folderAndEmptyPathAreMissing()
    {
        QCOMPARE(AttachedFile::check(m_dir.path()), AttachedFile::Verdict::Missing);
        // A folder that exists and a path of blanks both count as missing.
        QCOMPARE(AttachedFile::check(QStringLiteral("  ")), AttachedFile::Verdict::Missing);
    }

    // The opener both editors use: a document goes to the desktop, a program is refused with the message.
    void openerFollowsTheRule()
    {
        UrlCatcher catcher;
        // Routing every file URL to the catcher keeps the test from launching real programs; the
        // scope guard removes the handler even when a check fails and returns early.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); });
        ModalAnswerer answerer;
        QWidget owner;

        const QString document = make(QStringLiteral("سند.pdf"));
        QVERIFY(AttachedFileOpener::open(&owner, document));
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(document)});

        // Two refusals follow, each raising one warning box; the answerer records each box as its
        // title and text joined by a bar.
        answerer.answerMessages(2);
        QVERIFY(!AttachedFileOpener::open(&owner, make(QStringLiteral("start.desktop"))));
        QVERIFY(!AttachedFileOpener::open(&owner, m_dir.filePath(QStringLiteral("gone.pdf"))));
        QCOMPARE(answerer.messages, (QStringList{QStringLiteral("هشدار|") + AttachedFile::programMessage(),
                                                 QStringLiteral("هشدار|") + AttachedFile::missingMessage()}));
        // Still one, so neither the program nor the missing file reached the desktop.
        QCOMPARE(catcher.opened.size(), 1);
    }
};

QTEST_MAIN(AttachedFileTest)
#include "tst_attachedfile.moc"
