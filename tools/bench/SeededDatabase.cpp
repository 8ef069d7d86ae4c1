/*
 * Builds the benchmark's databases from a seed. Every person, sale and stock row comes from a
 * deterministic generator, so a given seed and set of sizes give the same file on every platform.
 * Each database is made once, in a cache folder named from its sizes, the seed and a hash of the
 * schema. The rows go in through raw SQLite in one transaction with the schema's indexes dropped;
 * then the indexes and the customers' search index are built, and a first opening through the
 * program runs its upgrades and is timed. Later runs find the file and reuse it.
 */
#include "SeededDatabase.h"
#include "PersianNames.h"
#include "RawSqlite.h"
#include "data/AppConstants.h"
#include "data/AppFolders.h"
#include "data/DatabaseSchema.h"
#include "data/TDM.h"
#include "masterdata/CustomerSearchIndex.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

namespace {

// Deterministic on every platform (std's distributions are not): splitmix64.
class Rng
{
public:
    explicit Rng(quint64 seed) : m_state(seed) {}
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // A value from 0 to n - 1 by remainder; zero or negative n gives 0.
    qint64 below(qint64 n) { return n <= 0 ? 0 : qint64(next() % quint64(n)); }
    // Both ends are included: between(1, 12) is 1 + below(12), so 1 to 12.
    qint64 between(qint64 low, qint64 high) { return low + below(high - low + 1); }
    template<class List>
    const auto &pick(const List &l) { return l.at(below(l.size())); }

private:
    quint64 m_state;
};

// count decimal digits, each drawn on its own; kept as text, so leading zeros stay.
QString digits(Rng &rng, int count)
{
    QString s;
    s.reserve(count);
    for (int i = 0; i < count; ++i)
        s += QLatin1Char(char('0' + rng.below(10)));
    return s;
}

struct Jalali {
    int y = 1400, m = 1, d = 1;
    // {1403, 9, 1} gives 1403/09/01.
    QString text() const { return QString::asprintf("%04d/%02d/%02d", y, m, d); }
    // Fixed month lengths with no leap years: 31 days for months 1 to 6, 30 for 7 to 11 and 29 for
    // month 12.
    static int monthDays(int m) { return m <= 6 ? 31 : (m <= 11 ? 30 : 29); }
    static Jalali random(Rng &rng, int firstYear, int lastYear)
    {
        Jalali j;
        j.y = int(rng.between(firstYear, lastYear));
        j.m = int(rng.between(1, 12));
        // The day is drawn after the month, so it stays within that month's length.
        j.d = int(rng.between(1, monthDays(j.m)));
        return j;
    }
    // The same day `months` months later (days are at most 28 where this is used).
    Jalali plusMonths(int months) const
    {
        Jalali j = *this;
        // Months are counted from 0 and split by 12: month 11 plus 3 gives index 13, which is
        // month 2 of the next year.
        const int index = (m - 1) + months;
        j.y = y + index / 12;
        j.m = index % 12 + 1;
        return j;
    }
    bool operator<(const Jalali &o) const { return y != o.y ? y < o.y : (m != o.m ? m < o.m : d < o.d); }
};

// Rounds positive values up to a multiple of 1,000: 36,000,001 gives 36,001,000, and 36,000,000
// stays as it is.
qint64 roundUpToThousand(double v) { return qint64((v + 999.0) / 1000.0) * 1000; }

// Binds values to positions 1, 2, … by their type, then runs the statement, which resets it and
// clears its bindings for the next row. Only a QVariant with no value binds NULL: an empty QString
// is stored as empty text, and any type that is not an integer or a double is bound as its text.
void bindAll(RawSqlite::Statement &st, const QVariantList &values)
{
    int pos = 1;
    for (const QVariant &v : values) {
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int: st.bind(pos, std::int64_t(v.toLongLong())); break;
        case QMetaType::Double: st.bind(pos, v.toDouble()); break;
        case QMetaType::UnknownType: st.bindNull(pos); break;
        default: st.bind(pos, v.toString()); break;
        }
        ++pos;
    }
    st.run();
}

