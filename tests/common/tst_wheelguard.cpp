#include "common/ui/AppLook.h"
#include "common/ui/JalaliDateEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

namespace {
// One notch of the wheel over the middle of `w`, as the window system delivers it.
void wheel(QWidget *w)
{
    const QPointF local(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}
} // namespace

// A form scrolled with the wheel on its way to its save button keeps every value it shows: only
// the field being typed in follows the wheel.
class TestWheelGuard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { AppLook::install(*qobject_cast<QApplication *>(QCoreApplication::instance())); }

    void onlyTheFocusedFieldFollowsTheWheel_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("date") << "date";
        QTest::newRow("number") << "number";
        QTest::newRow("list") << "list";
    }
    void onlyTheFocusedFieldFollowsTheWheel()
    {
        QFETCH(QString, kind);
        QScrollArea area;
        auto *form = new QWidget;
        auto *v = new QVBoxLayout(form);
        auto *date = new JalaliDateEdit(form);
        date->setDateText(QStringLiteral("1403/09/22"));
        auto *number = new QSpinBox(form);
        number->setRange(0, 100);
        number->setValue(50);
        auto *list = new QComboBox(form);
        list->addItems({QStringLiteral("الف"), QStringLiteral("ب"), QStringLiteral("پ")});
        list->setCurrentIndex(1);
        auto *other = new QSpinBox(form); // somewhere else to keep the focus
        v->addWidget(date);
        v->addWidget(number);
        v->addWidget(list);
        v->addWidget(other);
        v->addSpacing(2000); // taller than the window: the form scrolls
        area.setWidget(form);
        area.setWidgetResizable(true);
        area.resize(400, 300);
        area.show();
        QApplication::setActiveWindow(&area);
        QVERIFY(QTest::qWaitForWindowActive(&area));

        QWidget *field = kind == "date" ? static_cast<QWidget *>(date)
                         : kind == "number" ? static_cast<QWidget *>(number)
                                            : static_cast<QWidget *>(list);
        auto value = [&] {
            return kind == "date" ? date->dateText() : kind == "number" ? QString::number(number->value()) : list->currentText();
        };
        const QString before = value();
        other->setFocus();
        QVERIFY(!field->hasFocus());
        const int scrolled = area.verticalScrollBar()->value();
        wheel(field);
        QCOMPARE(value(), before);
        // The wheel still scrolls the form under the pointer.
        QVERIFY(area.verticalScrollBar()->value() > scrolled);

        field->setFocus();
        QVERIFY(field->hasFocus());
        wheel(field);
        QVERIFY2(value() != before, qPrintable(value()));
    }
};

QTEST_MAIN(TestWheelGuard)
#include "tst_wheelguard.moc"
