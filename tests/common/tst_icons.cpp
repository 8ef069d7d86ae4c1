/*
 * Tests IconTable, which splits a caption into its words and a symbol-font glyph and maps known
 * glyphs to embedded SVG icons, together with the widgets that draw those icons. Helpers collect
 * every text a reachable widget shows and flag any text that still carries a symbol character.
 * Other helpers count the drawn columns and pixels of a grabbed widget so that two drawings can be
 * compared. Icon tests skip when the icon set is absent, which is detected through one known
 * glyph. The widest test opens every registered screen from a main window, under an admin session
 * with sample data, and requires that no screen shows a stray glyph.
 */
#include "SampleData.h"
#include "TestEnvironment.h"
#include "common/ui/IconCaptionLabel.h"
#include "common/ui/IconTable.h"
#include "common/ui/ScreenRegistry.h"
#include "common/ui/TFvxMessageForm.h"
#include "common/ui/TvxButton.h"
#include "shell/ui/TfrmMainForm.h"
#include "shell/UserRights.h"

#include <QAbstractItemView>
#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextEdit>
#include <QtTest>

namespace {
// A widget a user can reach: shown, or on a page of a tab or stack that is not in front.
bool reachable(const QWidget *w, const QWidget *top)
{
    // Walks up from the widget toward top. A hidden ancestor makes the widget unreachable unless
    // that ancestor is a page of a QStackedWidget, because a stack hides the pages that are not in
    // front. The top widget itself is never tested.
    for (const QWidget *p = w; p && p != top; p = p->parentWidget())
        if (p->isHidden() && !qobject_cast<const QStackedWidget *>(p->parentWidget()))
            return false;
    return true;
}

// The texts a widget puts on the screen; captions that draw their glyph as an icon show their words.
QStringList shownTexts(const QWidget *w)
{
    QStringList out;
    // Custom buttons and icon labels report their text through IconTable::shownText, the words
    // left once the glyph is drawn as an icon; plain Qt widgets report their raw text.
    if (auto *b = qobject_cast<const TvxButton *>(w)) {
        out << IconTable::shownText(b->text());
        // A TvxButton also draws side labels, but only the visible ones count.
        for (const TCustomApearance *side : {&b->LeftLabelAppearance, &b->RightLabelAppearance})
            if (side->Visible)
                out << IconTable::shownText(side->Caption);
    } else if (auto *l = qobject_cast<const IconCaptionLabel *>(w)) {
        out << IconTable::shownText(l->text());
    } else if (auto *l = qobject_cast<const QLabel *>(w)) {
        out << l->text();
    } else if (auto *b = qobject_cast<const QAbstractButton *>(w)) {
        out << b->text();
    } else if (auto *g = qobject_cast<const QGroupBox *>(w)) {
        out << g->title();
    } else if (auto *t = qobject_cast<const QTabBar *>(w)) {
        for (int i = 0; i < t->count(); ++i)
            out << t->tabText(i);
    } else if (auto *c = qobject_cast<const QComboBox *>(w)) {
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
    } else if (auto *e = qobject_cast<const QLineEdit *>(w)) {
        out << e->text() << e->placeholderText();
    } else if (auto *e = qobject_cast<const QPlainTextEdit *>(w)) {
        out << e->toPlainText();
    } else if (auto *e = qobject_cast<const QTextEdit *>(w)) {
        out << e->toPlainText();
    } else if (auto *v = qobject_cast<const QAbstractItemView *>(w); v && v->model()) {
        const QAbstractItemModel *m = v->model();
        for (int c = 0; c < m->columnCount(); ++c) {
            out << m->headerData(c, Qt::Horizontal).toString();
            for (int r = 0; r < qMin(m->rowCount(), 30); ++r)
                out << m->index(r, c).data().toString();
        }
    }
    // A window's title is checked too, whatever kind of widget it is.
    if (w->isWindow())
        out << w->windowTitle();
    return out;
}

// Every shown text of the window with a symbol-font character: "objectName: text".
QStringList strayGlyphs(QWidget *window)
{
    QStringList found;
    // findChildren leaves out the window itself, so it is added at the front.
    QList<QWidget *> all = window->findChildren<QWidget *>();
    all.prepend(window);
    for (QWidget *w : all) {
        if (!reachable(w, window))
            continue;
        for (const QString &text : shownTexts(w))
            for (uint c : text.toUcs4())
                if (IconTable::isSymbol(c)) {
                    found << w->metaObject()->className() + QStringLiteral(" ") + w->objectName() + QStringLiteral(": ") + text;
                    // One symbol is enough to report a text; the break leaves the character loop
                    // and moves on to the next text.
                    break;
                }
    }
    return found;
}

// Columns of a widget's picture with anything drawn (differing from the top-left pixel), and their count.
struct Ink {
    int columns = 0;
    int pixels = 0;
};
Ink ink(QWidget *w)
{
    const QImage image = w->grab().toImage();
    // The top-left pixel is taken as the background, so anything drawn in that corner would skew
    // the counts.
    const QRgb background = image.pixel(0, 0);
    Ink result;
    for (int x = 0; x < image.width(); ++x) {
        bool used = false;
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != background) {
                ++result.pixels;
                used = true;
            }
        // The column count measures the drawing's width, and the pixel count measures how much was
        // drawn.
        result.columns += used ? 1 : 0;
    }
    return result;
}

