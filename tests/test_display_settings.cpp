// The display settings file "KAKUDAI.DAT": the bytes the writer puts down and how the reader
// takes a file apart line by line.
#include "windows/browse/DisplaySettingsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using display::DisplaySettings;

// Registers DisplaySettings with the meta-type system, so it can be a QTest data column.
Q_DECLARE_METATYPE(display::DisplaySettings)

namespace {

// "ＭＳ Ｐゴシック" and "ＭＳ 明朝" as a Japanese system writes them.
const QByteArray GOTHIC_SJIS = QByteArray::fromHex("826c8272 20 826f 8353 8356 8362 834e");
// The decoded form the reader is expected to return for GOTHIC_SJIS.
const QString GOTHIC = QStringLiteral("ＭＳ Ｐゴシック");
const QByteArray MINCHO_SJIS = QByteArray::fromHex("826c8272 20 96be 92a9");
const QString MINCHO = QStringLiteral("ＭＳ 明朝");

// Every line, the last included, gets CR LF, so n lines yield exactly n line ends.
QByteArray crlfLines(const QList<QByteArray>& lines) {
    QByteArray text;
    for (const QByteArray& line : lines)
        text += line + "\r\n";
    return text;
}

// The example file: white, black, ＭＳ Ｐゴシック 9 point, neither bold nor italic.
QList<QByteArray> exampleLines() {
    // These are the six lines in file order. Numbers carry a blank before and after, the font name
    // is raw Shift-JIS bytes, and bold and italic are the words "False".
    return {" 16777215 ", " 0 ", GOTHIC_SJIS, " 9 ", "False", "False"};
}

// The values the reader took, as texts, up to the first one missing.
QStringList readValues(const display::ReadSettings& read) {
    // The reader's fields are optionals filled in file order. The first empty one ends the list,
    // so a list of length k means the first k lines were taken. Italic is last, so it needs no
    // early return.
    QStringList values;
    const auto yesNo = [](bool v) { return v ? QStringLiteral("yes") : QStringLiteral("no"); };
    if (!read.backColour)
        return values;
    values << QString::number(*read.backColour);
    if (!read.textColour)
        return values;
    values << QString::number(*read.textColour);
    if (!read.fontName)
        return values;
    values << *read.fontName;
    if (!read.fontSize)
        return values;
    values << QString::number(*read.fontSize);
    if (!read.bold)
        return values;
    values << yesNo(*read.bold);
    if (read.italic)
        values << yesNo(*read.italic);
    return values;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Gives true only if the file opened and every byte was written. WriteOnly truncates whatever
    // was there.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // An unreadable path gives an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestDisplaySettings : public QObject {
    Q_OBJECT

private slots:
    // Font sizes are kept in ten-thousandths of a point: 9 point is 90000, 10.5 is 105000, and 1
    // is 0.0001. A non-negative number is written with a leading blank where a sign would go, and
    // every number is followed by a blank. Sizes drop trailing zeros, as " 12 " for 120000, and
    // bold and italic are written "True" or "False".
    void testWritesTheExactBytesAndReadsThemBack_data() {
        QTest::addColumn<DisplaySettings>("settings");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("white, black, 9 point")
            << DisplaySettings{0xFFFFFF, 0, GOTHIC, 90000} << crlfLines(exampleLines());
        QTest::newRow("10.5 point bold")
            << DisplaySettings{0xFFFFFF, 0, GOTHIC, 105000, true, false}
            << crlfLines({" 16777215 ", " 0 ", GOTHIC_SJIS, " 10.5 ", "True", "False"});
        QTest::newRow("9.75 point italic, blue on yellow")
            << DisplaySettings{0x00FFFF, 0xFF0000, MINCHO, 97500, false, true}
            << crlfLines({" 65535 ", " 16711680 ", MINCHO_SJIS, " 9.75 ", "False", "True"});
        // The two window codes are negative, so their lines start with the minus sign instead of a
        // blank.
        QTest::newRow("system colours")
            << DisplaySettings{display::WINDOW_BACKGROUND, display::WINDOW_TEXT, "Arial", 120000}
            << crlfLines({"-2147483643 ", "-2147483640 ", "Arial", " 12 ", "False", "False"});
        // The smallest positive size, 1, writes " 0.0001 ", and an empty font name writes an empty
        // line.
        QTest::newRow("smallest fraction, empty name")
            << DisplaySettings{1, 2, "", 1}
            << crlfLines({" 1 ", " 2 ", "", " 0.0001 ", "False", "False"});
    }
    void testWritesTheExactBytesAndReadsThemBack() {
        QFETCH(DisplaySettings, settings);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath("KAKUDAI.DAT");
        // Whatever was there goes, also when it was longer.
        QVERIFY(writeFile(path, QByteArray(4000, 'x') + "\r\n\r\n\r\n\r\n\r\n\r\n\r\n"));

        QVERIFY(display::writeDisplaySettings(path, settings));
        QCOMPARE(fileBytes(path), bytes);
        // Only the settings file remains, so nothing used during the write is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"KAKUDAI.DAT"});

        const display::ReadSettings read = display::readDisplaySettings(path);
        QVERIFY(read.complete());
        // complete() held, so all six optionals are set and may be dereferenced.
        QCOMPARE((DisplaySettings{*read.backColour, *read.textColour, *read.fontName,
                                  *read.fontSize, *read.bold, *read.italic}),
                 settings);
    }

    // A line ends at CR LF or at a lone CR, but not at LF alone. Only the first six lines count,
    // and the last may lack its end. With fewer than six lines nothing is taken. With six, values
    // are taken up to the first line that fails to convert.
    void testReadsSixLinesUpToTheFirstThatFails_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("values");
        // The font size appears here in ten-thousandths, so " 9 " reads as "90000".
        const QStringList all{"16777215", "0", GOTHIC, "90000", "no", "no"};
        QList<QByteArray> lines = exampleLines();
        QTest::newRow("example file") << crlfLines(lines) << all;
        QTest::newRow("seventh line ignored")
            << crlfLines(lines + QList<QByteArray>{"junk"}) << all;
        QTest::newRow("last line without its end") << crlfLines(lines).chopped(2) << all;
        QTest::newRow("lone CR ends a line") << crlfLines(lines).replace("\r\n", "\r") << all;
        QTest::newRow("mixed CR LF and CR")
            << QByteArray(" 16777215 \r 0 \r\n" + GOTHIC_SJIS + "\r 9 \r\nFalse\rFalse") << all;
        QTest::newRow("five lines: nothing") << crlfLines(lines.mid(0, 5)) << QStringList();
        // Without any CR the whole file is a single line, fewer than six, so nothing is taken.
        QTest::newRow("LF alone ends no line: nothing")
            << crlfLines(lines).replace("\r\n", "\n") << QStringList();
        // The extra CR LF makes an empty sixth line, so six lines exist. The first five convert,
        // and the empty italic line fails.
        QTest::newRow("five lines and an empty end: nothing")
            << QByteArray(crlfLines(lines.mid(0, 5)) + "\r\n") << all.mid(0, 5);
        QTest::newRow("empty file: nothing") << QByteArray() << QStringList();

        const auto with = [&](int index, const QByteArray& line) {
            QList<QByteArray> changed = lines;
            changed[index] = line;
            return crlfLines(changed);
        };
        // 2147483648 is one beyond the signed 32-bit range. The first line fails, and nothing
        // after it is taken.
        QTest::newRow("colour out of range") << with(0, " 2147483648 ") << QStringList();
        QTest::newRow("text colour no number") << with(1, " black ") << all.mid(0, 1);
        QTest::newRow("LF inside a number line") << with(1, " 0\n ") << all.mid(0, 1);
        // The font name is neither trimmed nor checked, so blanks and an LF inside it are kept.
        QTest::newRow("font name kept as it is")
            << with(2, "  Noto\nSans  ")
            << QStringList{"16777215", "0", "  Noto\nSans  ", "90000", "no", "no"};
        QTest::newRow("line 4 no number") << with(3, " 9pt ") << all.mid(0, 3);
        // Tabs count as blanks around a number, and 10.5 becomes 105000.
        QTest::newRow("line 4 blanks and tabs")
            << with(3, " \t10.5\t ") << QStringList{"16777215", "0", GOTHIC, "105000", "no", "no"};
        QTest::newRow("1 as bold")
            << with(4, "1") << QStringList{"16777215", "0", GOTHIC, "90000", "yes", "no"};
        // "1" is accepted as yes, but the word "Yes" is not, so reading stops after the size.
        QTest::newRow("bold neither word nor number") << with(4, "Yes") << all.mid(0, 4);
        // The words are case sensitive, so "false" fails and only the first five values remain.
        QTest::newRow("italic in lower case") << with(5, "false") << all.mid(0, 5);
        // 3 << 20 is 3145728 bytes in one line with no end. That is fewer than six lines, so
        // nothing is taken.
        QTest::newRow("huge file without line ends: nothing")
            << QByteArray(3 << 20, 'x') << QStringList();
        // Whatever follows the sixth line is ignored, even a line of several megabytes.
        QTest::newRow("huge seventh line ignored")
            << crlfLines(lines + QList<QByteArray>{QByteArray(3 << 20, 'x')}) << all;
    }
    void testReadsSixLinesUpToTheFirstThatFails() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, values);
        QTemporaryDir dir;
        const QString path = dir.filePath("KAKUDAI.DAT");
        QVERIFY(writeFile(path, bytes));
        QCOMPARE(readValues(display::readDisplaySettings(path)), values);
        QCOMPARE(fileBytes(path), bytes); // reading changes nothing
    }

    void testMissingFileGivesNothing() {
        QTemporaryDir dir;
        QCOMPARE(readValues(display::readDisplaySettings(dir.filePath("KAKUDAI.DAT"))),
                 QStringList());
        // Both a missing file and a directory path give no values at all.
        QCOMPARE(readValues(display::readDisplaySettings(dir.path())), QStringList());
    }

    // Blanks around the number, a sign and any number of leading zeros are allowed. A fraction is
    // rounded half to even: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2. The rounded value must fit in
    // signed 32 bits, so -2147483648.5 gives -2147483648, while 2147483647.5 rounds to 2147483648
    // and fails.
    void testColourLine_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("converts");
        QTest::addColumn<qint64>("value");
        QTest::newRow("blanks around") << " 16777215 " << true << qint64(16777215);
        QTest::newRow("negative") << "-2147483640 " << true << qint64(-2147483640);
        QTest::newRow("plus sign") << "+7" << true << qint64(7);
        QTest::newRow("many leading zeros") << "000000000000000000000012" << true << qint64(12);
        QTest::newRow("half to even, down") << "2.5" << true << qint64(2);
        QTest::newRow("half to even, up") << "3.5" << true << qint64(4);
        QTest::newRow("negative half") << "-2.5" << true << qint64(-2);
        QTest::newRow("just above half") << "2.5000001" << true << qint64(3);
        QTest::newRow("just below half") << "2.4999999" << true << qint64(2);
        // No digit is needed before the point, and .6 rounds to 1.
        QTest::newRow("fraction alone") << ".6" << true << qint64(1);
        QTest::newRow("largest") << "2147483647" << true << qint64(2147483647);
        QTest::newRow("smallest") << "-2147483648" << true << qint64(-2147483648LL);
        QTest::newRow("smallest, half rounds in")
            << "-2147483648.5" << true << qint64(-2147483648LL);
        QTest::newRow("one above range") << "2147483648" << false << qint64(0);
        QTest::newRow("one below range") << "-2147483649" << false << qint64(0);
        QTest::newRow("half rounds out of range") << "2147483647.5" << false << qint64(0);
        // A value beyond 64 bits fails instead of wrapping around.
        QTest::newRow("beyond 64 bits") << "99999999999999999999999" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("blanks only") << "   " << false << qint64(0);
        QTest::newRow("sign only") << "-" << false << qint64(0);
        QTest::newRow("point only") << "." << false << qint64(0);
        QTest::newRow("blank inside") << "1 2" << false << qint64(0);
        // Only ASCII digits count; full-width digits fail, and so do exponents and words.
        QTest::newRow("full-width digits") << "１２" << false << qint64(0);
        QTest::newRow("exponent") << "1e3" << false << qint64(0);
        QTest::newRow("word") << "white" << false << qint64(0);
    }
    void testColourLine() {
        QFETCH(QString, line);
        QFETCH(bool, converts);
        QFETCH(qint64, value);
        const std::optional<display::ColourCode> colour = display::colourFromLine(line);
        QCOMPARE(colour.has_value(), converts);
        if (converts)
            QCOMPARE(qint64(*colour), value);
    }

    // The value is kept in ten-thousandths and rounded half to even at the fifth decimal. 10.12345
    // is 101234.5, which rounds to 101234; 10.12355 is 101235.5, which rounds to 101236.
    // 922337203685477.5807 times 10000 is exactly the qint64 maximum, so one ten-thousandth more
    // fails.
    void testFontSizeLine_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("converts");
        QTest::addColumn<qint64>("value");
        QTest::newRow("whole") << " 9 " << true << qint64(90000);
        QTest::newRow("half") << " 10.5 " << true << qint64(105000);
        QTest::newRow("quarters") << "9.75" << true << qint64(97500);
        QTest::newRow("fifth decimal half to even, down") << "10.12345" << true << qint64(101234);
        QTest::newRow("fifth decimal half to even, up") << "10.12355" << true << qint64(101236);
        QTest::newRow("above half") << "10.123451" << true << qint64(101235);
        QTest::newRow("negative") << "-1" << true << qint64(-10000);
        QTest::newRow("largest") << "922337203685477.5807" << true
                                 << qint64(std::numeric_limits<qint64>::max());
        QTest::newRow("beyond largest") << "922337203685477.5808" << false << qint64(0);
        // Only a point separates decimals; a comma, a unit or an empty line fails.
        QTest::newRow("comma as separator") << "10,5" << false << qint64(0);
        QTest::newRow("unit") << "9pt" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
    }
    void testFontSizeLine() {
        QFETCH(QString, line);
        QFETCH(bool, converts);
        QFETCH(qint64, value);
        const std::optional<display::FontSize> size = display::fontSizeFromLine(line);
        QCOMPARE(size.has_value(), converts);
        if (converts)
            QCOMPARE(*size, value);
    }

    // The exact words "True" and "False" are accepted without blanks and with this case only.
    // Otherwise the line must be a number, blanks allowed: zero means no, and any other value
    // means yes, as -1 and 0.01 show. That is why "True " fails while " 0.00 " passes.
    void testYesNoLine_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("value"); // "yes", "no" or "fails"
        QTest::newRow("True") << "True"
                              << "yes";
        QTest::newRow("False") << "False"
                               << "no";
        QTest::newRow("1") << "1"
                           << "yes";
        QTest::newRow("0") << "0"
                           << "no";
        QTest::newRow("-1") << "-1"
                            << "yes";
        QTest::newRow("zero with blanks and decimals") << " 0.00 "
                                                       << "no";
        QTest::newRow("small fraction") << "0.01"
                                        << "yes";
        QTest::newRow("lower case") << "true"
                                    << "fails";
        QTest::newRow("upper case") << "FALSE"
                                    << "fails";
        QTest::newRow("word with blank") << "True "
                                         << "fails";
        QTest::newRow("empty") << ""
                               << "fails";
    }
    void testYesNoLine() {
        QFETCH(QString, line);
        QFETCH(QString, value);
        const std::optional<bool> yesNo = display::yesNoFromLine(line);
        // Maps the optional to "yes", "no" or "fails", so the comparison covers both the failure
        // and the value.
        QCOMPARE(yesNo ? (*yesNo ? "yes" : "no") : "fails", value);
    }

    // Both a name Shift-JIS cannot encode and a CR in the name make the write fail. A CR would end
    // the line when the file is read back.
    void testFailedWriteLeavesTheFileAsItWas_data() {
        QTest::addColumn<QString>("fontName");
        QTest::newRow("name Shift-JIS cannot hold") << QStringLiteral("한글 고딕");
        QTest::newRow("CR in the name") << QStringLiteral("Noto\rSans");
    }
    void testFailedWriteLeavesTheFileAsItWas() {
        QFETCH(QString, fontName);
        QTemporaryDir dir;
        const QString path = dir.filePath("KAKUDAI.DAT");
        const QByteArray before = crlfLines(exampleLines());
        QVERIFY(writeFile(path, before));
        // The write reports failure, and the old bytes must stay untouched, with no extra file
        // left.
        QVERIFY(!display::writeDisplaySettings(path, DisplaySettings{0, 0, fontName, 90000}));
        QCOMPARE(fileBytes(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"KAKUDAI.DAT"});
    }

    void testWriteIntoNoFileFails() {
        QTemporaryDir dir;
        // Writing fails both on a directory path and on a path whose folder does not exist.
        QVERIFY(!display::writeDisplaySettings(dir.path(), DisplaySettings{}));
        QVERIFY(!display::writeDisplaySettings(dir.filePath("no such folder/KAKUDAI.DAT"),
                                               DisplaySettings{}));
    }

    // A code keeps red in its lowest byte and blue in its highest, so 0x123456 shows as red 0x56,
    // green 0x34, blue 0x12. The two window codes show as the Base and Text colours of the palette
    // given.
    void testColourCodesShowAsColours_data() {
        QTest::addColumn<qint32>("code");
        QTest::addColumn<QColor>("shown");
        QTest::newRow("red byte lowest") << qint32(0x0000FF) << QColor(255, 0, 0);
        QTest::newRow("blue byte highest") << qint32(0xFF0000) << QColor(0, 0, 255);
        QTest::newRow("mixed") << qint32(0x123456) << QColor(0x56, 0x34, 0x12);
        QTest::newRow("window background") << display::WINDOW_BACKGROUND << QColor(1, 2, 3);
        QTest::newRow("window text") << display::WINDOW_TEXT << QColor(4, 5, 6);
    }
    void testColourCodesShowAsColours() {
        QFETCH(qint32, code);
        QFETCH(QColor, shown);
        QPalette palette;
        palette.setColor(QPalette::Base, QColor(1, 2, 3));
        palette.setColor(QPalette::Text, QColor(4, 5, 6));
        QCOMPARE(display::toColor(code, palette), shown);
        // The round trip back through fromColor is only checked for plain codes. A window code
        // cannot be recovered from the colour it showed as.
        if (!display::isSystemColour(code))
            QCOMPARE(display::fromColor(shown), code);
    }
};

QTEST_MAIN(TestDisplaySettings)
#include "test_display_settings.moc"