// Table T with columns A and B gives INSERT INTO T (A, B) VALUES (?, ?); the names go in unquoted.
QString insertStatement(const QString &table, const QStringList &columns)
{
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

// The first ten hex digits of a SHA-1 over every table's CREATE statement, the schema version and
// the generator marker; a change to any of them names a new cache folder.
QString schemaKey()
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const DatabaseSchema::Table &t : DatabaseSchema::tables())
        h.addData(DatabaseSchema::createStatement(t).toUtf8());
    h.addData(QByteArray::number(AppConstants::SchemaVersion));
    h.addData("generator-3"); // changes whenever the generated data change
    return QString::fromLatin1(h.result().toHex().left(10));
}

// Bulk writing: no journal and no syncing (the file is thrown away when generation fails), the
// indexes the program's schema creates are dropped first and built again once the rows are in.
class BulkWriter
{
public:
    explicit BulkWriter(const QString &file) : m_db(file)
    {
        m_db.exec("PRAGMA journal_mode = OFF");
        m_db.exec("PRAGMA synchronous = OFF");
        // A negative cache size is in KiB: 262,144 KiB is 256 MiB of page cache.
        m_db.exec("PRAGMA cache_size = -262144");
        // Indexes that SQLite makes itself for constraints have no SQL, so only the schema's own
        // indexes are recorded and dropped.
        RawSqlite::Statement q(m_db.handle(), "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL");
        QStringList names;
        while (q.step()) {
            names << q.text(0);
            m_indexes << q.text(1);
        }
        for (const QString &name : names)
            m_db.exec(QStringLiteral("DROP INDEX \"%1\"").arg(name));
        // Every row goes in this one transaction; finish() has to be called to commit it and to
        // build the indexes again.
        m_db.exec("BEGIN");
    }
    void finish()
    {
        // Committing before rebuilding builds each index once over all the rows, not updated on
        // each insert.
        m_db.exec("COMMIT");
        for (const QString &sql : m_indexes)
            m_db.exec(sql);
    }
    RawSqlite &db() { return m_db; }

private:
    RawSqlite m_db;
    QStringList m_indexes;
};

// The rows went in past the stores: the customers' search index is filled as a migration fills it.
void fillSearchIndex(const QString &file)
{
    const QString name = QStringLiteral("bench-search-index");
    {
        // A connection with a name of its own, apart from the program's default one.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (!db.open() || !db.transaction())
            throw std::runtime_error("could not open the generated file to index it");
        CustomerSearchIndex::rebuild(db);
        if (!db.commit())
            throw std::runtime_error("could not store the search index");
        db.close();
    }
    // The QSqlDatabase handle went out of scope in the block above, before the connection is
    // removed, as removeDatabase needs.
    QSqlDatabase::removeDatabase(name);
}

void progress(const char *what, qint64 done, qint64 total)
{
    // Only for 100,000 items or more, at each 100,000th; the carriage return lets the next count
    // overwrite the line.
    if (total >= 100000 && done % 100000 == 0)
        std::fprintf(stderr, "  %s %lld / %lld\r", what, static_cast<long long>(done), static_cast<long long>(total));
}

const QStringList &customerInsertColumns()
{
    // Person columns, then the type, the sponsor's code and the send flag, in the order the
    // customer inserts bind them.
    static const QStringList c = SeededDatabase::personColumns() +
                                 QStringList{QStringLiteral("CUST_Type"), QStringLiteral("CUST_CUST_Sponser_Code"),
                                             QStringLiteral("CUST_BDSMS_Send")};
    return c;
}

} // namespace

BenchSizes BenchSizes::scaled(double factor)
{
    BenchSizes full;
    // Each count of a default BenchSizes is multiplied by factor, rounded to the nearest and kept
    // at least 1 (articles at least 10): with factor 0.01, 1,234 gives 12.84 truncated to 12.
    auto s = [factor](qint64 n) { return qMax<qint64>(1, qint64(double(n) * factor + 0.5)); };
    BenchSizes b;
    b.customers = s(full.customers);
    b.invoices = s(full.invoices);
    b.installments = s(full.installments);
    b.stockRows = s(full.stockRows);
    b.articles = qMax<qint64>(10, s(full.articles));
    return b;
}

