/*
 * Tests SqliteStatement, which reads through a QSqlDatabase connection, against QSqlQuery on the
 * same SQLite file. initTestCase builds a temporary database once, with table t holding three
 * rows, under the name in Connection. open() returns that connection and reopens it when a test
 * has closed it. read() runs one Kept statement text over t, so repeated calls exercise reuse of a
 * kept statement. The tests compare values and texts with QSqlQuery and Sql::text, check bindings,
 * reuse, writes from a second connection, closing and reopening, and that failures throw DbError.
 */
#include "data/DbError.h"
#include "data/Sql.h"
#include "data/SqliteStatement.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Reads straight from SQLite: the same values and texts QSqlQuery and Sql::text give, and kept
// statements that never get in the way of closing or reopening the connection.
class SqliteStatementTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_file;
    // The one connection name all tests share; cleanupTestCase removes it.
    static constexpr const char *Connection = "sqlite-statement-test";

    // Passing false keeps QSqlDatabase::database from opening the connection itself; it is opened
    // here only when closed. After removeDatabase a new QSQLITE connection is added under the same
    // name.
    QSqlDatabase open()
    {
        QSqlDatabase db = QSqlDatabase::contains(Connection) ? QSqlDatabase::database(Connection, false)
                                                             : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Connection);
        db.setDatabaseName(m_file);
        if (!db.isOpen())
            db.open();
        return db;
    }

    // Returns v of the rows with k >= from in key order, at most limit texts, or all of them when
    // limit is -1. With a limit the kept statement is left before its end, for example read(db, 2,
    // 1) gives only the text of row 2 and stops there.
    static QStringList read(const QSqlDatabase &db, const QVariant &from, int limit = -1)
    {
        SqliteStatement st(db, QStringLiteral("SELECT v FROM t WHERE k >= ? ORDER BY k"), SqliteStatement::Reuse::Kept);
        st.bind({from});
        QStringList texts;
        // The limit is checked before next(), so no row past the limit is stepped to.
        while ((limit < 0 || texts.size() < limit) && st.next())
            texts << st.text(0);
        return texts;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("t.db"));
        QSqlDatabase db = open();
        QVERIFY(db.isOpen());
        QSqlQuery q(db);
        // v has no declared type, so each value keeps the SQLite type it was written with.
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (k INTEGER PRIMARY KEY, v)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO t (k, v) VALUES (1, 'یک'), (2, 'دو'), (3, 'سه')")));
    }

    void cleanupTestCase()
    {
        // Closed before removeDatabase so the connection is no longer in use when removed.
        QSqlDatabase::database(Connection, false).close();
        QSqlDatabase::removeDatabase(Connection);
    }

    void valuesAndTextsAsQSqlQueryGivesThem_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::newRow("null") << "NULL";
        QTest::newRow("whole number") << "1234567890123";
        QTest::newRow("negative") << "-42";
        // A real whose value is whole, as opposed to the integer row above it.
        QTest::newRow("whole real") << "1500.0";
        QTest::newRow("fraction") << "1500.1234";
        QTest::newRow("tenth") << "0.1";
        QTest::newRow("persian text") << "'فروشگاه آریا'";
        QTest::newRow("empty text") << "''";
        // Leading zeros must survive, so the value has to stay text.
        QTest::newRow("digits as text") << "'0012345678'";
        QTest::newRow("blob of utf-8") << "CAST('مهر' AS BLOB)";
    }
    void valuesAndTextsAsQSqlQueryGivesThem()
    {
        QFETCH(QString, expression);
        const QSqlDatabase db = open();
        const QString statement = QStringLiteral("SELECT ") + expression;
        QSqlQuery q(db);
        QVERIFY(q.exec(statement));
        QVERIFY(q.next());
        SqliteStatement st(db, statement);
        QVERIFY(st.next());
        // text() must give what Sql::text gives for the QSqlQuery value, so both ways of reading
        // show the same text.
        QCOMPARE(st.text(0), Sql::text(q.value(0)));
        QCOMPARE(st.isNull(0), q.value(0).isNull());
        QCOMPARE(st.value(0).isNull(), q.value(0).isNull());
        if (!q.value(0).isNull()) {
            // Type and value are compared only for non-null results; for NULL the two checks above
            // already agree.
            QCOMPARE(st.value(0).typeId(), q.value(0).typeId());
            QCOMPARE(st.value(0), q.value(0));
        }
        // Each expression yields exactly one row.
        QVERIFY(!st.next());
    }

    void boundValuesFindTheirRow_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("type");
        // A null QVariant of type QString must bind as SQL NULL.
        QTest::newRow("null") << QVariant(QMetaType(QMetaType::QString)) << "null";
        QTest::newRow("int") << QVariant(7) << "integer";
        QTest::newRow("long long") << QVariant(qint64(1) << 40) << "integer";
        QTest::newRow("real") << QVariant(2.5) << "real";
        QTest::newRow("text") << QVariant(QStringLiteral("سلام")) << "text";
        QTest::newRow("bytes") << QVariant(QByteArray("\x01\x02", 2)) << "blob";
    }
    void boundValuesFindTheirRow()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, type);
        const QSqlDatabase db = open();
        // The same value is bound twice: typeof(?1) names its SQLite type, and ?1 IS ?2 gives 1
        // when both bindings are equal, which IS also holds for two NULLs.
        SqliteStatement st(db, QStringLiteral("SELECT typeof(?1), ?1 IS ?2"));
        st.bind({value, value});
        QVERIFY(st.next());
        QCOMPARE(st.text(0), type);
        QCOMPARE(st.integer(1), 1);
    }

    void keptStatementStartsAfreshEachTime()
    {
        const QSqlDatabase db = open();
        // Left after its first row: the next use must not go on from there nor fail to bind.
        QCOMPARE(read(db, 1, 1), QStringList{QStringLiteral("یک")});
        // With the same text, the next use must start again at row 1 and take the new binding,
        // giving all three rows.
        QCOMPARE(read(db, 1), (QStringList{QStringLiteral("یک"), QStringLiteral("دو"), QStringLiteral("سه")}));
        QCOMPARE(read(db, 3), QStringList{QStringLiteral("سه")});
    }

    void keptStatementSeesWritesFromAnotherConnection()
    {
        const QSqlDatabase db = open();
        // The kept statement is left part-way through its rows, the case the insert below must not
        // be blocked by.
        QCOMPARE(read(db, 3, 1), QStringList{QStringLiteral("سه")});
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-writer"));
            other.setDatabaseName(m_file);
            QVERIFY(other.open());
            QSqlQuery q(other);
            // Fails with "database is locked" while a statement left mid-way still reads.
            QVERIFY2(q.exec(QStringLiteral("INSERT INTO t (k, v) VALUES (4, 'چهار')")), qPrintable(q.lastError().text()));
            other.close();
        }
        // Removed only after the block, once the QSqlDatabase named other no longer exists.
        QSqlDatabase::removeDatabase(QStringLiteral("other-writer"));
        // Row 4, written by the other connection, must be seen by the kept statement.
        QCOMPARE(read(db, 3), (QStringList{QStringLiteral("سه"), QStringLiteral("چهار")}));
    }

    void connectionClosesAndReopensWithKeptStatements()
    {
        QSqlDatabase db = open();
        QCOMPARE(read(db, 2, 1), QStringList{QStringLiteral("دو")});
        db.close();
        // Closing must raise no error even though a statement for this connection is kept.
        QCOMPARE(db.lastError().type(), QSqlError::NoError);
        QVERIFY(!db.isOpen());
        // Reading on the closed connection throws DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, read(db, 1));

        db = open();
        QCOMPARE(read(db, 2, 1), QStringList{QStringLiteral("دو")});
        // A connection made anew under the same name.
        db.close();
        // db is cleared first so no QSqlDatabase still holds the connection when it is removed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(Connection);
        db = open();
        QCOMPARE(read(db, 2, 1), QStringList{QStringLiteral("دو")});
    }

    // A kept statement in use stays valid however many others are kept meanwhile, and the same
    // text used twice at once runs as two statements.
    void keptStatementInUseOutlivesOthers()
    {
        const QSqlDatabase db = open();
        SqliteStatement outer(db, QStringLiteral("SELECT v FROM t WHERE k >= ? ORDER BY k"), SqliteStatement::Reuse::Kept);
        outer.bind({1});
        QVERIFY(outer.next());
        QCOMPARE(outer.text(0), QStringLiteral("یک"));
        // 200 kept statements with 200 different texts, made and dropped while outer still holds
        // its place.
        for (int i = 0; i < 200; ++i) {
            SqliteStatement other(db, QStringLiteral("SELECT %1").arg(i), SqliteStatement::Reuse::Kept);
            QVERIFY(other.next());
            QCOMPARE(other.integer(0), i);
        }
        // Same text as outer while outer is mid-way: it must run as a separate statement so
        // outer's position is untouched.
        QCOMPARE(read(db, 2, 1), QStringList{QStringLiteral("دو")});
        // outer continues at row 2, where it stopped.
        QVERIFY(outer.next());
        QCOMPARE(outer.text(0), QStringLiteral("دو"));
        // reset() comes before bind so the statement can be bound again and run from the start.
        outer.reset();
        outer.bind({3});
        QVERIFY(outer.next());
        QCOMPARE(outer.text(0), QStringLiteral("سه"));
    }

    void failuresThrow()
    {
        const QSqlDatabase db = open();
        // A statement that does not parse throws when it is built.
        QVERIFY_THROWS_EXCEPTION(DbError, SqliteStatement(db, QStringLiteral("SELECT FROM nowhere")));
        // A missing table throws as well when the statement is kept.
        QVERIFY_THROWS_EXCEPTION(DbError, SqliteStatement(db, QStringLiteral("SELECT v FROM missing"), SqliteStatement::Reuse::Kept));
        SqliteStatement st(db, QStringLiteral("SELECT ?"));
        // Two values for one placeholder throws on bind.
        QVERIFY_THROWS_EXCEPTION(DbError, st.bind({1, 2}));
    }
};

QTEST_GUILESS_MAIN(SqliteStatementTest)
#include "tst_sqlitestatement.moc"
