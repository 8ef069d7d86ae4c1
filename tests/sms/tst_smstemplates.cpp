/*
 * Tests SmsTemplates: placeholder substitution by ApplySMSTemplate, and the text form of a send
 * moment read back by ParseSendMoment. Each applyTemplate row picks its values by the greeting
 * column, either greeting values from a first and family name or reminder values from a fixed
 * Reminder. The send-moment tests check a fixed "yyyy-MM-dd HH:mm:ss" text that round-trips
 * exactly, does not follow the default locale, and refuses every other shape.
 */
#include "settings/SettingsStore.h"
#include "sms/SmsTemplates.h"

#include <QtTest>

namespace {
// Only sex and name vary between rows; the other fields are fixed, so the expected texts reuse
// them, e.g. [INSMNO] gives 3, [INSMQTY] gives 12 and [INSMFEE] gives 1500000.
SmsTemplates::Reminder reminder(const QString &sex, const QString &name)
{
    SmsTemplates::Reminder r;
    r.customerSex = sex;
    r.customerCode = QStringLiteral("0012345679");
    r.customerName = name;
    r.invoiceNo = QStringLiteral("12");
    r.row = 3;
    r.count = 12;
    r.dueDate = QStringLiteral("1396/01/10");
    r.fee = 1500000;
    return r;
}
} // namespace

class SmsTemplatesTest : public QObject
{
    Q_OBJECT
private slots:
    void applyTemplate_data();
    void applyTemplate();
    void sendMomentReadsBack_data();
    void sendMomentReadsBack();
    void sendMomentIgnoresTheLocale();
    void parseRefusesOtherForms_data();
    void parseRefusesOtherForms();
};

void SmsTemplatesTest::applyTemplate_data()
{
    QTest::addColumn<bool>("greeting");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("templateText");
    QTest::addColumn<QString>("expected");
    const QString ali = QStringLiteral("علی رضایی");
    QTest::newRow("name three ways") << false << "آقا" << ali << "[name] و [Name] و [NAME]"
                                     << "علی رضایی و علی رضایی و علی رضایی";
    QTest::newRow("two lines") << false << "آقا" << ali << "سلام\r\n[NAME]" << "سلام\nعلی رضایی";
    // [SEX] is not the stored value: "آقا" becomes "آقای", while both "خانم" and an empty sex give
    // "خانم".
    QTest::newRow("man") << false << "آقا" << ali << "[SEX]" << "آقای";
    QTest::newRow("woman") << false << "خانم" << ali << "[SEX]" << "خانم";
    QTest::newRow("no sex chosen") << false << "" << ali << "[sex]" << "خانم";
    // Greeting rows carry the name as "first|family"; applyTemplate splits it, and [NAME] joins
    // the two parts with one space.
    QTest::newRow("greeting title") << true << "آقا" << "علی|رضایی" << "[SEX] [NAME]" << "آقای علی رضایی";
    QTest::newRow("every reminder placeholder")
        << false << "آقا" << ali << "[SEX]|[MELI]|[NAME]|[INVOICE]|[INSMNO]|[INSMQTY]|[INSMDATE]|[INSMFEE]"
        << "آقای|0012345679|علی رضایی|12|3|12|1396/01/10|1500000";
    // Greeting values fill only the name and sex placeholders; reminder placeholders stay as
    // typed.
    QTest::newRow("greeting leaves reminder placeholders") << true << "خانم" << "علی|رضایی"
                                                           << "[INSMNO] [MELI] [NAME]" << "[INSMNO] [MELI] علی رضایی";
    // Only a whole placeholder name inside a closed pair of brackets is replaced; a longer name,
    // an unknown one or a missing "]" is left as is.
    QTest::newRow("other bracketed text stays") << false << "آقا" << ali << "[NAMES] [FEE] [name" << "[NAMES] [FEE] [name";
    // A replacement consumes only its own brackets, so brackets around or after it stay.
    QTest::newRow("brackets around and beside") << false << "آقا" << ali << "[[NAME]][SEX][" << "[علی رضایی]آقای[";
    QTest::newRow("placeholder cut at the end") << false << "آقا" << ali << "[SEX] [INSMFE" << "آقای [INSMFE";
    // Compared case-folded, as Qt folds: the long s folds to "s".
    QTest::newRow("case-folded letters") << false << "آقا" << ali << QStringLiteral("[\u017FEX]") << "آقای";
    // The result is trimmed of leading and trailing spaces and control characters, and "\r\n"
    // becomes "\n" as in the "two lines" row.
    QTest::newRow("trimmed of spaces and control characters")
        << false << "آقا" << ali << QStringLiteral("\t\u0001 [NAME] \r\n\u0002") << "علی رضایی";
    // A value is searched by the later steps only: [INVOICE] after [NAME], [SEX] before it.
    QTest::newRow("value searched by later steps") << false << "آقا" << "[SEX] [INVOICE] [NAME]" << "[NAME]"
                                                   << "[SEX] 12 [NAME]";
    // The stored default uses "\n"; turning it into "\r\n" checks it through the same line-ending
    // handling as typed text.
    QTest::newRow("default reminder")
        << false << "آقا" << ali << SettingsStore::defaultScheduleText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"))
        << "جناب آقای علی رضایی\nباسلام؛\nسررسید قسط 3م شما\nدرتاریخ 1396/01/10 به مبلغ\n1500000 می باشد.\n"
           "لطفاً نسبت به پرداخت آن اقدام نمایید.\nباتشکر";
    // Greetings: first name and family name apart, "|" between them.
    QTest::newRow("default greeting") << true << "خانم" << " مریم | احمدی  " << SettingsStore::defaultHappyBirthdayText()
                                      << "جناب خانم مریم احمدی زادروزتان خجسته باد.";
}