QString BenchSizes::key() const
{
    // All five sizes in one text, used in the cache folder's name.
    return QStringLiteral("c%1-i%2-r%3-s%4-a%5").arg(customers).arg(invoices).arg(installments).arg(stockRows).arg(articles);
}

SeededDatabase::SeededDatabase(const QString &cacheRoot, quint64 seed) : m_root(cacheRoot), m_seed(seed)
{
    QDir().mkpath(m_root);
}

qint64 SeededDatabase::nationalCode(quint64 n)
{
    // 7919 is prime to 10^9, so this walks every nine-digit body once, in a scattered order.
    const quint64 body = (n * 7919ULL + 12345ULL) % 1'000'000'000ULL;
    // The weights run from 2 on the last digit to 10 on the first. For n = 0 the body is 12345,
    // read as 000012345: 5×2 + 4×3 + 3×4 + 2×5 + 1×6 = 50, and 50 mod 11 = 6, so the check is 5
    // and the code is 123455.
    int sum = 0;
    quint64 rest = body;
    for (int i = 8; i >= 0; --i) { // digit i from the left has weight 10 - i
        sum += int(rest % 10) * (10 - i);
        rest /= 10;
    }
    const int r = sum % 11;
    // A remainder of 0 or 1 is the check digit itself; any other remainder gives 11 minus it.
    const int check = r < 2 ? r : 11 - r;
    // At most ten digits; small bodies give fewer, which SaveFigures pads to ten as text.
    return qint64(body * 10 + quint64(check));
}

const QStringList &SeededDatabase::personColumns()
{
    // 25 columns, in the order person() gives its values.
    static const QStringList c = {
        QStringLiteral("CUST_Code"),      QStringLiteral("CUST_Sex"),         QStringLiteral("CUST_Name"),
        QStringLiteral("CUST_Family"),    QStringLiteral("CUST_Father"),      QStringLiteral("CUST_Birthday"),
        QStringLiteral("CUST_BirthCity"), QStringLiteral("CUST_ID"),          QStringLiteral("CUST_Tel1"),
        QStringLiteral("CUST_Tel2"),      QStringLiteral("CUST_Tel3"),        QStringLiteral("CUST_Mobile1"),
        QStringLiteral("CUST_Mobile2"),   QStringLiteral("CUST_Mobile3"),     QStringLiteral("CUST_Email"),
        QStringLiteral("CUST_Home_Post"), QStringLiteral("CUST_Home_Address"), QStringLiteral("CUST_Work_Name"),
        QStringLiteral("CUST_Work_Tel"),  QStringLiteral("CUST_Work_Fax"),    QStringLiteral("CUST_Work_Post"),
        QStringLiteral("CUST_Work_Address"), QStringLiteral("CUST_Work_Salary"), QStringLiteral("CUST_Work_Time"),
        QStringLiteral("CUST_Work"),
    };
    return c;
}

