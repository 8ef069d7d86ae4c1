#include "StoredSchedule.h"
#include "data/Sql.h"
#include "data/SqlDialect.h"

#include <QSqlQuery>
#include <cmath>

namespace {
// Amounts and counts may come back as text or real from older files; a non-number reads as 0.
qint64 whole(const QVariant &v)
{
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? std::llround(d) : 0;
}
} // namespace

QList<StoredInstallment> StoredSchedule::rows(qint64 invoiceNo) const
{
    // Through the index on (INSM_INVL_No, INSM_Row).
    QSqlQuery q = Sql::run(m_db,
                           QStringLiteral("SELECT INSM_Row, INSM_TDate, ") +
                               // Whole rials on either engine, never through a double.
                               SqlDialect::of(m_db).wholeNumber(QStringLiteral("INSM_Fee")) +
                               QStringLiteral(", INSM_Status, INSM_Pay_Date, INSM_Pay_Time, INSM_Payed_Fee, INSM_Delay_Day, INSM_Delay_Fee, INSM_Pay_Mode, INSM_Tracking_Code "
                                          "FROM Installments WHERE INSM_INVL_No = ? ORDER BY INSM_Row, rowid"),
                           {invoiceNo});
    QList<StoredInstallment> result;
    while (q.next()) {
        StoredInstallment s;
        s.row = int(whole(q.value(0)));
        s.dueDate = Sql::text(q.value(1)).trimmed();
        s.fee = whole(q.value(2));
        s.status = Sql::text(q.value(3)).trimmed();
        s.payDate = Sql::text(q.value(4)).trimmed();
        s.payTime = Sql::text(q.value(5)).trimmed();
        s.paidAmount = whole(q.value(6));
        s.delayDays = whole(q.value(7));
        s.delayFee = whole(q.value(8));
        s.payMode = Sql::text(q.value(9)).trimmed();
        s.trackingCode = Sql::text(q.value(10)).trimmed();
        result << s;
    }
    return result;
}
