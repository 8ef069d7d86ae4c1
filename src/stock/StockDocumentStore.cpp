/*
 * Reads and writes stock documents as rows of Stocks keyed by STOK_DOC_Type and STOK_DOC_No, one
 * row for each line with a positive quantity, signed by kind. check tests only the document's own
 * fields. checkStored adds database lookups. save repeats both inside a SqlTransaction, takes a
 * new number when a proposed one is taken, replaces the rows and sends a DeskNotice before
 * committing. On-hand figures are sums of STOK_QTY, which shortfalls and saleShortfalls compare
 * with the quantities asked for. parseNumber and parseQuantity normalise digits through
 * plainNumber first.
 */
#include "StockDocumentStore.h"
#include "common/JalaliDate.h"
#include "data/Sql.h"
#include "data/DeskNotice.h"
#include "data/SqlDialect.h"
#include "data/SqlTransaction.h"
#include "masterdata/CustomerStore.h"

#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QSqlQuery>

namespace {
// The same code StockDocument::typeOf gives for Delivery; onHand uses it to leave out deliveries.
const QString kDelivery = QStringLiteral("DELIVERY");

// A code as stored: the number where it is one (the columns are numeric), the text otherwise.
QVariant codeValue(const QString &code)
{
    const QString t = code.trimmed();
    bool ok = false;
    // " 0042 " binds as the integer 42, while "A1" binds as text.
    const qint64 n = t.toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(t);
}

// Persian and Arabic digits as ASCII, thousands separators dropped, the Persian decimal mark as '.'.
QString plainNumber(const QString &typed)
{
    QString out;
    for (QChar c : typed.trimmed()) {
        // "۱۲۳" becomes "123", "١٢٫٥" becomes "12.5", and commas, U+066C and spaces are dropped.
        const ushort u = c.unicode();
        if (u >= 0x06F0 && u <= 0x06F9)
            out += QChar('0' + (u - 0x06F0));
        else if (u >= 0x0660 && u <= 0x0669)
            out += QChar('0' + (u - 0x0660));
        else if (u == 0x066B)
            out += QLatin1Char('.');
        else if (c != QLatin1Char(',') && u != 0x066C && !c.isSpace())
            out += c;
    }
    return out;
}

StockSaveResult refused(StockSaveOutcome outcome, int line = -1, qint64 number = 0)
{
    // The message is built with the row and number it names.
    return {outcome, StockDocumentStore::message(outcome, line, number), line};
}
} // namespace

qint64 StockDocumentStore::proposeNumber(StockKind kind) const
{
    // The type column and value are passed with the number column, so the proposal is drawn among
    // documents of this kind.
    return Sql::nextNumber(m_db, QStringLiteral("Stocks"), QStringLiteral("STOK_DOC_No"), QStringLiteral("STOK_DOC_Type"),
                           StockDocument::typeOf(kind));
}

bool StockDocumentStore::exists(StockKind kind, qint64 number) const
{
    // A missing row leaves the scalar invalid, which reads as false.
    return Sql::scalar(m_db, QStringLiteral("SELECT 1 FROM Stocks WHERE STOK_DOC_Type = ? AND STOK_DOC_No = ? LIMIT 1"),
                       {StockDocument::typeOf(kind), number})
        .isValid();
}

std::optional<StockDocument> StockDocumentStore::load(StockKind kind, qint64 number) const
{
    // Lines come back ordered by STOK_ID through the dialect's upNullsFirst, with rowid breaking
    // ties.
    QSqlQuery q = Sql::run(m_db,
                           QStringLiteral("SELECT STOK_ART_Code, STOK_Serial, STOK_Comment, STOK_QTY, STOK_DOC_Date, "
                                          "STOK_CUST_Code FROM Stocks WHERE STOK_DOC_Type = ? AND STOK_DOC_No = ? "
                                          "ORDER BY ") +
                               SqlDialect::of(m_db).upNullsFirst(QStringLiteral("STOK_ID")) + QStringLiteral(", rowid"),
                           {StockDocument::typeOf(kind), number});
    std::optional<StockDocument> doc;
    while (q.next()) {
        // The date and customer are taken from the first row only.
        if (!doc) {
            doc = StockDocument{};
            doc->kind = kind;
            doc->number = number;
            doc->date = Sql::text(q.value(4)).trimmed();
            if (kind == StockKind::Delivery)
                doc->customerCode = CustomerStore::codeText(q.value(5));
        }
        // Stored quantities are signed and read as doubles; rounding then the absolute value
        // restores the typed count, so -3.0 gives 3.
        const qint64 qty = qRound64(q.value(3).toDouble());
        doc->lines.append({Sql::text(q.value(0)).trimmed(), Sql::text(q.value(1)).trimmed(), Sql::text(q.value(2)).trimmed(),
                           qty < 0 ? -qty : qty});
    }
    // With no rows this stays nullopt.
    return doc;
}