// Looks up one glyph that has an icon when the set is built in; false makes the icon tests skip.
bool iconsEmbedded() { return IconTable::hasIcon(QStringLiteral("Ϳ")); }
} // namespace

class IconsTest : public QObject
{
    Q_OBJECT
private slots:
    void captionsSplitIntoWordsAndIcon_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("glyph");
        QTest::addColumn<bool>("leads");
        QTest::addColumn<QString>("icon"); // the icon set's name; empty: the glyph shows nothing
        QTest::newRow("trailing glyph") << "افزودن مشتری Է" << "افزودن مشتری" << "Է" << false << "plus";
        QTest::newRow("save") << "ذخیره Ϳ" << "ذخیره" << "Ϳ" << false << "device-floppy";
        QTest::newRow("print") << "چاپ لیست Կ" << "چاپ لیست" << "Կ" << false << "printer";
        QTest::newRow("leading glyph") << "Ѻ لیست مشتری ها" << "لیست مشتری ها" << "Ѻ" << true << "list-details";
        // A caption that begins with a combining mark still counts as having a leading glyph.
        QTest::newRow("combining mark as glyph") << "̱ صورت وضعیت مشتری" << "صورت وضعیت مشتری" << "̱" << true
                                                 << "report-money";
        QTest::newRow("trailing blank") << "ارسال به اکسل Қ " << "ارسال به اکسل" << "Қ" << false << "file-spreadsheet";
        QTest::newRow("glyph alone") << " ͷ " << "" << "ͷ" << true << "minus";
        // Two symbol letters with no icon come out as one glyph with no icon name.
        QTest::newRow("two unknown letters") << "ویرایش дк" << "ویرایش" << "дк" << false << "";
        QTest::newRow("currency sign of another country") << "₪ فروش ها" << "فروش ها" << "₪" << true << "";
        QTest::newRow("pictograph without an icon") << "\U0001F5A9" << "" << "\U0001F5A9" << true << "";
        // With glyphs at both ends, the one that has an icon is taken, and the other is dropped
        // from the words as well.
        QTest::newRow("the glyph with an icon wins") << "Ŀ جستجو Ֆ" << "جستجو" << "Ֆ" << false << "search";
        QTest::newRow("no glyph") << "درباره ما ..." << "درباره ما ..." << "" << false << "";
        // A symbol inside the words, such as the multiplication sign between digits, is not taken
        // as a glyph.
        QTest::newRow("sign inside a word stays") << "حداکثر 128×128 باشد." << "حداکثر 128×128 باشد." << "" << false
                                                  << "";
        QTest::newRow("Persian quotes stay") << "«نقد» Է" << "«نقد»" << "Է" << false << "plus";
        QTest::newRow("empty") << "" << "" << "" << false << "";
    }

    void captionsSplitIntoWordsAndIcon()
    {
        QFETCH(QString, caption);
        QFETCH(QString, words);
        QFETCH(QString, glyph);
        QFETCH(bool, leads);
        QFETCH(QString, icon);
        const IconTable::Caption c = IconTable::split(caption);
        QCOMPARE(c.words, words);
        QCOMPARE(c.glyph, glyph);
        // glyphLeads is checked only when a glyph was found.
        if (!glyph.isEmpty())
            QCOMPARE(c.glyphLeads, leads);
        QCOMPARE(IconTable::iconName(c.glyph), icon);
    }

    void everyIconOfTheTableIsEmbedded()
    {
        if (!iconsEmbedded())
            QSKIP("the icon set was not fetched (scripts/setup without the npm registry)");
        // Every name the table can return must have a resource file, and the icon set's licence
        // must be bundled with it.
        for (const QString &name : IconTable::allIconNames())
            QVERIFY2(QFile::exists(QStringLiteral(":/icons/") + name + QStringLiteral(".svg")), qPrintable(name));
        QVERIFY(QFile::exists(QStringLiteral(":/licenses/Tabler-Icons-LICENSE.txt")));
    }

    void iconsTakeTheTextColour_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::newRow("title red") << QColor(0xE2, 0x00, 0x1A);
        QTest::newRow("white") << QColor(Qt::white);
        QTest::newRow("text grey") << QColor(0x4B, 0x4B, 0x4B);
    }

    void iconsTakeTheTextColour()
    {
        if (!iconsEmbedded())
            QSKIP("the icon set was not fetched");
        QFETCH(QColor, colour);
        // The icon is drawn at 32 pixels in the given colour and converted to ARGB32, so that
        // pixel() also carries alpha.
        const QImage image = IconTable::pixmap(QStringLiteral("Կ"), 32, colour).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(32, 32));
        int solid = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor px = QColor::fromRgba(image.pixel(x, y));
                if (px.alpha() < 250)
                    continue; // edges blend into transparency
                ++solid;
                QCOMPARE(px.rgb(), colour.rgb());
            }
        // More than 20 solid pixels shows the icon really drew something, so the colour checks
        // above did not pass on an empty image.
        QVERIFY(solid > 20);
        // A glyph with no icon gives a null pixmap.
        QVERIFY(IconTable::pixmap(QStringLiteral("Ŀ"), 32, colour).isNull());
    }

    void aGlyphWithoutIconDrawsNoLetter()
    {
        // The caption's words are drawn; the unknown glyph adds nothing beside them.
        IconCaptionLabel withGlyph(QStringLiteral("جستجو Ŀ"));
        IconCaptionLabel wordsOnly(QStringLiteral("جستجو"));
        for (IconCaptionLabel *l : {&withGlyph, &wordsOnly}) {
            l->resize(200, 30);
            l->setAlignment(Qt::AlignCenter);
        }
        // Both labels are centred in 200x30, so any drawing by the unknown glyph would widen the
        // ink.
        const Ink a = ink(&withGlyph), b = ink(&wordsOnly);
        QVERIFY(b.columns > 10);
        QVERIFY2(qAbs(a.columns - b.columns) <= 1, qPrintable(QStringLiteral("%1 / %2").arg(a.columns).arg(b.columns)));
        // The pixel counts may differ by at most a tenth of the words' count, for example 40 when
        // the words alone fill 400 pixels.
        QVERIFY(qAbs(a.pixels - b.pixels) <= b.pixels / 10);
        IconCaptionLabel glyphAlone(QStringLiteral("Ŀ"));
        glyphAlone.resize(40, 30);
        // The glyph on its own draws nothing at all.
        QCOMPARE(ink(&glyphAlone).pixels, 0);
    }

    void aButtonDrawsItsIconBesideTheWords()
    {
        if (!iconsEmbedded())
            QSKIP("the icon set was not fetched");
        TvxButton withIcon(QStringLiteral("ذخیره Ϳ"));
        TvxButton wordsOnly(QStringLiteral("ذخیره"));
        for (TvxButton *b : {&withIcon, &wordsOnly}) {
            // Hiding the left label and drawing flat leaves only the caption, so the difference in
            // ink comes from the icon.
            b->LeftLabelAppearance.Visible = false;
            b->Flat = true;
            b->resize(140, 34);
        }
        // The size hint grows to make room for the icon.
        QVERIFY(withIcon.sizeHint().width() > wordsOnly.sizeHint().width());
        // The icon, a floppy disk about the size of the letters, stands beside the words.
        QVERIFY(ink(&withIcon).columns >= ink(&wordsOnly).columns + IconTable::iconSize(withIcon.font()) - 2);
    }

    void noScreenShowsAStrayGlyph()
    {
        TestEnvironment env;
        SampleData::fill(env.db());
        // An admin session lets every screen open.
        TestEnvironment::setSession(QStringLiteral("admin"), QStringLiteral("مدیر"), RoleAdmin);
        QStringList found;
        // A fresh main window for each screen keeps one screen's state from reaching the next.
        for (const QString &name : ScreenRegistry::names()) {
            if (name == QLatin1String("frmSendSMS"))
                continue; // starts sending when shown
            TfrmMainForm main;
            // The main window's timers are stopped so they start nothing while the screens are
            // checked.
            main.tmrSMSCheck.stop();
            main.tmrStart.stop();
            main.resize(1366, 768);
            main.show();
            QWidget *screen = main.ShowFrame(name);
            QVERIFY2(screen, qPrintable(name));
            // Screens that are dialogs are shown without exec, checked and deleted; other screens
            // open inside the main window and are checked with it.
            if (auto *dialog = qobject_cast<QDialog *>(screen)) {
                dialog->show(); // inspected without running it modally
                found += strayGlyphs(dialog);
                delete dialog;
            }
            // Pending events are run so the embedded screen is laid out and shown before its texts
            // are read.
            QApplication::processEvents();
            for (const QString &f : strayGlyphs(&main))
                found << name + QStringLiteral(" / ") + f;
        }
        // The message form is not among the registered screens, so it is built and checked on its
        // own.
        TFvxMessageForm message;
        message.setup(QStringLiteral("هشدار"), maWarning, QStringLiteral("پیام"), QStringLiteral("متوجه شدم"), QString());
        message.show();
        found += strayGlyphs(&message);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    void theMainWindowsMarksAndMenuShowIcons()
    {
        if (!iconsEmbedded())
            QSKIP("the icon set was not fetched");
        TestEnvironment env;
        TestEnvironment::setSession(QStringLiteral("admin"), QStringLiteral("مدیر"), RoleAdmin);
        TfrmMainForm main;
        main.tmrSMSCheck.stop();
        main.tmrStart.stop();
        // The window's close, minimise and maximise marks, each top-menu button's right label and
        // the SMS button must all show a glyph that has an icon.
        for (QLabel *mark : {main.FClose, main.FMinimize, main.FMaximize})
            QVERIFY2(IconTable::hasIcon(IconTable::split(mark->text()).glyph), qPrintable(mark->objectName()));
        for (TvxButton *b : main.findChildren<TvxButton *>())
            if (b->parentWidget()->objectName() == QLatin1String("pnlTopMenu"))
                QVERIFY2(IconTable::hasIcon(IconTable::split(b->RightLabelAppearance.Caption).glyph),
                         qPrintable(b->objectName()));
        QVERIFY(IconTable::hasIcon(IconTable::split(main.btnSendSMS->text()).glyph));
    }
};

QTEST_MAIN(IconsTest)
#include "tst_icons.moc"
