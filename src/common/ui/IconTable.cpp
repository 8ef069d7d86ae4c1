#include "IconTable.h"

#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QSvgRenderer>

namespace {

struct Entry {
    char32_t glyph;
    const char *icon; // file name of the Tabler icon, without ".svg"
};

// The one table of icon glyphs. scripts/setup reads the icon names from these lines
// (the form {U'\x....', "name"}) to copy just these files out of the icon package.
const Entry kTable[] = {
    // Glyphs of the program's captions.
    {U'\x0537', "plus"},               // Է افزودن، ثبت فاکتور، ثبت خرید، افزودن تصویر
    {U'\x053F', "printer"},            // Կ چاپ لیست، چاپ فاکتور، دفترچه اقساط
    {U'\x0556', "search"},             // Ֆ جستجو
    {U'\x0444', "search"},             // ф جستجو
    {U'\x048C', "eye"},                // Ҍ مشاهده، مشاهده سند، انتخاب
    {U'\x052B', "edit"},               // ԫ ویرایش، درج فرمول
    {U'\x0392', "trash"},              // Β پاک کردن
    {U'\x04D2', "refresh"},            // Ӓ بروز رسانی
    {U'\x047A', "list-details"},       // Ѻ لیست مشتری ها، لیست محصولات، کالاهای تحویلی
    {U'\x03DA', "circle-plus"},        // Ϛ افزودن چک، افزودن ضامن، افزودن مدرک
    {U'\x03F9', "pencil"},             // Ϲ ویرایش ضامن
    {U'\x03FC', "eye"},                // ϼ مشاهده چک، مشاهده ضامن، مشاهده مدرک
    {U'\x03F1', "circle-minus"},       // ϱ حذف چک، حذف ضامن، حذف مدرک
    {U'\x0581', "clipboard-list"},     // ց موجودی اول دوره، خرید کالا، برگشت از خرید
    {U'\x0455', "arrow-back-up"},      // ѕ انصراف، برگشت خرید
    {U'\x0386', "folder-open"},        // Ά مسیر پشتیبان، مسیر بازیابی، انتخاب فایل
    {U'\x037F', "device-floppy"},      // Ϳ ذخیره
    {U'\x02E3', "cash"},               // ˣ پرداخت شد
    {U'\x049A', "file-spreadsheet"},   // Қ ارسال به اکسل
    {U'\x0443', "calculator"},         // у محاسبه فرمول
    {U'\x0582', "building-warehouse"}, // ւ انبار کالا
    {U'\x044C', "package"},            // ь موجودی اولیه
    {U'\x044A', "file-invoice"},       // ъ فاکتور فروش
    {U'\x0433', "shopping-cart"},      // г فروش ها
    {U'\x0428', "report-analytics"},   // Ш گزارشات
    {U'\x03BE', "database"},           // ξ اطلاعات پایه
    {U'\x0331', "report-money"},       // ̱ صورت وضعیت مشتری
    {U'\x0510', "report-money"},       // Ԑ صورت وضعیت مشتری
    {U'\x02BE', "user-plus"},          // ʾ افزودن کاربر جدید
    {U'\x0437', "message-check"},      // з تست سامانه
    {U'\x02DB', "send"},               // ˛ ارسال
    {U'\x0377', "minus"},              // ͷ کمینه
    {U'\x0376', "square"},             // Ͷ بیشینه
    // Marks of the program's own menu, title bars and save buttons.
    {U'\x2302', "home"},               // ⌂ خانه
    {U'\x263A', "users"},              // ☺ کاربرها
    {U'\x2699', "settings"},           // ⚙ تنظیمات
    {U'\x2139', "info-circle"},        // ℹ درباره ما
    {U'\x23FB', "logout"},             // ⏻ خروج
    {U'\x2714', "check"},              // ✔ ذخیره مشخصات، ذخیره تنظیمات
    {U'\x2713', "check"},              // ✓ تایید
    {U'\x2715', "x"},                  // ✕ بستن
    {U'\x26DF', "truck-delivery"},     // ⛟ تحویل کالا
};

QString resourcePath(const QString &icon) { return QStringLiteral(":/icons/") + icon + QStringLiteral(".svg"); }

using CodePoints = QList<uint>;

QString fromCodePoints(const uint *begin, qsizetype count)
{
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(begin), count);
}