StockSaveResult StockDocumentStore::check(const StockDocument &document)
{
    // The checks run in order, and the first failure is the one reported.
    if (document.number <= 0)
        return refused(StockSaveOutcome::InvalidNumber);
    if (!JalaliDate::isValidText(document.date.trimmed()))
        return refused(StockSaveOutcome::InvalidDate);
    if (document.kind == StockKind::Delivery) {
        if (document.customerCode.trimmed().isEmpty())
            return refused(StockSaveOutcome::MissingCustomer);
        if (!CustomerStore::isWholeNumber(document.customerCode.trimmed()))
            return refused(StockSaveOutcome::UnknownCustomer);
    }
    bool any = false;
    for (int i = 0; i < document.lines.size(); ++i) {
        const StockLine &line = document.lines.at(i);
        // A negative quantity stops the check with its own text for that row.
        if (line.quantity < 0)
            return {StockSaveOutcome::NoLines, QStringLiteral("تعداد کالای ردیف %1 نمی تواند منفی باشد.").arg(i + 1), i};
        // Zero lines need neither article nor serial; save does not write them.
        if (line.quantity == 0)
            continue;
        if (line.articleCode.trimmed().isEmpty())
            return refused(StockSaveOutcome::MissingArticle, i);
        if (line.serial.trimmed().isEmpty())
            return refused(StockSaveOutcome::MissingSerial, i);
        any = true;
    }
    // At least one line must have a positive quantity.
    if (!any)
        return refused(StockSaveOutcome::NoLines);
    return {};
}

bool StockDocumentStore::customerExists(const QString &code) const
{
    // Only rows whose CUST_Type is CUSTOMER count.
    return Sql::scalar(m_db, QStringLiteral("SELECT 1 FROM Customers WHERE CUST_Type = ? AND CUST_Code = ? LIMIT 1"),
                       {QStringLiteral("CUSTOMER"), codeValue(code)})
        .isValid();
}

bool StockDocumentStore::articleExists(const QString &code) const
{
    // A code that is not a whole number gives false without a query.
    if (!CustomerStore::isWholeNumber(code.trimmed()))
        return false;
    return Sql::scalar(m_db, QStringLiteral("SELECT 1 FROM Articles WHERE ART_Code = ? LIMIT 1"), {codeValue(code)}).isValid();
}

StockSaveResult StockDocumentStore::checkStored(const StockDocument &document, std::optional<qint64> openedNumber,
                                                StockNumbering numbering) const
{
    StockSaveResult problem = check(document);
    if (!problem.saved())
        return problem;
    if (document.kind == StockKind::Delivery && !customerExists(document.customerCode))
        return refused(StockSaveOutcome::UnknownCustomer);
    for (int i = 0; i < document.lines.size(); ++i)
        if (document.lines.at(i).quantity > 0 && !articleExists(document.lines.at(i).articleCode))
            return refused(StockSaveOutcome::UnknownArticle, i);
    // A proposed number that is taken moves on to a free one when saved: nothing stored under it matters.
    const bool proposed = !openedNumber && numbering == StockNumbering::Proposed;
    // Keeping an opened document's own number passes; opened as 5 and typed as 7 is refused when a
    // document 7 of this kind exists.
    if (!proposed && (!openedNumber || *openedNumber != document.number) && exists(document.kind, document.number))
        return refused(StockSaveOutcome::NumberTaken, -1, document.number);
    return {};
}

