/*
 * Makes and rotates safety copies of the database taken before a restore. make takes a fresh
 * folder from folderFor, writes and checks a backup into it through DatabaseBackup, and removes
 * the folder if that fails. After a success it calls prune, which keeps only the kKept newest
 * copies in the order folders() gives. Folder names carry the Jalali date and time at fixed width,
 * so sorting the names sorts the copies.
 */
#include "RestoreSafetyCopy.h"
#include "AppFolders.h"

#include <QCalendar>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

QString RestoreSafetyCopy::root() { return QDir(AppFolders::AppFolder()).filePath(QStringLiteral("BeforeRestore")); }

QString RestoreSafetyCopy::folderFor(const QDateTime &moment)
{
    static const QCalendar jalali(QCalendar::System::Jalali);
    const QCalendar::YearMonthDay d = jalali.partsFromDate(moment.date());
    // Year 1405, month 9, day 22 at 14:30 gives "1405-09-22-1430". The zero padding keeps this
    // part 15 characters long, which folders() relies on.
    const QString base = QStringLiteral("%1-%2-%3-%4")
                             .arg(d.year, 4, 10, QLatin1Char('0'))
                             .arg(d.month, 2, 10, QLatin1Char('0'))
                             .arg(d.day, 2, 10, QLatin1Char('0'))
                             .arg(moment.time().toString(QStringLiteral("HHmm")));
    const QDir dir(root());
    QString name = base;
    // The first free name is taken: when "…-1430" and "…-1430-2" exist, the result is "…-1430-3".
    for (int n = 2; dir.exists(name); ++n)
        name = base + QStringLiteral("-%1").arg(n);
    return dir.filePath(name);
}

QString RestoreSafetyCopy::make(const QString &databaseFile, const QDateTime &moment, QString *error,
                                const DatabaseBackup::Progress &progress, const DatabaseBackup::Cancelled &cancelled)
{
    const QString folder = folderFor(moment);
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("پوشه %1 ساخته نشد.").arg(folder);
        return QString();
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString target = DatabaseBackup::BackupFile(folder);
    // The copy is checked as it is written (whole, its page count, this program's schema).
    if (!DatabaseBackup::WriteBackup(databaseFile, target, error, progress, cancelled)) {
        // A failed or cancelled write removes the whole folder, so folders() never lists a
        // half-made copy.
        QDir(folder).removeRecursively();
        return QString();
    }
    // The new copy is the newest, so prune cannot delete it.
    prune();
    return folder;
}

QStringList RestoreSafetyCopy::folders()
{
    static const QRegularExpression name(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}-\\d{4}(-\\d+)?$"));
    QStringList out;
    const QDir dir(root());
    // Named by date and time, so the name orders them; a later copy of the same minute has a suffix.
    QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Sorts by the 15-character date and time, newest first, then by the number after the '-' at
    // index 15. A name without a suffix gives toInt 0, so "-3" comes before "-2", which comes
    // before the plain name.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const QString ka = a.left(15), kb = b.left(15);
        if (ka != kb)
            return ka > kb;
        return a.mid(16).toInt() > b.mid(16).toInt();
    });
    // Folders whose names do not match the pattern are left out, so prune never touches them.
    for (const QString &n : names)
        if (name.match(n).hasMatch())
            out << dir.filePath(n);
    return out;
}

void RestoreSafetyCopy::prune()
{
    const QStringList all = folders();
    // Deletes everything from index kKept on: with five copies, the two oldest go.
    for (qsizetype i = kKept; i < all.size(); ++i)
        QDir(all[i]).removeRecursively();
}
