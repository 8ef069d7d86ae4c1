#include "TemplateFiller.h"

#include <QBuffer>
#include <QImageReader>

#include <kainjow/mustache.hpp>

namespace mu = kainjow::mustache;

namespace {
// A text typed over several lines (the shop's rules, an article's description) keeps its lines: a
// line break inside its paragraph, which stays right to left and right aligned (a new paragraph
// would take its direction from its own first letter). Marked here, made <br> after the escaping.
QString keepLineBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
}

struct Converter {
    QMap<QString, QImage> *images;

    mu::data picture(QImage image)
    {
        if (image.isNull())
            return mu::data(false);
        if (image.width() > TemplateFiller::MaxPictureSide || image.height() > TemplateFiller::MaxPictureSide)
            image = image.scaled(TemplateFiller::MaxPictureSide, TemplateFiller::MaxPictureSide, Qt::KeepAspectRatio,
                                 Qt::SmoothTransformation);
        const QString name = QStringLiteral("vxpicture%1").arg(images->size() + 1);
        images->insert(name, image);
        return mu::data(name.toStdString());
    }

    mu::data value(const QVariant &v)
    {
        switch (v.typeId()) {
        // Maps and lists are built in place, never copied: the data's own set and push_back copy
        // every value they are given, and its constructors from a map or a list copy them all
        // again (a long list's rows several times over). A map's members are moved in through
        // operator[]; a list's items are swapped into the list the data holds.
        case QMetaType::QVariantMap: {
            const QVariantMap map = v.toMap();
            mu::data object(mu::data::type::object);
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                object[it.key().toStdString()] = value(it.value());
            return object;
        }
        case QMetaType::QVariantList: {
            const QVariantList items = v.toList();
            mu::list list;
            list.reserve(size_t(items.size()));
            for (const QVariant &item : items)
                list.push_back(value(item));
            mu::data out(mu::data::type::list);
            // The data made that list itself, not const: only its accessor is.
            const_cast<mu::list &>(out.list_value()).swap(list);
            return out;
        }
        case QMetaType::QStringList: {
            mu::data list(mu::data::type::list);
            const QStringList items = v.toStringList();
            for (const QString &item : items)
                list.push_back(mu::data(item.toStdString()));
            return list;
        }
        case QMetaType::Bool:
            return mu::data(v.toBool());
        case QMetaType::QByteArray: {
            QByteArray bytes = v.toByteArray();
            if (bytes.isEmpty())
                return mu::data(false);
            QBuffer buffer(&bytes);
            QImageReader reader(&buffer);
            reader.setAutoTransform(true);
            return picture(reader.read());
        }
        case QMetaType::QImage:
            return picture(v.value<QImage>());
        default:
            // An empty text is false, so that {{#total}}...{{/total}} leaves out the line and its
            // label when there is nothing to show; as a tag it prints nothing either way.
            if (!v.isValid() || v.isNull() || v.toString().isEmpty())
                return mu::data(false);
        {
            QString text = v.toString();
            if (text.size() > TemplateFiller::MaxTextLength)
                text = text.left(TemplateFiller::MaxTextLength) + QChar(0x2026);
            return mu::data(TemplateFiller::keepLeftToRight(keepLineBreaks(text)).toStdString());
        }
        }
    }
};
} // namespace

QString TemplateFiller::keepLeftToRight(const QString &text)
{
    bool digit = false;
    for (const QChar c : text) {
        if (c.direction() == QChar::DirR || c.direction() == QChar::DirAL)
            return text;
        digit = digit || c.isDigit();
    }
    if (!digit)
        return text;
    // LEFT-TO-RIGHT EMBEDDING ... POP DIRECTIONAL FORMATTING.
    return QChar(0x202A) + text + QChar(0x202C);
}

std::optional<QString> TemplateFiller::fill(const QString &html, const QVariantMap &data, QMap<QString, QImage> *images,
                                            QString *reason)
{
    mu::mustache tmpl(html.toStdString());
    if (!tmpl.is_valid()) {
        if (reason)
            *reason = QString::fromStdString(tmpl.error_message());
        return std::nullopt;
    }
    QMap<QString, QImage> local;
    Converter converter{images ? images : &local};
    const std::string out = tmpl.render(converter.value(QVariant(data)));
    if (!tmpl.is_valid()) {
        if (reason)
            *reason = QString::fromStdString(tmpl.error_message());
        return std::nullopt;
    }
    // The line breaks kept in the values become <br>, which the escaping would have spelt out.
    return QString::fromStdString(out).replace(QChar(QChar::LineSeparator), QStringLiteral("<br>"));
}
