#include "windows/browse/DisplaySettingsFile.h"

#include "common/NumberText.h"

#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <limits>

namespace display {

namespace {

constexpr int LINE_COUNT = 6;
// A real settings file is a few dozen bytes; reading stops here so that a huge file cannot
// eat the memory. Six lines that do not end within this many bytes make the read fail.
constexpr qint64 MOST_BYTES_READ = 1 << 20;
constexpr qint64 CHUNK = 4096;
const char* const CODEC = "Shift_JIS";
const QString TRUE_TEXT = QStringLiteral("True");
const QString FALSE_TEXT = QStringLiteral("False");

// The palette role that stands for each system colour index (0 scroll bar ... 24 tooltip
// background); indices beyond the table show as the window colour.
constexpr std::array SYSTEM_COLOUR_ROLES{
    QPalette::Button,
    QPalette::Dark,
    QPalette::Highlight,
    QPalette::Mid,
    QPalette::Window,
    QPalette::Base,
    QPalette::Shadow,
    QPalette::WindowText,
    QPalette::Text,
    QPalette::HighlightedText,
    QPalette::Window,
    QPalette::Window,
    QPalette::Dark,
    QPalette::Highlight,
    QPalette::HighlightedText,
    QPalette::Button,
    QPalette::Dark,
    QPalette::PlaceholderText,
    QPalette::ButtonText,
    QPalette::WindowText,
    QPalette::Light,
    QPalette::Shadow,
    QPalette::Midlight,
    QPalette::ToolTipText,
    QPalette::ToolTipBase,
};

// The first six lines of the file as bytes. CR LF or a lone CR ends a line, a lone LF does
// not; the last line may lack its end. Nothing when the file has fewer lines.
std::optional<QList<QByteArray>> firstLines(QFile& file) {
    QByteArray bytes;
    while (bytes.count('\r') < LINE_COUNT && !file.atEnd() && bytes.size() <= MOST_BYTES_READ) {
        const QByteArray chunk = file.read(CHUNK);
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    const bool wholeFileRead = file.atEnd();
    QList<QByteArray> lines;
    qsizetype pos = 0;
    while (lines.size() < LINE_COUNT) {
        const qsizetype cr = bytes.indexOf('\r', pos);
        if (cr < 0) {
            // The rest of the file is the last line, when there is a rest and it all was read.
            if (pos >= bytes.size() || !wholeFileRead)
                return std::nullopt;
            lines.append(bytes.mid(pos));
            pos = bytes.size();
            continue;
        }
        lines.append(bytes.mid(pos, cr - pos));
        pos = cr + 1;
        if (pos < bytes.size() && bytes.at(pos) == '\n')
            ++pos;
    }
    return lines;
}

QString decoded(const QByteArray& line) {
    QStringDecoder decoder(CODEC);
    return decoder.decode(line);
}

// A decimal number as written: sign, digits before and after the point.
struct Decimal {
    bool negative = false;
    QByteArray whole;
    QByteArray fraction;
};

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Reads "[+|-]digits[.digits]" (or ".digits"); blanks before and after are ignored.
std::optional<Decimal> parseDecimal(const QString& line) {
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isBlank(line.at(begin)))
        ++begin;
    while (end > begin && isBlank(line.at(end - 1)))
        --end;
    Decimal number;
    qsizetype i = begin;
    if (i < end && (line.at(i) == QLatin1Char('+') || line.at(i) == QLatin1Char('-'))) {
        number.negative = line.at(i) == QLatin1Char('-');
        ++i;
    }
    const auto digitsInto = [&](QByteArray& digits) {
        while (i < end && line.at(i) >= QLatin1Char('0') && line.at(i) <= QLatin1Char('9'))
            digits.append(char(line.at(i++).unicode()));
    };
    digitsInto(number.whole);
    if (i < end && line.at(i) == QLatin1Char('.')) {
        ++i;
        digitsInto(number.fraction);
    }
    if (i != end || (number.whole.isEmpty() && number.fraction.isEmpty()))
        return std::nullopt;
    return number;
}

// The number times 10^scale, rounded to a whole number with a half going to the even
// neighbour; nothing when it does not fit in 64 signed bits.
std::optional<qint64> scaledAndRounded(const Decimal& number, int scale) {
    QByteArray digits = number.whole + number.fraction.left(scale);
    digits.append(QByteArray(scale - qMin<qsizetype>(scale, number.fraction.size()), '0'));
    const QByteArray rest = number.fraction.mid(scale);

    quint64 magnitude = 0;
    for (char digit : digits) {
        if (qMulOverflow(magnitude, quint64(10), &magnitude) ||
            qAddOverflow(magnitude, quint64(digit - '0'), &magnitude))
            return std::nullopt;
    }
    if (!rest.isEmpty()) {
        const bool aboveHalf =
            rest.at(0) > '5' || (rest.at(0) == '5' && rest.mid(1).count('0') != rest.size() - 1);
        const bool exactHalf = rest.at(0) == '5' && !aboveHalf;
        if ((aboveHalf || (exactHalf && magnitude % 2 == 1)) &&
            qAddOverflow(magnitude, quint64(1), &magnitude))
            return std::nullopt;
    }
    const quint64 largest = quint64(std::numeric_limits<qint64>::max()) + (number.negative ? 1 : 0);
    if (magnitude > largest)
        return std::nullopt;
    return number.negative ? qint64(quint64(0) - magnitude) : qint64(magnitude);
}

// The size in points with as many decimals as it needs and "." as the separator.
QString fontSizeText(FontSize size) {
    const quint64 magnitude = size < 0 ? quint64(0) - quint64(size) : quint64(size);
    QString text = QString::number(magnitude / FONT_SIZE_UNIT);
    if (const quint64 fraction = magnitude % FONT_SIZE_UNIT) {
        QString decimals = QString::number(fraction).rightJustified(4, QLatin1Char('0'));
        while (decimals.endsWith(QLatin1Char('0')))
            decimals.chop(1);
        text += QLatin1Char('.') + decimals;
    }
    return (size < 0 ? QLatin1Char('-') : QLatin1Char(' ')) + text;
}

} // namespace

bool isSystemColour(ColourCode code) {
    return code < 0;
}

QColor toColor(ColourCode code, const QPalette& palette) {
    if (isSystemColour(code)) {
        const auto index = std::size_t(code & 0xFF);
        const QPalette::ColorRole role =
            index < SYSTEM_COLOUR_ROLES.size() ? SYSTEM_COLOUR_ROLES[index] : QPalette::Window;
        return palette.color(QPalette::Active, role);
    }
    return QColor(code & 0xFF, (code >> 8) & 0xFF, (code >> 16) & 0xFF);
}

ColourCode fromColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return ColourCode(rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16));
}