StockSaveResult StockDocumentStore::save(const StockDocument &document, std::optional<qint64> openedNumber,
                                         StockNumbering numbering)
{
    StockSaveResult problem = check(document);
    if (!problem.saved())
        return problem;
    const QString type = StockDocument::typeOf(document.kind);
    const int sign = StockDocument::sign(document.kind);

    // Checked inside the transaction, which holds the write lock from its start, so that what the
    // checks saw is what the writes replace: a second desk saving the same proposed number waits,
    // then finds the first one's document and takes the next number.
    SqlTransaction transaction(m_db);
    problem = checkStored(document, openedNumber, numbering);
    if (!problem.saved())
        return problem;
    qint64 number = document.number;
    // Only a new document on its proposed number moves, and only when that number is taken by now.
    if (!openedNumber && numbering == StockNumbering::Proposed && exists(document.kind, number))
        number = proposeNumber(document.kind);

    // Whatever is stored under the target number is replaced as a whole.
    Sql::run(m_db, QStringLiteral("DELETE FROM Stocks WHERE STOK_DOC_No = ? AND STOK_DOC_Type = ?"), {number, type});
    // With a next STOK_ID of 101, the written rows get 101, 102 and so on.
    qint64 id = Sql::nextNumber(m_db, QStringLiteral("Stocks"), QStringLiteral("STOK_ID")) - 1;
    // Other kinds store a null of integer type as the customer.
    const QVariant customer = document.kind == StockKind::Delivery ? codeValue(document.customerCode)
                                                                    : QVariant(QMetaType::fromType<qint64>());
    QSqlQuery insert = Sql::prepare(m_db, QStringLiteral("INSERT INTO Stocks (STOK_ID, STOK_Serial, STOK_Comment, STOK_QTY, "
                                                         "STOK_ART_Code, STOK_CUST_Code, STOK_DOC_No, STOK_DOC_Date, "
                                                         "STOK_DOC_Type) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const StockLine &line : document.lines) {
        // Lines with a quantity of zero or less are not written.
        if (line.quantity <= 0)
            continue;
        // The quantity is signed by kind: a return of 3 is stored as -3.
        const QVariantList values{++id,
                                  line.serial.trimmed(),
                                  line.comment.trimmed(),
                                  sign * line.quantity,
                                  codeValue(line.articleCode),
                                  customer,
                                  number,
                                  document.date.trimmed(),
                                  type};
        for (int v = 0; v < values.size(); ++v)
            insert.bindValue(v, values.at(v));
        Sql::exec(insert);
    }
    // The notice is sent before commit, so it belongs to the same transaction.
    DeskNotice::send(m_db, DeskNotice::Kind::Stocks);
    transaction.commit();
    // A default result with the number actually used, which may differ from document.number.
    StockSaveResult saved;
    saved.number = number;
    return saved;
}

int StockDocumentStore::remove(const QString &type, qint64 number)
{
    // Returns the count of rows deleted; 0 when the document did not exist.
    SqlTransaction transaction(m_db);
    QSqlQuery q =
        Sql::run(m_db, QStringLiteral("DELETE FROM Stocks WHERE STOK_DOC_No = ? AND STOK_DOC_Type = ?"), {number, type.trimmed()});
    const int removed = q.numRowsAffected();
    DeskNotice::send(m_db, DeskNotice::Kind::Stocks);
    transaction.commit();
    return removed;
}

qint64 StockDocumentStore::onHand(const QString &articleCode, const QString &serial, const QList<qint64> &excludedDeliveries) const
{
    QString statement = QStringLiteral("SELECT SUM(STOK_QTY) FROM Stocks WHERE STOK_ART_Code = ? AND STOK_Serial = ?");
    QVariantList values{codeValue(articleCode), serial.trimmed()};
    // Each excluded delivery adds one condition; [12] leaves out the rows of DELIVERY 12.
    for (qint64 number : excludedDeliveries) {
        statement += QStringLiteral(" AND NOT (STOK_DOC_Type = ? AND STOK_DOC_No = ?)");
        values << kDelivery << number;
    }
    QSqlQuery q = Sql::prepare(m_db, statement);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    Sql::exec(q);
    return q.next() ? qRound64(q.value(0).toDouble()) : 0;
}

QList<StockShortfall> StockDocumentStore::shortfalls(const StockDocument &delivery, std::optional<qint64> openedNumber) const
{
    // Only the rows of the delivery being edited are its own: a new delivery whose proposed number
    // another desk took meanwhile moves on, and must not count that desk's rows as its own.
    QList<qint64> excluded;
    // Only an opened delivery's stored rows are left out, so re-saving it does not count its old
    // quantities against itself.
    if (openedNumber)
        excluded << *openedNumber;
    // The lines of one serial count together.
    QList<StockShortfall> wanted;
    // Maps each (article, serial) pair to its entry in wanted; the entry keeps the first line's
    // index for the message.
    QMap<QPair<QString, QString>, int> at;
    for (int i = 0; i < delivery.lines.size(); ++i) {
        const StockLine &line = delivery.lines.at(i);
        if (line.quantity <= 0)
            continue;
        const QPair<QString, QString> key{line.articleCode.trimmed(), line.serial.trimmed()};
        if (!at.contains(key)) {
            at.insert(key, int(wanted.size()));
            wanted.append({i, key.first, key.second, 0, 0});
        }
        // Two lines of one serial asking 2 and 3 give a wanted of 5.
        wanted[at.value(key)].wanted += line.quantity;
    }
    QList<StockShortfall> short_;
    for (StockShortfall s : wanted) {
        s.onHand = onHand(s.articleCode, s.serial, excluded);
        // Listed only when the total asked exceeds the stock on hand.
        if (s.wanted > s.onHand)
            short_ << s;
    }
    return short_;
}

QList<SaleShortfall> StockDocumentStore::saleShortfalls(const QList<QPair<QString, double>> &lines) const
{
    // The lines of one article count together.
    QList<SaleShortfall> wanted;
    QMap<QString, int> at;
    for (int i = 0; i < lines.size(); ++i) {
        const QString code = lines.at(i).first.trimmed();
        // Lines with a non-positive quantity or a non-numeric code are skipped.
        if (lines.at(i).second <= 0 || !CustomerStore::isWholeNumber(code))
            continue;
        if (!at.contains(code)) {
            at.insert(code, int(wanted.size()));
            wanted.append({i, code, 0, 0});
        }
        wanted[at.value(code)].wanted += lines.at(i).second;
    }
    QList<SaleShortfall> short_;
    for (SaleShortfall s : wanted) {
        // All serials of the article are summed together.
        QSqlQuery q = Sql::prepare(m_db, QStringLiteral("SELECT SUM(STOK_QTY) FROM Stocks WHERE STOK_ART_Code = ?"));
        q.bindValue(0, codeValue(s.articleCode));
        Sql::exec(q);
        s.onHand = q.next() ? qRound64(q.value(0).toDouble()) : 0;
        // The wanted figure may be fractional, so it is compared as a double.
        if (s.wanted > double(s.onHand))
            short_ << s;
    }
    return short_;
}

std::optional<StockItem> StockDocumentStore::inStock(const QString &articleCode, const QString &serial) const
{
    // A non-numeric article code cannot match the numeric column, so nullopt is returned.
    if (!CustomerStore::isWholeNumber(articleCode.trimmed()))
        return std::nullopt;
    // With MIN() the other bare columns come from the row holding the minimum: the comment of the
    // serial's first stored row.
    const SqlDialect dialect = SqlDialect::of(m_db);
    QVariantList values{codeValue(articleCode)};
    // A server takes no bare column beside an aggregate: there the first row's comment is read apart.
    const QString comment = !dialect.isServer()
                                ? QStringLiteral("s.STOK_Comment")
                                : QStringLiteral("(SELECT t.STOK_Comment FROM Stocks t WHERE t.STOK_ART_Code = ? AND %1 "
                                                 "ORDER BY t.STOK_ID, t.rowid LIMIT 1)")
                                      .arg(dialect.sameValue(QStringLiteral("t.STOK_Serial"), QStringLiteral("s.STOK_Serial")));
    // The subquery's placeholder comes before the main one in the statement, so its value goes
    // first.
    if (dialect.isServer())
        values.prepend(codeValue(articleCode));
    QString statement =
        QStringLiteral("SELECT s.STOK_Serial, %1, MIN(s.STOK_ID), SUM(s.STOK_QTY) FROM Stocks s WHERE s.STOK_ART_Code = ?").arg(comment);
    // An empty serial matches any serial of the article.
    if (!serial.trimmed().isEmpty()) {
        statement += QStringLiteral(" AND s.STOK_Serial = ?");
        values << serial.trimmed();
    }
    // Only serials with a positive sum qualify, and the first in serial order is taken.
    statement += QStringLiteral(" GROUP BY s.STOK_Serial HAVING SUM(s.STOK_QTY) > 0 ORDER BY ") +
                 dialect.upNullsFirst(QStringLiteral("s.STOK_Serial")) + QStringLiteral(" LIMIT 1");
    QSqlQuery q = Sql::prepare(m_db, statement);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    Sql::exec(q);
    if (!q.next())
        return std::nullopt;
    // Without an article row the result is nullopt, even when stock exists.
    QSqlQuery a = Sql::run(m_db, QStringLiteral("SELECT ART_Code, ART_Scale FROM Articles WHERE ART_Code = ? ORDER BY rowid LIMIT 1"),
                           {codeValue(articleCode)});
    if (!a.next())
        return std::nullopt;
    // The result holds the article code, the serial, the first row's comment, the unit and the
    // summed quantity.
    return StockItem{Sql::text(a.value(0)).trimmed(), Sql::text(q.value(0)).trimmed(), Sql::text(q.value(1)).trimmed(),
                     Sql::text(a.value(1)).trimmed(), qRound64(q.value(3).toDouble())};
}

QString StockDocumentStore::articleScale(const QString &articleCode) const
{
    // A non-numeric code gives an empty unit without a query.
    if (!CustomerStore::isWholeNumber(articleCode.trimmed()))
        return QString();
    return Sql::text(Sql::scalar(m_db, QStringLiteral("SELECT ART_Scale FROM Articles WHERE ART_Code = ? ORDER BY rowid LIMIT 1"),
                                 {codeValue(articleCode)}))
        .trimmed();
}

std::optional<qint64> StockDocumentStore::parseNumber(const QString &text, QString *message)
{
    // Up to 15 digits keeps the value within qint64; "0" matches but is refused as not above zero.
    static const QRegularExpression whole(QStringLiteral("^[0-9]{1,15}$"));
    const QString plain = plainNumber(text);
    if (whole.match(plain).hasMatch() && plain.toLongLong() > 0)
        return plain.toLongLong();
    if (message)
        *message = StockDocumentStore::message(StockSaveOutcome::InvalidNumber);
    return std::nullopt;
}

std::optional<qint64> StockDocumentStore::parseQuantity(const QString &text, int line, QString *message)
{
    // Outcomes by input: "" gives 0, "2.5" the decimal reason, "-3" or "-2.5" the negative reason,
    // and "." or "abc" the generic one.
    static const QRegularExpression whole(QStringLiteral("^[0-9]{1,12}$"));
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]*\\.[0-9]*$"));
    static const QRegularExpression negative(QStringLiteral("^-[0-9.]+$"));
    const QString plain = plainNumber(text);
    if (plain.isEmpty())
        return 0;
    if (whole.match(plain).hasMatch())
        return plain.toLongLong();
    QString why;
    if (negative.match(plain).hasMatch())
        why = QStringLiteral("تعداد کالای ردیف %1 نمی تواند منفی باشد.");
    else if (decimal.match(plain).hasMatch() && plain != QLatin1String("."))
        why = QStringLiteral("تعداد کالای ردیف %1 باید عدد صحیح باشد. کالای انبار با تعداد اعشاری ثبت نمی شود.");
    else
        why = QStringLiteral("تعداد کالای ردیف %1 عدد معتبر نیست. لطفاً اصلاح نمایید.");
    if (message)
        *message = why.arg(line + 1);
    return std::nullopt;
}