bool isSymbolToken(const CodePoints &token)
{
    for (uint c : token)
        if (!IconTable::isSymbol(c))
            return false;
    return !token.isEmpty();
}

bool isSpace(uint c) { return QChar::isSpace(char32_t(c)); }

int gapFor(const QFont &font) { return qMax(4, QFontInfo(font).pixelSize() * 2 / 5); }

} // namespace

static void initIconResources() { Q_INIT_RESOURCE(icons); }

bool IconTable::isSymbol(char32_t c)
{
    return (c >= 0x0100 && c <= 0x05FF)      // Latin extended to Hebrew (not ×, « or »)
        || (c >= 0x20A0 && c <= 0x20CF)      // currency signs
        || (c >= 0x2100 && c <= 0x214F)      // letterlike symbols
        || (c >= 0x2190 && c <= 0x2BFF)      // arrows, technical, shapes, dingbats
        || (c >= 0xE000 && c <= 0xF8FF)      // private use, where icon fonts live
        || (c >= 0xFE00 && c <= 0xFE0F)      // variation selectors after a pictograph
        || (c >= 0x1F000 && c <= 0x1FAFF);   // pictographs
}

IconTable::Caption IconTable::split(const QString &caption)
{
    // Tokens as [begin, end) ranges of code points, split at white space.
    const CodePoints text = caption.toUcs4();
    QList<std::pair<qsizetype, qsizetype>> tokens;
    for (qsizetype i = 0; i < text.size();) {
        while (i < text.size() && isSpace(text[i]))
            ++i;
        const qsizetype begin = i;
        while (i < text.size() && !isSpace(text[i]))
            ++i;
        if (i > begin)
            tokens.append({begin, i});
    }
    auto tokenAt = [&](qsizetype t) { return text.mid(tokens[t].first, tokens[t].second - tokens[t].first); };

    Caption result;
    QStringList leading, trailing;
    qsizetype first = 0, last = tokens.size() - 1;
    while (first <= last && isSymbolToken(tokenAt(first))) {
        const CodePoints t = tokenAt(first++);
        leading.append(fromCodePoints(t.constData(), t.size()));
    }
    while (last >= first && isSymbolToken(tokenAt(last))) {
        const CodePoints t = tokenAt(last--);
        trailing.prepend(fromCodePoints(t.constData(), t.size()));
    }
    if (first <= last) {
        const qsizetype begin = tokens[first].first, end = tokens[last].second;
        result.words = fromCodePoints(text.constData() + begin, end - begin);
    }
    // The glyph with an icon wins; otherwise the first one, which then shows nothing.
    auto choose = [&](const QStringList &glyphs, bool leads) {
        for (const QString &g : glyphs)
            if (result.glyph.isEmpty() || (!iconName(g).isEmpty() && iconName(result.glyph).isEmpty())) {
                result.glyph = g;
                result.glyphLeads = leads;
            }
    };
    choose(leading, true);
    choose(trailing, false);
    return result;
}

QString IconTable::iconName(const QString &glyph)
{
    for (uint c : glyph.toUcs4())
        for (const Entry &e : kTable)
            if (e.glyph == c)
                return QString::fromLatin1(e.icon);
    return {};
}

bool IconTable::hasIcon(const QString &glyph)
{
    const QString name = iconName(glyph);
    if (name.isEmpty())
        return false;
    // Asked on every paint of every caption: look each file up once.
    static QHash<QString, bool> embedded;
    auto it = embedded.constFind(name);
    if (it == embedded.constEnd()) {
        initIconResources();
        it = embedded.insert(name, QFile::exists(resourcePath(name)));
    }
    return *it;
}

QStringList IconTable::allIconNames()
{
    QStringList names;
    for (const Entry &e : kTable)
        if (!names.contains(QLatin1String(e.icon)))
            names.append(QString::fromLatin1(e.icon));
    return names;
}

