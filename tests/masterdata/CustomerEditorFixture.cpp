/*
 * Implements the customer editor's test helpers. Controls are found by object name through
 * child(), which stops the program when a name is missing. Grids are read and typed into through
 * their models. seed() stores a fully filled customer through CustomerStore and returns it for
 * comparison. open() shows an editor, and closed() lets it finish deleting itself.
 */
#include "CustomerEditorFixture.h"

#include "InvoiceTyping.h"
#include "TableRows.h"
#include "common/ui/TvxButton.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QtTest>

namespace CustomerEditorFixture {
QLineEdit *edit(QWidget *s, const QString &name) { return child<QLineEdit>(s, name); }
void type(QWidget *s, const QString &name, const QString &text) { edit(s, name)->setText(text); }
void click(QWidget *s, const QString &name)
{
    auto *b = child<TvxButton>(s, name);
    // Buttons on a list tab that is not in front count as reachable; hidden ones do not.
    QVERIFY2(b->isEnabled() && !b->isHidden(), qPrintable(name));
    b->click();
}
QString cell(QWidget *s, const QString &grid, int row, int column)
{
    return child<QAbstractItemView>(s, grid)->model()->index(row, column).data().toString();
}
int rows(QWidget *s, const QString &grid) { return child<QAbstractItemView>(s, grid)->model()->rowCount(); }
void select(QWidget *s, const QString &grid, int row)
{
    auto *view = child<QAbstractItemView>(s, grid);
    // The row is made current through its cell in column 0.
    view->setCurrentIndex(view->model()->index(row, 0));
}
QStringList guarantorAcquaintances(const TfrmCustomers *f, int guarantor)
{
    QStringList out;
    // guarantor must be a valid index into the draft's guarantors.
    for (const AcquaintanceData &a : f->draft().guarantors().at(guarantor).acquaintances)
        out << a.Owner + QLatin1Char(':') + a.Name;
    return out;
}
void typeCells(QWidget *s, const QString &grid, int row, const QStringList &texts)
{
    auto *g = child<QAbstractItemView>(s, grid);
    // Texts go to columns 1 onward; QVERIFY stops at the first cell the grid refuses.
    for (int c = 0; c < texts.size(); ++c)
        QVERIFY(InvoiceTyping::commit(g, row, c + 1, texts[c]));
}
QWidget *currentPage(QWidget *s) { return child<QTabWidget>(s, QStringLiteral("pgcCustomers"))->currentWidget(); }

PersonData person(const QString &code, const QString &name)
{
    // Everything except code and name is fixed, so two persons made here differ only in those two
    // fields.
    PersonData p;
    p.Code = code;
    p.Sex = QStringLiteral("خانم");
    p.Name = name;
    p.Family = QStringLiteral("رحیمی");
    p.Father = QStringLiteral("جواد");
    p.Birthday = QStringLiteral("1370/01/05");
    p.Mobile1 = QStringLiteral("09120000000");
    p.HomeAddress = QStringLiteral("شیراز");
    p.WorkSalary = QStringLiteral("1000");
    return p;
}

CustomerData seed(const QSqlDatabase &db, const QString &code)
{
    CustomerData c;
    c.Customer = person(code, QStringLiteral("لیلا"));
    c.Guarantors << person(QStringLiteral("1234567891"), QStringLiteral("ضامن یک"))
                 << person(QStringLiteral("0550123458"), QStringLiteral("ضامن دو"));
    c.Acquaintances << AcquaintanceData{QStringLiteral("1"), QStringLiteral("آشنا یک"), QStringLiteral("الف"),
                                        QStringLiteral("دوست"), QStringLiteral("1"), QStringLiteral("2")}
                    << AcquaintanceData{QStringLiteral("2"), QStringLiteral("آشنا دو"), QStringLiteral("ب"),
                                        QStringLiteral("همکار"), QStringLiteral("3"), QStringLiteral("4")};
    // Both guarantor acquaintances carry the first guarantor's code, so only that guarantor has
    // any.
    c.GuarantorAcquaintances << AcquaintanceData{QStringLiteral("1234567891"), QStringLiteral("الف ضامن"), QString(),
                                                 QStringLiteral("پدر"), QString(), QString()}
                             << AcquaintanceData{QStringLiteral("1234567891"), QStringLiteral("ب ضامن"), QString(),
                                                 QStringLiteral("مادر"), QString(), QString()};
    // The document paths do not exist; the rows are stored with them as given.
    c.Documents << DocumentData{QStringLiteral("1"), QStringLiteral("کارت ملی"), QStringLiteral("a.png"), QStringLiteral("/nowhere/a.png")}
                << DocumentData{QStringLiteral("2"), QStringLiteral("چک"), QStringLiteral("b.pdf"), QStringLiteral("/nowhere/b.pdf")};
    // c is returned so tests can compare the editor and the tables with what was stored.
    CustomerStore(db).save(c);
    return c;
}

QStringList dump(const QSqlDatabase &db)
{
    // Only the Customers and Files tables are dumped.
    return TableRows::tables(db, {QStringLiteral("Customers"), QStringLiteral("Files")});
}

TfrmCustomers *open(TEditMode mode, const QString &code)
{
    // Made without a parent; closed() expects the editor to delete itself once it is closed.
    auto *f = new TfrmCustomers(OpenRequest::customer(mode, code));
    f->resize(1300, 650);
    f->show();
    return f;
}

bool closed(const QPointer<TfrmCustomers> &f)
{
    // DeferredDelete events are not delivered by processEvents alone outside an event loop, so
    // they are sent first so that a pending deleteLater runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // The QPointer becomes null once the editor has been deleted.
    return f.isNull();
}
} // namespace CustomerEditorFixture