std::optional<ColourCode> colourFromLine(const QString& line) {
    const std::optional<Decimal> number = parseDecimal(line);
    if (!number)
        return std::nullopt;
    const std::optional<qint64> value = scaledAndRounded(*number, 0);
    if (!value || *value < std::numeric_limits<qint32>::min() ||
        *value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return ColourCode(*value);
}

std::optional<FontSize> fontSizeFromLine(const QString& line) {
    const std::optional<Decimal> number = parseDecimal(line);
    if (!number)
        return std::nullopt;
    return scaledAndRounded(*number, 4);
}

std::optional<bool> yesNoFromLine(const QString& line) {
    if (line == TRUE_TEXT)
        return true;
    if (line == FALSE_TEXT)
        return false;
    const std::optional<Decimal> number = parseDecimal(line);
    if (!number)
        return std::nullopt;
    const QByteArray digits = number->whole + number->fraction;
    return digits.count('0') != digits.size();
}

ReadSettings readDisplaySettings(const QString& path) {
    ReadSettings read;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return read;
    const std::optional<QList<QByteArray>> lines = firstLines(file);
    file.close();
    if (!lines)
        return read;

    // Each value in its turn; the first line that does not convert ends the reading.
    if (!(read.backColour = colourFromLine(decoded(lines->at(0)))))
        return read;
    if (!(read.textColour = colourFromLine(decoded(lines->at(1)))))
        return read;
    read.fontName = decoded(lines->at(2));
    if (!(read.fontSize = fontSizeFromLine(decoded(lines->at(3)))))
        return read;
    if (!(read.bold = yesNoFromLine(decoded(lines->at(4)))))
        return read;
    read.italic = yesNoFromLine(decoded(lines->at(5)));
    return read;
}

std::optional<QByteArray> displaySettingsText(const DisplaySettings& settings) {
    // A CR in the name would split its line, so the file could not be read back.
    if (settings.fontName.contains(QLatin1Char('\r')))
        return std::nullopt;
    const QString lines[LINE_COUNT] = {
        common::numberText(settings.backColour) + QLatin1Char(' '),
        common::numberText(settings.textColour) + QLatin1Char(' '),
        settings.fontName,
        fontSizeText(settings.fontSize) + QLatin1Char(' '),
        settings.bold ? TRUE_TEXT : FALSE_TEXT,
        settings.italic ? TRUE_TEXT : FALSE_TEXT,
    };
    QStringEncoder encoder(CODEC);
    QByteArray text;
    for (const QString& line : lines) {
        text += QByteArray(encoder.encode(line));
        text += "\r\n";
    }
    if (encoder.hasError())
        return std::nullopt;
    return text;
}

bool writeDisplaySettings(const QString& path, const DisplaySettings& settings) {
    const std::optional<QByteArray> text = displaySettingsText(settings);
    if (!text)
        return false;
    // The new content goes to a temporary file that replaces the old one only when complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(*text) != text->size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace display
