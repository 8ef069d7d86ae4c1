#pragma once
#include <QImage>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <optional>

// Fills the mustache tags of a page with the page's data.
//
// Values: QVariantMap (a section or a record), QVariantList (rows), bool (a section shown or not),
// QByteArray or QImage (a picture: the tag gives the name under which the picture is handed to
// the layout, an empty or undecodable picture counts as false), anything else as its text (an
// empty text counts as false in a section).
// {{name}} is HTML-escaped; the data never brings markup of its own.
class TemplateFiller
{
public:
    // The filled HTML, or nullopt with the reason (English, for the log; the engine shows its
    // own Persian message) when the template's tags are malformed.
    static std::optional<QString> fill(const QString &html, const QVariantMap &data, QMap<QString, QImage> *images,
                                       QString *reason);
    // A value without right-to-left letters (a phone "031-32214455", a card number) stays one
    // left-to-right unit inside Persian text: without the embedding the bidirectional algorithm
    // shows "32214455-031". Texts with Persian letters come back unchanged.
    static QString keepLeftToRight(const QString &text);
    // Pictures are scaled down to at most this many pixels on their longer side.
    static constexpr int MaxPictureSide = 600;
    // A text longer than this is cut (with "…"): a name stored before names were bounded, tens of
    // thousands of characters long, would otherwise keep the layout busy for minutes.
    static constexpr int MaxTextLength = 2000;
};
