/*
 * Adds three users, all with one password, each with a generated photo, and three unsent reminder
 * SMS rows to the given database.
 */
#include "TestPictures.h"
#include "SampleData.h"
#include "data/Sql.h"
#include "shell/PasswordHasher.h"

#include <QColor>
#include <QImage>
#include <QPainter>

namespace {
// A square of `colour` with `letter` centred on it in white, returned as PNG bytes.
QByteArray photo(const QColor &colour, const QString &letter)
{
    QImage img(96, 96, QImage::Format_ARGB32);
    img.fill(colour);
    QPainter p(&img);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(48);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, letter);
    p.end();
    return TestPictures::png(img);
}
} // namespace

void SampleData::fill(const QSqlDatabase &db)
{
    // The hash is made once and stored for every user, so all three log in with password().
    const QString hash = PasswordHasher::hash(password());
    struct U {
        int no;
        const char *id;
        QString email, name, family, roll;
        QColor colour;
    };
    // Roles are stored as the text "0", "1" and "2". Each photo shows the first letter of the
    // user's name, and its file name is the user id plus ".png".
    const U users[] = {
        {1, "admin", "admin@shop.ir", QStringLiteral("مدیریت"), QStringLiteral("فروشگاه"), "0", QColor(0xE2, 0x00, 0x1A)},
        {2, "sales", "sales@shop.ir", QStringLiteral("رضا"), QStringLiteral("احمدی"), "1", QColor(0x1F, 0x49, 0x7C)},
        {3, "viewer", "viewer@shop.ir", QStringLiteral("مریم"), QStringLiteral("کریمی"), "2", QColor(0x5C, 0xB8, 0x5C)},
    };
    for (const U &u : users)
        Sql::run(db,
                 QStringLiteral("INSERT INTO Users (USER_No, USER_ID, USER_Email, USER_Name, USER_Family, USER_Password, "
                                "USER_Roll, USER_Photo_FileName, USER_Photo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {u.no, QString::fromLatin1(u.id), u.email, u.name, u.family, hash, u.roll,
                  QString::fromLatin1(u.id) + QStringLiteral(".png"), photo(u.colour, u.name.left(1))});
    // SMS IDs are 1 to 3 in array order; every row has the same text and date, and SMS_Sended is
    // the text "FALSE".
    const char *numbers[] = {"09121234567", "09351234567", "09191234567"};
    int id = 1;
    for (const char *n : numbers)
        Sql::run(db, QStringLiteral("INSERT INTO SMSList (SMS_ID, SMS_To, SMS_Message, SMS_Date, SMS_Sended) VALUES (?, ?, ?, ?, ?)"),
                 {id++, QString::fromLatin1(n), QStringLiteral("یادآوری قسط"), QStringLiteral("2026-12-20 09:00:00"),
                  QStringLiteral("FALSE")});
}
