/*
 * Checks Palette::sheet, which replaces each @Name in a style sheet with its colour. A name that
 * begins a longer name is not matched in its place, and unknown names and %1 placeholders stay as
 * written. A sheet without any @Name comes back unchanged.
 */
#include "common/Palette.h"

#include <QtTest>

class TestPalette : public QObject
{
    Q_OBJECT
private slots:
    void sheetNamesBecomeColours_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one") << "color: @Accent;" << "color: #E2001A;";
        // The whole name AccentDark must be matched, not Accent followed by the letters Dark.
        QTest::newRow("a longer name is not its prefix") << "background: @AccentDark;" << "background: #C00016;";
        QTest::newRow("several, an object selector kept")
            << "#pnlCustomer { background: white; border: 1px solid @PanelBorder; } QLabel { color: @Label; }"
            << "#pnlCustomer { background: white; border: 1px solid #DADBDC; } QLabel { color: #7A7A7A; }";
        // @Nothing has no colour, so it stays, while the next known name on the same line is still
        // replaced.
        QTest::newRow("an unknown name stays") << "color: @Nothing; border: @FieldBorder" << "color: @Nothing; border: #C8C8C8";
        QTest::newRow("arguments left for later") << "#%1 { border: 1px solid @Navy; }" << "#%1 { border: 1px solid #1F497C; }";
        QTest::newRow("none") << "QLineEdit { padding: 0 6px; }" << "QLineEdit { padding: 0 6px; }";
    }
    void sheetNamesBecomeColours()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, expected);
        QCOMPARE(Palette::sheet(sheet), expected);
    }
};

QTEST_MAIN(TestPalette)
#include "tst_palette.moc"
