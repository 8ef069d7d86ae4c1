// Desks on one server hear of each other's saves: a store's commit sends a notice on its kind's
// channel, and the other desk's main connection raises the in-process signal its lists follow.
// A save that rolls back sends nothing, and a desk does not hear its own notices twice.
#include "EngineEnvironment.h"
#include "PgTestServer.h"
#include "TestEnvironment.h"
#include "data/DeskListener.h"
#include "data/DeskNotice.h"
#include "data/HandOver.h"
#include "data/ServerDatabase.h"
#include "data/SqlTransaction.h"
#include "data/TDM.h"
#include "masterdata/CustomerStore.h"

#include <QSignalSpy>
#include <memory>
#include <vector>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

namespace {
// The signal a kind's notice raises.
void (HandOver::*signalOf(DeskNotice::Kind kind))()
{
    switch (kind) {
    case DeskNotice::Kind::Customers:
        return &HandOver::customersChanged;
    case DeskNotice::Kind::Invoices:
        return &HandOver::invoicesChanged;
    case DeskNotice::Kind::Payments:
        return &HandOver::installmentPaid;
    case DeskNotice::Kind::Stocks:
        return &HandOver::stocksChanged;
    }
    return nullptr;
}

// Another desk: a connection of its own to the same server database.
class OtherDesk
{
public:
    explicit OtherDesk(const DatabaseSettings &settings)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("otherDesk"));
        ServerDatabase::configure(db, settings);
        db.open();
    }
    ~OtherDesk()
    {
        QSqlDatabase::database(QStringLiteral("otherDesk"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("otherDesk"));
    }
    QSqlDatabase db() const { return QSqlDatabase::database(QStringLiteral("otherDesk"), false); }
};
} // namespace

class TestDeskNotices : public QObject
{
    Q_OBJECT
    PgTestServer m_server;

private slots:
    void initTestCase()
    {
        if (!m_server.start()) {
            // Nothing here runs without the server: the whole program counts as skipped.
            if (!m_server.skipReason().isEmpty()) {
                std::fprintf(stderr, "SKIP: %s\n", qPrintable(m_server.skipReason()));
                std::_Exit(TestEnvironment::SkipExitCode);
            }
            QFAIL(qPrintable(QStringLiteral("the PostgreSQL test server did not start: ") + m_server.error()));
        }
    }

    // Each kind's notice, committed on the other desk, raises that kind's signal here and no other;
    // rolled back, it raises nothing.
    void anotherDesksCommitRaisesItsKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("commit");
        for (DeskNotice::Kind kind : DeskNotice::allKinds) {
            QTest::addRow("%s committed", qPrintable(DeskNotice::channel(kind))) << int(kind) << true;
            QTest::addRow("%s rolled back", qPrintable(DeskNotice::channel(kind))) << int(kind) << false;
        }
    }
    void anotherDesksCommitRaisesItsKind()
    {
        QFETCH(int, kind);
        QFETCH(bool, commit);
        EngineEnvironment env(QStringLiteral("postgresql"), &m_server);
        QVERIFY2(env.ready(), qPrintable(env.why()));
        OtherDesk other(env.settings());
        QVERIFY(other.db().isOpen());
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (DeskNotice::Kind k : DeskNotice::allKinds)
            spies.emplace_back(std::make_unique<QSignalSpy>(&HandOver::instance(), signalOf(k)));
        QSignalSpy heard(&DeskListener::instance(), &DeskListener::noticeHeard);
        {
            SqlTransaction tx(other.db());
            DeskNotice::send(other.db(), DeskNotice::Kind(kind));
            // Nothing is delivered before the commit.
            QTest::qWait(100);
            QCOMPARE(heard.count(), 0);
            if (commit)
                tx.commit();
        }
        // After a rollback, a notice of another kind the other desk commits next shows that the
        // rolled-back one never came.
        const DeskNotice::Kind probe = kind == int(DeskNotice::Kind::Stocks) ? DeskNotice::Kind::Customers
                                                                             : DeskNotice::Kind::Stocks;
        if (!commit) {
            SqlTransaction tx(other.db());
            DeskNotice::send(other.db(), probe);
            tx.commit();
        }
        QVERIFY(heard.wait(5000));
        QTest::qWait(100);
        QCOMPARE(heard.count(), 1);
        const DeskNotice::Kind raised = commit ? DeskNotice::Kind(kind) : probe;
        for (DeskNotice::Kind k : DeskNotice::allKinds)
            QCOMPARE(spies.at(size_t(k))->count(), k == raised ? 1 : 0);
    }

    // A customer saved and removed through the store on the other desk is heard here; the same
    // save on this desk's own connection is not heard again (its screens raise it themselves).
    void customerStoreSavesAreHeard()
    {
        EngineEnvironment env(QStringLiteral("postgresql"), &m_server);
        QVERIFY2(env.ready(), qPrintable(env.why()));
        OtherDesk other(env.settings());
        QSignalSpy customers(&HandOver::instance(), &HandOver::customersChanged);
        CustomerData c;
        c.Customer.Code = QStringLiteral("1001");
        c.Customer.Name = QStringLiteral("رضا");
        c.Customer.Family = QStringLiteral("احمدی");
        CustomerStore(other.db()).save(c);
        QVERIFY(customers.wait(5000));
        CustomerStore(other.db()).removeCustomer(QStringLiteral("1001"));
        QVERIFY(customers.wait(5000));
        QCOMPARE(customers.count(), 2);

        c.Customer.Code = QStringLiteral("1002");
        CustomerStore(env.db()).save(c);
        QTest::qWait(500);
        QCOMPARE(customers.count(), 2);
    }

    // On the file nothing is sent: a save there needs no server.
    void nothingIsSentOnTheFile()
    {
        EngineEnvironment env(QStringLiteral("sqlite"), &m_server);
        QVERIFY2(env.ready(), qPrintable(env.why()));
        SqlTransaction tx(env.db());
        DeskNotice::send(env.db(), DeskNotice::Kind::Invoices);
        tx.commit();
    }
};

QTEST_GUILESS_MAIN(TestDeskNotices)
#include "tst_desknotices.moc"
