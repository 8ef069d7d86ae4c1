#include "common/ui/AppLook.h"
#include "common/ui/JalaliDateEdit.h"

#include <QLineEdit>
#include <QtTest>

class DateEditTest : public QObject
{
    Q_OBJECT
private slots:
    void readsAndWritesStoredTextInAnRtlWindow()
    {
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        auto *edit = new JalaliDateEdit(&window);
        window.show();
        QVERIFY(edit->setDateText("1362/07/15"));
        QCOMPARE(edit->dateText(), QStringLiteral("1362/07/15"));
        QCOMPARE(edit->date(), QDate(1983, 10, 7));
        // The year stays on the left as users read stored dates.
        QCOMPARE(edit->findChild<QLineEdit *>()->text(), QStringLiteral("1362/07/15"));
        QVERIFY(!edit->setDateText("1362/13/01"));
        QCOMPARE(edit->dateText(), QStringLiteral("1362/07/15")); // unchanged by a bad text
    }

    void unreadableStoredTextIsKeptUntilTheUserPicks()
    {
        JalaliDateEdit edit;
        edit.loadStoredText("1362/7/5"); // written elsewhere, not a date text of ours
        QCOMPARE(edit.dateText(), QStringLiteral("1362/7/5"));
        edit.setDate(QDate(1983, 10, 7)); // the user picks a date
        QCOMPARE(edit.dateText(), QStringLiteral("1362/07/15"));
        edit.loadStoredText("1370/01/01");
        QCOMPARE(edit.dateText(), QStringLiteral("1370/01/01"));
    }
};

QTEST_MAIN(DateEditTest)
#include "tst_dateedit.moc"