QVariantList SeededDatabase::person(quint64 n, qint64 code) const
{
    using namespace PersianNames;
    // Seeded by the number alone, so person n is the same however often and in whatever order it
    // is made; this is what lets a stored customer's data be made again later.
    Rng rng(m_seed * 0x100000001B3ULL + n);
    const bool male = rng.below(2) == 0;
    const QString city = rng.pick(cities());
    const QString area = QStringLiteral("0%1").arg(rng.between(21, 87));
    const QString empty;
    QVariantList v;
    v.reserve(25);
    // Values in personColumns order. Since C++17 the operands of << are evaluated left to right,
    // so the draws come in a fixed order; a draw inside a ternary happens only when its condition
    // holds. Tel2 is filled about one time in four, Mobile2 one in three and Email one in five;
    // Tel3, Mobile3 and the work fax are always empty. Reordering the draws changes every
    // generated person.
    v << code << (male ? QStringLiteral("آقا") : QStringLiteral("خانم"))
      << (male ? rng.pick(maleNames()) : rng.pick(femaleNames())) << rng.pick(familyNames()) << rng.pick(maleNames())
      << Jalali::random(rng, 1330, 1385).text() << city << QString::number(rng.between(1, 999999))
      << area + digits(rng, 8) << (rng.below(4) == 0 ? area + digits(rng, 8) : empty) << empty
      << QStringLiteral("09") + digits(rng, 9) << (rng.below(3) == 0 ? QStringLiteral("09") + digits(rng, 9) : empty) << empty
      << (rng.below(5) == 0 ? QStringLiteral("user%1@example.ir").arg(n) : empty) << digits(rng, 10)
      << QStringLiteral("%1، %2، کوچه %3، پلاک %4").arg(city, rng.pick(streets())).arg(rng.between(1, 40)).arg(rng.between(1, 300))
      << rng.pick(workplaces()) << area + digits(rng, 8) << empty << digits(rng, 10)
      << QStringLiteral("%1، %2، پلاک %3").arg(city, rng.pick(streets())).arg(rng.between(1, 300))
      << qint64(rng.between(50, 900) * 1'000'000) << QStringLiteral("%1 سال").arg(rng.between(1, 30)) << rng.pick(occupations());
    return v;
}

QString SeededDatabase::folderFor(const QString &key) const { return QDir(m_root).filePath(key); }