// Lines are zero-based, so the message shows line + 1.
QString StockDocumentStore::message(StockSaveOutcome outcome, int line, qint64 number)
{
    switch (outcome) {
    case StockSaveOutcome::Saved: return QString();
    case StockSaveOutcome::InvalidNumber: return QStringLiteral("شماره سند باید عدد صحیح بزرگتر از صفر باشد. لطفاً اصلاح نمایید.");
    case StockSaveOutcome::InvalidDate: return QStringLiteral("تاریخ سند معتبر نمی باشد.");
    case StockSaveOutcome::MissingCustomer: return QStringLiteral("درج کدمشتری الزامی می باشد. لطفاً آن را درج نمایید.");
    case StockSaveOutcome::UnknownCustomer:
        return QStringLiteral("مشتری با این کد ثبت نشده است. لطفاً مشتری را از فهرست مشتریان انتخاب نمایید.");
    case StockSaveOutcome::NoLines: return QStringLiteral("سند هیچ ردیفی با تعداد بیشتر از صفر ندارد. لطفاً کالاها را درج نمایید.");
    case StockSaveOutcome::MissingArticle: return QStringLiteral("کد کالای ردیف %1 درج نشده است. لطفاً کالا را انتخاب نمایید.").arg(line + 1);
    case StockSaveOutcome::UnknownArticle:
        return QStringLiteral("کالایی با کد درج شده در ردیف %1 ثبت نشده است. لطفاً کالا را از فهرست کالاها انتخاب نمایید.").arg(line + 1);
    case StockSaveOutcome::MissingSerial: return QStringLiteral("سریال کالای ردیف %1 درج نشده است. لطفاً آن را درج نمایید.").arg(line + 1);
    case StockSaveOutcome::InvalidQuantity:
        return QStringLiteral("تعداد کالای ردیف %1 عدد معتبر نیست. لطفاً اصلاح نمایید.").arg(line + 1);
    case StockSaveOutcome::NumberTaken:
        return QStringLiteral("شماره سند %1 متعلق به سند دیگری از همین نوع است. لطفاً شماره دیگری درج نمایید.").arg(number);
    }
    return QString();
}

