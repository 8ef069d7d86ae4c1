/*
 * Holds the fixed Persian word lists, one per function. Each list is built once in a
 * function-local static on its first call and handed out by const reference, so every caller
 * shares one list that lives for the rest of the program. None of the functions takes arguments or
 * shares state, so they can be called in any order. C++ guarantees that each static is initialised
 * exactly once, even if first calls race on several threads.
 */
#include "PersianNames.h"

namespace PersianNames {

// Twenty-eight given names. Several of them begin a family name below: محمد in محمدی and پورمحمد,
// حسین in حسینی, احمد in احمدی, رضا in رضایی, اکبر in اکبری, ابراهیم in ابراهیمی and فرهاد in
// فرهادی. A prefix or substring search for one of these given names therefore also matches people
// by their family name.
const QStringList &maleNames()
{
    // "مهرداد" (six letters) is the name the search figures type.
    static const QStringList l = {
        QStringLiteral("علی"),    QStringLiteral("محمد"),   QStringLiteral("حسین"),   QStringLiteral("رضا"),
        QStringLiteral("مهدی"),   QStringLiteral("امیر"),   QStringLiteral("حسن"),    QStringLiteral("سعید"),
        QStringLiteral("مجید"),   QStringLiteral("جواد"),   QStringLiteral("احمد"),   QStringLiteral("مهرداد"),
        QStringLiteral("کامران"), QStringLiteral("بهروز"),  QStringLiteral("فرهاد"),  QStringLiteral("داوود"),
        QStringLiteral("ابراهیم"), QStringLiteral("مصطفی"), QStringLiteral("یوسف"),   QStringLiteral("کاوه"),
        QStringLiteral("بابک"),   QStringLiteral("پژمان"),  QStringLiteral("سیاوش"),  QStringLiteral("نادر"),
        QStringLiteral("هادی"),   QStringLiteral("وحید"),   QStringLiteral("مسعود"),  QStringLiteral("اکبر"),
    };
    return l;
}

// Twenty female given names. None of them contains a male name from the list above, and none is
// contained in one, so the two lists never answer the same search text.
const QStringList &femaleNames()
{
    static const QStringList l = {
        QStringLiteral("فاطمه"), QStringLiteral("زهرا"),  QStringLiteral("مریم"),  QStringLiteral("سارا"),
        QStringLiteral("نرگس"),  QStringLiteral("لیلا"),  QStringLiteral("مینا"),  QStringLiteral("شیرین"),
        QStringLiteral("الهام"), QStringLiteral("نازنین"), QStringLiteral("سمیرا"), QStringLiteral("پریسا"),
        QStringLiteral("مهسا"),  QStringLiteral("نسرین"), QStringLiteral("طاهره"), QStringLiteral("معصومه"),
        QStringLiteral("فرشته"), QStringLiteral("آزاده"), QStringLiteral("یاسمن"), QStringLiteral("هانیه"),
    };
    return l;
}

// Forty-eight family names. Four of them are a city below with the adjective ending: تهرانی,
// شیرازی, اصفهانی and کرمانی. کشاورز also sits inside the street بلوار کشاورز, so a text search
// run over names and addresses together finds both kinds of row.
const QStringList &familyNames()
{
    static const QStringList l = {
        QStringLiteral("محمدی"),   QStringLiteral("حسینی"),   QStringLiteral("احمدی"),   QStringLiteral("رضایی"),
        QStringLiteral("موسوی"),   QStringLiteral("کریمی"),   QStringLiteral("جعفری"),   QStringLiteral("رحیمی"),
        QStringLiteral("هاشمی"),   QStringLiteral("صادقی"),   QStringLiteral("قاسمی"),   QStringLiteral("نوری"),
        QStringLiteral("ابراهیمی"), QStringLiteral("اکبری"),   QStringLiteral("کاظمی"),   QStringLiteral("حیدری"),
        QStringLiteral("مرادی"),   QStringLiteral("سلیمانی"), QStringLiteral("طاهری"),   QStringLiteral("عباسی"),
        QStringLiteral("نجفی"),    QStringLiteral("یزدانی"),  QStringLiteral("شریفی"),   QStringLiteral("فرهادی"),
        QStringLiteral("بهرامی"),  QStringLiteral("تهرانی"),  QStringLiteral("شیرازی"),  QStringLiteral("اصفهانی"),
        QStringLiteral("کرمانی"),  QStringLiteral("رستمی"),   QStringLiteral("زارعی"),   QStringLiteral("امینی"),
        QStringLiteral("خسروی"),   QStringLiteral("ملکی"),    QStringLiteral("صالحی"),   QStringLiteral("فتحی"),
        QStringLiteral("باقری"),   QStringLiteral("جلالی"),   QStringLiteral("سبحانی"),  QStringLiteral("نظری"),
        QStringLiteral("پورمحمد"), QStringLiteral("قربانی"),  QStringLiteral("میرزایی"), QStringLiteral("دهقان"),
        QStringLiteral("کشاورز"),  QStringLiteral("آقایی"),   QStringLiteral("نیکزاد"),  QStringLiteral("روحانی"),
    };
    return l;
}

// Sixteen cities, all single words.
const QStringList &cities()
{
    static const QStringList l = {
        QStringLiteral("تهران"), QStringLiteral("مشهد"),  QStringLiteral("اصفهان"), QStringLiteral("شیراز"),
        QStringLiteral("تبریز"), QStringLiteral("کرج"),   QStringLiteral("قم"),     QStringLiteral("اهواز"),
        QStringLiteral("رشت"),   QStringLiteral("کرمان"), QStringLiteral("یزد"),    QStringLiteral("همدان"),
        QStringLiteral("ارومیه"), QStringLiteral("زاهدان"), QStringLiteral("ساری"),  QStringLiteral("قزوین"),
    };
    return l;
}

// Twelve streets. Each one starts with its kind, خیابان or بلوار, and has two or three words, as
// in بلوار شهید بهشتی. The spaces are part of each value, so splitting an address on spaces would
// cut a street apart.
const QStringList &streets()
{
    static const QStringList l = {
        QStringLiteral("خیابان آزادی"),  QStringLiteral("خیابان انقلاب"), QStringLiteral("بلوار کشاورز"),
        QStringLiteral("خیابان ولیعصر"), QStringLiteral("خیابان امام"),   QStringLiteral("بلوار معلم"),
        QStringLiteral("خیابان بهار"),   QStringLiteral("خیابان فردوسی"), QStringLiteral("بلوار جمهوری"),
        QStringLiteral("خیابان سعدی"),   QStringLiteral("خیابان حافظ"),   QStringLiteral("بلوار شهید بهشتی"),
    };
    return l;
}

// Twelve occupations, each a single word.
const QStringList &occupations()
{
    static const QStringList l = {
        QStringLiteral("کارمند"), QStringLiteral("آزاد"),   QStringLiteral("معلم"),   QStringLiteral("راننده"),
        QStringLiteral("پرستار"), QStringLiteral("مهندس"),  QStringLiteral("کاسب"),   QStringLiteral("بازنشسته"),
        QStringLiteral("کارگر"),  QStringLiteral("پزشک"),   QStringLiteral("نظامی"),  QStringLiteral("حسابدار"),
    };
    return l;
}

// Ten workplaces, most with inner spaces. امام appears both here, in بیمارستان امام, and in the
// street خیابان امام.
const QStringList &workplaces()
{
    static const QStringList l = {
        QStringLiteral("شرکت فولاد"),     QStringLiteral("آموزش و پرورش"), QStringLiteral("بیمارستان امام"),
        QStringLiteral("شهرداری"),        QStringLiteral("بانک ملی"),      QStringLiteral("اداره برق"),
        QStringLiteral("فروشگاه شخصی"),   QStringLiteral("شرکت نفت"),      QStringLiteral("دانشگاه آزاد"),
        QStringLiteral("کارخانه نساجی"),
    };
    return l;
}

// Ten article groups. Several of them, such as لپ تاپ and یخچال و فریزر, hold inner spaces.
const QStringList &articleGroups()
{
    static const QStringList l = {
        QStringLiteral("یخچال و فریزر"), QStringLiteral("ماشین لباسشویی"), QStringLiteral("تلویزیون"),
        QStringLiteral("اجاق گاز"),      QStringLiteral("جاروبرقی"),       QStringLiteral("کولر"),
        QStringLiteral("گوشی همراه"),    QStringLiteral("لپ تاپ"),         QStringLiteral("مبلمان"),
        QStringLiteral("فرش"),
    };
    return l;
}

// Ten article names, several of them two words with a space between.
const QStringList &articleNames()
{
    static const QStringList l = {
        QStringLiteral("مدل نقره ای"), QStringLiteral("مدل سفید"),  QStringLiteral("مدل مشکی"),
        QStringLiteral("سری ممتاز"),   QStringLiteral("سری اقتصادی"), QStringLiteral("طرح جدید"),
        QStringLiteral("سایز بزرگ"),   QStringLiteral("سایز متوسط"), QStringLiteral("دیجیتال"),
        QStringLiteral("هوشمند"),
    };
    return l;
}

// Five ways of paying, three of them holding spaces.
const QStringList &payModes()
{
    static const QStringList l = {
        QStringLiteral("پرداخت نقدی"), QStringLiteral("واریز به حساب"), QStringLiteral("کارت به کارت"),
        QStringLiteral("کارتخوان"),    QStringLiteral("حواله اینترنتی"),
    };
    return l;
}

} // namespace PersianNames
