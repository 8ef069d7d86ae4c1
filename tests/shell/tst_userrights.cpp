#include "shell/Session.h"
#include "shell/UserRights.h"

#include <QtTest>

namespace {
const QList<std::pair<UserRight, const char *>> kRights = {
    {UserRight::AddRecord, "add"},           {UserRight::EditRecord, "edit"},
    {UserRight::ChangeRecord, "change"},     {UserRight::DeleteRecord, "delete"},
    {UserRight::RecordPayment, "pay"},       {UserRight::ReversePayment, "reverse"},
    {UserRight::ManageUsers, "users"},       {UserRight::ManageSettings, "settings"},
};

// The rights a role has, by short name, in the order of kRights.
QStringList rightsOf(int role)
{
    QStringList names;
    for (const auto &[right, name] : kRights)
        if (UserRights::allows(role, right))
            names << QLatin1String(name);
    return names;
}
} // namespace

class UserRightsTest : public QObject
{
    Q_OBJECT
private slots:
    void table_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QStringList>("rights");
        const QStringList seller{"add", "edit", "change", "pay", "reverse"};
        QTest::newRow("administrator") << int(RoleAdmin)
                                       << QStringList{"add", "edit", "change", "delete", "pay", "reverse", "users", "settings"};
        QTest::newRow("sales manager") << int(RoleSalesManager) << seller;
        QTest::newRow("viewer") << int(RoleViewer) << QStringList();
        // A role written by a newer version or by hand gets no right it was never given.
        QTest::newRow("unknown role 3") << 3 << QStringList();
        QTest::newRow("negative role") << -1 << QStringList();
    }
    void table()
    {
        QFETCH(int, role);
        QFETCH(QStringList, rights);
        QCOMPARE(rightsOf(role), rights);
    }

    // The session answers from the table for the role it was started with, and an ended session
    // falls back to the default role.
    void sessionAsksTheTable()
    {
        Session &s = Session::current();
        s.start(QStringLiteral("ali"), QStringLiteral("علی"), RoleViewer);
        QVERIFY(!s.may(UserRight::AddRecord));
        s.start(QStringLiteral("ali"), QStringLiteral("علی"), RoleAdmin);
        QVERIFY(s.may(UserRight::DeleteRecord));
        s.end();
        QCOMPARE(s.userId, QString());
        QCOMPARE(s.role, int(RoleSalesManager));
        QVERIFY(s.may(UserRight::ChangeRecord));
        QVERIFY(!s.may(UserRight::DeleteRecord));
    }
};

QTEST_GUILESS_MAIN(UserRightsTest)
#include "tst_userrights.moc"