QString StockDocumentStore::movedNumberNotice(qint64 proposed, qint64 stored)
{
    // No notice when the document kept its number.
    if (proposed == stored)
        return QString();
    return QStringLiteral("شماره %1 در این فاصله در دستگاه دیگری به سند دیگری داده شد. سند با شماره %2 ثبت شد.")
        .arg(proposed)
        .arg(stored);
}

// The confirmation text shown before a stock document is deleted.
QString StockDocumentStore::deleteQuestion()
{
    return QStringLiteral("در صورت حذف سند انبار، کلیه اطلاعات آن از بین خواهد رفت. آیا مطمئن هستید؟");
}

// One line of text for each article short, then the closing question.
QString StockDocumentStore::saleShortfallQuestion(const QList<SaleShortfall> &shortfalls)
{
    QStringList lines;
    for (const SaleShortfall &s : shortfalls)
        lines << QStringLiteral("ردیف %1: کالای %2، موجودی انبار %3 و تعداد فروش %4")
                     .arg(s.line + 1)
                     .arg(s.articleCode)
                     .arg(s.onHand)
                     .arg(QString::number(s.wanted, 'g', 12));
    return QStringLiteral("تعداد فروش بیشتر از موجودی انبار است:\n") + lines.join(QLatin1Char('\n')) +
           QStringLiteral("\nدر صورت تحویل، موجودی این کالا منفی خواهد شد. آیا فاکتور ثبت شود؟");
}

QString StockDocumentStore::shortfallQuestion(const QList<StockShortfall> &shortfalls)
{
    QStringList lines;
    for (const StockShortfall &s : shortfalls)
        lines << QStringLiteral("ردیف %1: کالای %2 با سریال %3، موجودی انبار %4 و تعداد تحویلی %5")
                     .arg(s.line + 1)
                     .arg(s.articleCode, s.serial)
                     .arg(s.onHand)
                     .arg(s.wanted);
    return QStringLiteral("تعداد تحویلی بیشتر از موجودی انبار است:\n") + lines.join(QLatin1Char('\n')) +
           QStringLiteral("\nدر صورت ادامه، موجودی این کالا منفی خواهد شد. آیا تحویل ثبت شود؟");
}