template<class Fill>
QString SeededDatabase::cached(const QString &key, Fill fill)
{
    // The folder name ends in the schema key; m_firstOpenMs stays -1 when the file is reused,
    // since no first opening is timed then.
    const QString folder = folderFor(key + QStringLiteral("-") + schemaKey());
    m_firstOpenMs = -1;
    AppFolders::setBase(folder);
    // The base is set only long enough to find where the database file would be.
    const bool present = QFileInfo::exists(AppFolders::DatabaseFile());
    AppFolders::clearBase();
    if (present)
        return folder;

    // Files of the same sizes made for an older schema are of no use any more.
    const QStringList stale = QDir(m_root).entryList({key + QStringLiteral("-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &old : stale)
        QDir(QDir(m_root).filePath(old)).removeRecursively();

    // Built aside and moved into place whole: an interrupted run leaves no half-filled file in the cache.
    const QString building = folder + QStringLiteral(".building");
    QDir(building).removeRecursively();
    QDir().mkpath(building + QStringLiteral("/DataBase"));
    AppFolders::setBase(building);
    const QString file = AppFolders::DatabaseFile();
    std::fprintf(stderr, "generating %s ...\n", qPrintable(QFileInfo(folder).fileName()));
    QElapsedTimer timer;
    timer.start();
    QString why;
    if (!TDM::CreateDatabase(file, &why))
        throw std::runtime_error(why.toStdString());
    TDM::setNewDatabaseCreated(false);
    fill(file);
    const double fillMs = double(timer.nsecsElapsed()) / 1e6;
    // The first opening runs the program's schema upgrades over the filled file.
    timer.restart();
    // The base still points at the building folder, so the program's upgrades run on the new file
    // before it is moved into the cache.
    if (!TDM::instance().open())
        throw std::runtime_error(TDM::instance().lastError().toStdString());
    m_firstOpenMs = double(timer.nsecsElapsed()) / 1e6;
    TDM::instance().close();
    AppFolders::clearBase();
    std::fprintf(stderr, "  filled in %.1f s, first open %.1f ms                 \n", fillMs / 1000, m_firstOpenMs);
    if (!QDir().rename(building, folder))
        throw std::runtime_error("could not move the generated database into the cache");
    return folder;
}

QString SeededDatabase::fullFolder(const BenchSizes &sizes)
{
    return cached(QStringLiteral("full-%1-seed%2").arg(sizes.key()).arg(m_seed),
                  [&](const QString &file) { fillFull(file, sizes); });
}

QString SeededDatabase::customersOnlyFolder(qint64 customers)
{
    return cached(QStringLiteral("customers-%1-seed%2").arg(customers).arg(m_seed),
                  [&](const QString &file) { fillCustomersOnly(file, customers); });
}

QString SeededDatabase::emptyFolder()
{
    // No rows: the file holds only what CreateDatabase and the first opening make.
    return cached(QStringLiteral("empty"), [](const QString &) {});
}

// Customers only, persons 0 to customers − 1, with no guarantors, goods or sales.
void SeededDatabase::fillCustomersOnly(const QString &file, qint64 customers)
{
    BulkWriter w(file);
    RawSqlite::Statement ins(w.db().handle(), insertStatement(QStringLiteral("Customers"), customerInsertColumns()).toUtf8());
    for (qint64 c = 0; c < customers; ++c) {
        QVariantList v = person(quint64(c), nationalCode(quint64(c)));
        v << QStringLiteral("CUSTOMER") << QVariant() << QStringLiteral("FALSE");
        bindAll(ins, v);
        progress("customers", c + 1, customers);
    }
    w.finish();
    fillSearchIndex(file);
}

void SeededDatabase::fillFull(const QString &file, const BenchSizes &sizes)
{
    using namespace PersianNames;
    BulkWriter w(file);
    sqlite3 *h = w.db().handle();
    // One generator for everything below, drawn in a fixed order.
    Rng rng(m_seed);

    // The shop's settings row with a delay formula, so that every fee a list or payment works out
    // is really computed.
    {
        RawSqlite::Statement settings(h, "INSERT INTO Settings (SET_Delay) VALUES (?)");
        bindAll(settings, {SeededDatabase::DelayFormula});
    }

    // Customers, each followed by its two guarantors.
    {
        RawSqlite::Statement ins(h, insertStatement(QStringLiteral("Customers"), customerInsertColumns()).toUtf8());
        for (qint64 c = 0; c < sizes.customers; ++c) {
            const qint64 code = nationalCode(quint64(c));
            QVariantList v = person(quint64(c), code);
            v << QStringLiteral("CUSTOMER") << QVariant() << QStringLiteral("FALSE");
            bindAll(ins, v);
            for (int g = 0; g < 2; ++g) {
                // Two guarantors per customer from GuarantorBase: customer c's are GuarantorBase +
                // 2c and GuarantorBase + 2c + 1.
                const quint64 n = GuarantorBase + quint64(2 * c + g);
                QVariantList gv = person(n, nationalCode(n));
                gv << QStringLiteral("SPONSOR") << code << QVariant();
                bindAll(ins, gv);
            }
            progress("customers", c + 1, sizes.customers);
        }
    }

    // Goods.
    QList<qint64> fees;
    {
        RawSqlite::Statement groups(h, "INSERT INTO ArticleGroups (ARTG_Code, ARTG_Name) VALUES (?, ?)");
        for (int g = 0; g < articleGroups().size(); ++g)
            bindAll(groups, {qint64(g + 1), articleGroups().at(g)});
        RawSqlite::Statement arts(h, "INSERT INTO Articles (ART_Code, ART_Name, ART_Description, ART_Scale, ART_Fee, "
                                     "ART_Image_FileName, ART_ARTG_Code) VALUES (?, ?, ?, ?, ?, ?, ?)");
        for (qint64 a = 0; a < sizes.articles; ++a) {
            const qint64 group = rng.below(articleGroups().size());
            // A whole number of millions from 20 to 900 million, kept by article index as the
            // total of each invoice that sells it.
            const qint64 fee = rng.between(20, 900) * 1'000'000;
            fees << fee;
            bindAll(arts, {a + 1, QStringLiteral("%1 %2").arg(articleGroups().at(group), rng.pick(articleNames())),
                           QStringLiteral("گارانتی %1 ماهه").arg(rng.between(6, 24)), QStringLiteral("عدد"), fee,
                           QString(), group + 1});
        }
    }

    // Invoices with one line each; every third invoice is sold on installments and has its schedule.
    const qint64 scheduled = qMin((sizes.invoices + 2) / 3, sizes.installments / 2);
    // Schedules are at most a third of the invoices and at most half the installment rows, so base
    // is at least 2. The first `extra` schedules take one row more, so the lengths add up to
    // installments.
    const qint64 base = scheduled > 0 ? sizes.installments / scheduled : 0;
    const qint64 extra = scheduled > 0 ? sizes.installments % scheduled : 0;
    // Paired schedules take spread rows more and then fewer, so lengths differ while each pair's
    // sum stays the same. spread ≤ base − 2 keeps every schedule at 2 rows or more, so n ≥ 1.
    // Example: 1,000 rows over 100 schedules gives base 10 and spread 3, so lengths alternate 13
    // and 7.
    const qint64 spread = qMax<qint64>(0, qMin<qint64>(3, base - 2));
    // At most every other invoice, and three quarters of the stock rows left after one opening row
    // per article.
    const qint64 deliveries = qMin(sizes.invoices / 2, qMax<qint64>(0, (sizes.stockRows - sizes.articles) * 3 / 4));
    // Only rows due before this day can be paid.
    const Jalali today{1403, 9, 1};
    const QString paid = QStringLiteral("پرداخت شد"), unpaid = QStringLiteral("پرداخت نشده");
    const QString isTrue = QStringLiteral("TRUE"), isFalse = QStringLiteral("FALSE"), none;
    {
        RawSqlite::Statement inv(h, insertStatement(QStringLiteral("InvoiceList"),
                                                    {QStringLiteral("INVL_No"), QStringLiteral("INVL_Date"), QStringLiteral("INVL_Total_Price"),
                                                     QStringLiteral("INVL_Pay_Fee"), QStringLiteral("INVL_INSM_Num"), QStringLiteral("INVL_INSM_Fee"),
                                                     QStringLiteral("INVL_Pay_Day"), QStringLiteral("INVL_Start_Date"), QStringLiteral("INVL_Cheque_Print"),
                                                     QStringLiteral("INVL_Installmented"), QStringLiteral("INVL_CUST_Code")})
                                        .toUtf8());
        RawSqlite::Statement line(h, "INSERT INTO InvoiceData (INVD_Row, INVD_ART_Code, INVD_QTY, INVD_Fee, INVD_INVL_No) VALUES (?, ?, ?, ?, ?)");
        RawSqlite::Statement insm(h, insertStatement(QStringLiteral("Installments"),
                                                     {QStringLiteral("INSM_ID"), QStringLiteral("INSM_Row"), QStringLiteral("INSM_Date"),
                                                      QStringLiteral("INSM_Total_Price"), QStringLiteral("INSM_Num"), QStringLiteral("INSM_Fee"),
                                                      QStringLiteral("INSM_Year"), QStringLiteral("INSM_Month"), QStringLiteral("INSM_Day"),
                                                      QStringLiteral("INSM_TDate"), QStringLiteral("INSM_Status"), QStringLiteral("INSM_Pay_Date"),
                                                      QStringLiteral("INSM_Payed_Fee"), QStringLiteral("INSM_Delay_Day"), QStringLiteral("INSM_Delay_Fee"),
                                                      QStringLiteral("INSM_Pay_Time"), QStringLiteral("INSM_Tracking_Code"), QStringLiteral("INSM_Pay_Mode"),
                                                      QStringLiteral("INSM_Pay_Description"), QStringLiteral("INSM_INVL_No"), QStringLiteral("INSM_SMS_Sended"),
                                                      QStringLiteral("INSM_CUST_Code")})
                                         .toUtf8());
        RawSqlite::Statement stock(h, "INSERT INTO Stocks (STOK_ID, STOK_Serial, STOK_Comment, STOK_QTY, STOK_ART_Code, "
                                      "STOK_CUST_Code, STOK_DOC_No, STOK_DOC_Date, STOK_DOC_Type) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        qint64 stockId = 0, insmId = 0, k = 0, deliveryNo = 0;
        // One opening balance of 100 to 500 units per article while stock rows remain.
        for (qint64 a = 0; a < sizes.articles && stockId < sizes.stockRows; ++a)
            bindAll(stock, {++stockId, QString(), QStringLiteral("موجودی اول دوره"), rng.between(100, 500), a + 1, QVariant(),
                            qint64(1), QStringLiteral("1398/01/01"), QStringLiteral("FIRST")});

        for (qint64 i = 0; i < sizes.invoices; ++i) {
            const qint64 no = i + 1;
            // The code of a random stored customer.
            const qint64 customer = nationalCode(quint64(rng.below(sizes.customers)));
            const Jalali date = Jalali::random(rng, 1398, 1404);
            const qint64 article = rng.below(sizes.articles);
            const qint64 total = fees.at(article);
            // Every third invoice until the number of schedules is reached; k counts the schedules
            // made.
            const bool onInstallments = i % 3 == 0 && k < scheduled;
            // A cash sale keeps n 0, the whole total as prepayment and fee 0.
            qint64 n = 0, prepay = total, fee = 0;
            const int payDay = int(rng.between(1, 28));
            if (onInstallments) {
                qint64 rows = base + (k < extra ? 1 : 0);
                if (k < scheduled - scheduled % 2)
                    rows += (k % 2 == 0) ? spread : -spread;
                n = rows - 1;
                // 30% down, then the rest plus 3% per installment spread over n, both rounded up
                // to thousands: a total of 100,000,000 with n 12 gives 30,000,000 down and
                // 70,000,000 × 1.36 / 12 = 7,933,333.3, so 7,934,000.
                prepay = roundUpToThousand(double(total) * 0.3);
                fee = roundUpToThousand(double(total - prepay) * (1.0 + 0.03 * double(n)) / double(n));
            }
            bindAll(inv, {no, date.text(), total, prepay, n, fee, qint64(payDay), date.text(), isFalse,
                          onInstallments ? isTrue : isFalse, customer});
            bindAll(line, {qint64(1), article + 1, qint64(1), total, no});
            if (onInstallments) {
                // Row 0 is the prepayment, paid on the sale's date; it has the sale's year and
                // month but the pay day.
                bindAll(insm, {++insmId, qint64(0), date.text(), total, n, prepay, qint64(date.y), qint64(date.m), qint64(payDay),
                               date.text(), paid, date.text(), QString::number(prepay), QStringLiteral("0"), QStringLiteral("0"),
                               QStringLiteral("10:30:00"), none, payModes().at(0), none, no, isFalse, customer});
                const Jalali first{date.y, date.m, payDay};
                // Most customers pay every installment due so far; some stop at one and stay in arrears.
                bool paying = true;
                for (qint64 r = 1; r <= n; ++r) {
                    // Due on the pay day of each following month; payDay ≤ 28 fits every month
                    // that plusMonths lands on.
                    const Jalali due = first.plusMonths(int(r));
                    // Once a 1-in-40 draw stops a customer, every later row stays unpaid.
                    paying = paying && rng.below(40) != 0;
                    const bool isPaid = paying && due < today;
                    bindAll(insm, {++insmId, r, date.text(), total, n, fee, qint64(due.y), qint64(due.m), qint64(payDay), due.text(),
                                   isPaid ? paid : unpaid, isPaid ? due.text() : none,
                                   isPaid ? QString::number(fee) : QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                                   isPaid ? QStringLiteral("11:45:00") : none, isPaid ? digits(rng, 12) : none,
                                   isPaid ? rng.pick(payModes()) : none, none, no, isFalse, customer});
                }
                ++k;
            }
            // One unit out with serial SN-<invoice number> on even invoices, numbered in order
            // until the deliveries are made.
            if (i % 2 == 0 && deliveryNo < deliveries)
                bindAll(stock, {++stockId, QStringLiteral("SN-%1").arg(no), QString(), qint64(-1), article + 1, customer,
                                ++deliveryNo, date.text(), QStringLiteral("DELIVERY")});
            progress("invoices", i + 1, sizes.invoices);
        }
        // Purchases fill the rest of the stock rows, five lines to a document.
        for (qint64 buyNo = 0; stockId < sizes.stockRows; ++buyNo)
            bindAll(stock, {++stockId, QString(), QString(), rng.between(10, 50), rng.below(sizes.articles) + 1, QVariant(),
                            buyNo / 5 + 1, Jalali::random(rng, 1398, 1404).text(), QStringLiteral("BUY")});
    }
    // Commits and rebuilds the indexes before the search index is filled through Qt.
    w.finish();
    fillSearchIndex(file);
}