void SmsTemplatesTest::applyTemplate()
{
    QFETCH(bool, greeting);
    QFETCH(QString, sex);
    QFETCH(QString, name);
    QFETCH(QString, templateText);
    QFETCH(QString, expected);
    SmsTemplates::Values values;
    if (greeting) {
        // section(0, 0) is the text before the first "|" and section(1) the rest; a name with no
        // "|" gives an empty family name.
        values = SmsTemplates::greetingValues(sex, name.section(QLatin1Char('|'), 0, 0), name.section(QLatin1Char('|'), 1));
    } else {
        values = SmsTemplates::reminderValues(reminder(sex, name));
    }
    QCOMPARE(SmsTemplates::ApplySMSTemplate(templateText, values), expected);
}

void SmsTemplatesTest::sendMomentReadsBack_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("text");
    QTest::newRow("reminder") << QDateTime(QDate(2017, 3, 20), QTime(9, 0)) << "2017-03-20 09:00:00";
    QTest::newRow("greeting") << QDateTime(QDate(2024, 12, 31), QTime(8, 0)) << "2024-12-31 08:00:00";
    QTest::newRow("afternoon with seconds") << QDateTime(QDate(2025, 1, 2), QTime(23, 5, 7)) << "2025-01-02 23:05:07";
}

void SmsTemplatesTest::sendMomentReadsBack()
{
    QFETCH(QDateTime, moment);
    QFETCH(QString, text);
    QCOMPARE(SmsTemplates::SendMomentText(moment), text);
    // The text must also stay within 30 characters.
    QVERIFY(text.size() <= 30);
    QCOMPARE(SmsTemplates::ParseSendMoment(text), moment);
}

void SmsTemplatesTest::sendMomentIgnoresTheLocale()
{
    // The scope guard restores the default locale even when a failed QCOMPARE returns from the
    // test early, so later tests see the original locale.
    const QLocale saved;
    auto restore = qScopeGuard([saved] { QLocale::setDefault(saved); });
    // A Persian default locale writes its own digits, so an ASCII text here shows the moment is
    // formatted and parsed without the default locale.
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    const QDateTime moment(QDate(2017, 3, 20), QTime(9, 0));
    QCOMPARE(SmsTemplates::SendMomentText(moment), QStringLiteral("2017-03-20 09:00:00"));
    QCOMPARE(SmsTemplates::ParseSendMoment(QStringLiteral("2017-03-20 09:00:00")), moment);
}

void SmsTemplatesTest::parseRefusesOtherForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("slashes") << "2017/03/20 09:00:00";
    QTest::newRow("no seconds") << "2017-03-20 09:00";
    QTest::newRow("single-digit hour") << "2017-03-20 9:00:00";
    // Right shape, but 30 February is no date, so the parse must still fail.
    QTest::newRow("day the month lacks") << "2017-02-30 09:00:00";
    QTest::newRow("Persian digits") << "۲۰۱۷-۰۳-۲۰ ۰۹:۰۰:۰۰";
    QTest::newRow("trailing text") << "2017-03-20 09:00:00 AM";
}

void SmsTemplatesTest::parseRefusesOtherForms()
{
    QFETCH(QString, text);
    // Refusal is signalled by an invalid QDateTime, not by an error value.
    QVERIFY(!SmsTemplates::ParseSendMoment(text).isValid());
}

QTEST_GUILESS_MAIN(SmsTemplatesTest)
#include "tst_smstemplates.moc"
