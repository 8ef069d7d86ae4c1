#include "RawSide.h"

#include <QFile>
#include <filesystem>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace {
void bindValue(RawSqlite::Statement &st, int pos, const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int: st.bind(pos, std::int64_t(v.toLongLong())); break;
    case QMetaType::Double: st.bind(pos, v.toDouble()); break;
    case QMetaType::UnknownType: st.bindNull(pos); break;
    default: st.bind(pos, v.toString()); break;
    }
}

QStringList rowsOf(RawSqlite::Statement &st, int firstColumn = 0)
{
    QStringList texts;
    while (st.step()) {
        QStringList row;
        for (int c = firstColumn; c < st.columnCount(); ++c)
            row << st.text(c);
        texts << row.join(QLatin1Char('|'));
    }
    return texts;
}
} // namespace

RawSide::RawSide(const QString &file) : m_db(file)
{
    // The program's durability: write-ahead log, a sync at every commit.
    m_db.exec("PRAGMA journal_mode = WAL");
    m_db.exec("PRAGMA synchronous = FULL");
}

void RawSide::insertRows(const QStringList &columns, const QList<QVariantList> &rows)
{
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    m_db.exec("BEGIN");
    try {
        RawSqlite::Statement st(m_db.handle(), QStringLiteral("INSERT INTO Customers (%1) VALUES (%2)")
                                                   .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))
                                                   .toUtf8());
        for (const QVariantList &row : rows) {
            for (int i = 0; i < row.size(); ++i)
                bindValue(st, i + 1, row.at(i));
            st.run();
        }
    } catch (...) {
        m_db.exec("ROLLBACK");
        throw;
    }
    m_db.exec("COMMIT");
}

QStringList RawSide::firstScreen(const QStringList &columns, int rows)
{
    RawSqlite::Statement st(m_db.handle(), QStringLiteral("SELECT %1 FROM Customers WHERE CUST_Type = ? "
                                                          "ORDER BY CUST_Code, rowid LIMIT ?")
                                               .arg(columns.join(QStringLiteral(", ")))
                                               .toUtf8());
    st.bind(1, "CUSTOMER").bind(2, std::int64_t(rows));
    return rowsOf(st);
}

QString RawSide::screenAt(const QStringList &columns, const QString &name, int rows)
{
    bool isNumber = false;
    const qint64 code = name.toLongLong(&isNumber);
    RawSqlite::Statement find(m_db.handle(), "SELECT CUST_Code, rowid FROM Customers WHERE CUST_Type = ? AND "
                                             "(CUST_Code = ? OR CUST_Name = ? OR CUST_Family = ?) "
                                             "ORDER BY CUST_Code DESC, rowid DESC LIMIT 1");
    find.bind(1, "CUSTOMER").bind(3, name).bind(4, name);
    if (isNumber)
        find.bind(2, std::int64_t(code));
    else
        find.bind(2, name);
    if (!find.step())
        return QString();
    const std::int64_t foundCode = find.integer(0), rowid = find.integer(1);
    RawSqlite::Statement screen(m_db.handle(), QStringLiteral("SELECT CUST_Code, %1 FROM Customers WHERE CUST_Type = ? AND "
                                                              "(CUST_Code > ? OR (CUST_Code = ? AND rowid >= ?)) "
                                                              "ORDER BY CUST_Code, rowid LIMIT ?")
                                                   .arg(columns.join(QStringLiteral(", ")))
                                                   .toUtf8());
    screen.bind(1, "CUSTOMER").bind(2, foundCode).bind(3, foundCode).bind(4, rowid).bind(5, std::int64_t(rows));
    const QStringList texts = rowsOf(screen, 1);
    return texts.isEmpty() ? QString() : QString::number(foundCode);
}

int RawSide::like(const QStringList &columns, const QString &word)
{
    QStringList terms;
    for (const QString &c : columns)
        terms << c + QStringLiteral(" LIKE ?");
    RawSqlite::Statement st(m_db.handle(), QStringLiteral("SELECT rowid FROM Customers WHERE CUST_Type = ? AND (%1)")
                                               .arg(terms.join(QStringLiteral(" OR ")))
                                               .toUtf8());
    st.bind(1, "CUSTOMER");
    const QString pattern = QLatin1Char('%') + word + QLatin1Char('%');
    for (int i = 0; i < columns.size(); ++i)
        st.bind(i + 2, pattern);
    int n = 0;
    while (st.step())
        ++n;
    return n;
}

void RawSide::copyWithSync(const QString &from, const QString &to)
{
    std::error_code ec;
    std::filesystem::copy_file(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(),
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec)
        throw std::runtime_error("copy: " + ec.message());
    const int fd = ::open(QFile::encodeName(to).constData(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) {
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error("fsync failed");
    }
    ::close(fd);
}

qint64 RawSide::readOnce(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + file.toStdString());
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    qint64 total = 0;
    for (qint64 n; (n = f.read(chunk.data(), chunk.size())) > 0;)
        total += n;
    return total;
}