QPixmap IconTable::pixmap(const QString &glyph, int size, const QColor &colour, qreal devicePixelRatio)
{
    const QString name = iconName(glyph);
    if (name.isEmpty() || size <= 0)
        return {};
    const int pixels = qRound(size * devicePixelRatio);
    const QString key = QStringLiteral("vxicon:%1:%2:%3").arg(name).arg(pixels).arg(colour.name(QColor::HexArgb));
    QPixmap pm;
    if (QPixmapCache::find(key, &pm))
        return pm;

    initIconResources();
    QFile file(resourcePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The icons draw with currentColor: put the text's colour in its place.
    QByteArray svg = file.readAll();
    svg.replace("currentColor", colour.name(QColor::HexRgb).toLatin1());
    if (colour.alpha() < 255)
        svg.replace("<svg", QByteArrayLiteral("<svg opacity=\"") + QByteArray::number(colour.alphaF()) + '"');
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    pm = QPixmap(pixels, pixels);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(0, 0, pixels, pixels));
    }
    pm.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, pm);
    return pm;
}

int IconTable::iconSize(const QFont &font) { return qMax(12, qRound(QFontInfo(font).pixelSize() * 1.25)); }

int IconTable::captionWidth(const QFont &font, const QString &caption)
{
    const Caption c = split(caption);
    const QFontMetrics fm(font);
    int w = c.words.isEmpty() ? 0 : fm.horizontalAdvance(c.words);
    if (hasIcon(c.glyph))
        w += iconSize(font) + (c.words.isEmpty() ? 0 : gapFor(font));
    return w;
}

bool IconTable::drawCaption(QPainter &painter, const QRect &rect, const QString &caption, const QFont &font,
                            const QColor &colour, Qt::Alignment alignment, Qt::LayoutDirection direction)
{
    const Caption c = split(caption);
    const bool icon = hasIcon(c.glyph);
    if (c.words.isEmpty() && !icon)
        return false;
    const QFontMetrics fm(font);
    const int side = icon ? iconSize(font) : 0;
    const int gap = icon && !c.words.isEmpty() ? gapFor(font) : 0;
    QString words = c.words;
    int wordsWidth = words.isEmpty() ? 0 : fm.horizontalAdvance(words);
    if (wordsWidth + gap + side > rect.width()) {
        words = fm.elidedText(words, Qt::ElideRight, qMax(0, rect.width() - gap - side));
        wordsWidth = words.isEmpty() ? 0 : fm.horizontalAdvance(words);
    }
    const int total = wordsWidth + gap + side;

    // The words decide which way they read; a caption of an icon alone follows the widget.
    const Qt::LayoutDirection reading =
        words.isEmpty() ? direction : (words.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    const Qt::Alignment visual = QStyle::visualAlignment(direction, alignment);
    int x = rect.left();
    if (visual & Qt::AlignRight)
        x = rect.right() + 1 - total;
    else if (visual & Qt::AlignHCenter)
        x = rect.left() + (rect.width() - total) / 2;
    int y = rect.top();
    const int h = qMax(fm.height(), side);
    if (alignment & Qt::AlignBottom)
        y = rect.bottom() + 1 - h;
    else if (!(alignment & Qt::AlignTop))
        y = rect.top() + (rect.height() - h) / 2;

    // In reading order the icon comes where its glyph stood: before or after the words.
    const bool iconLeft = (reading == Qt::RightToLeft) != c.glyphLeads;
    const QRect iconRect(iconLeft ? x : x + total - side, y + (h - side) / 2, side, side);
    const QRect wordsRect(iconLeft ? x + side + gap : x, y, wordsWidth, h);

    painter.save();
    if (icon) {
        const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        painter.drawPixmap(iconRect.topLeft(), pixmap(c.glyph, side, colour, dpr));
    }
    if (!words.isEmpty()) {
        painter.setFont(font);
        painter.setPen(colour);
        painter.setLayoutDirection(reading);
        painter.drawText(wordsRect, Qt::AlignCenter | Qt::TextSingleLine, words);
    }
    painter.restore();
    return true;
}
