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
};

QTEST_MAIN(DateEditTest)
#include "tst_dateedit.moc"
