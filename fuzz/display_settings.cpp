// Fuzzes the reader of the display settings file "KAKUDAI.DAT" with any bytes, and checks that
// whatever it reads whole, the writer writes so that it reads back the same.
#include "windows/browse/DisplaySettingsFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const QString& scratchFile() {
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("KAKUDAI.DAT"));
    return path;
}

void writeScratch(const QByteArray& bytes) {
    QFile file(scratchFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

display::DisplaySettings settingsOf(const display::ReadSettings& read) {
    return {*read.backColour, *read.textColour, *read.fontName,
            *read.fontSize,   *read.bold,       *read.italic};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The line conversions on their own, with any text.
    const QString line = QString::fromUtf8(bytes);
    display::colourFromLine(line);
    display::fontSizeFromLine(line);
    display::yesNoFromLine(line);

    writeScratch(bytes);
    const display::ReadSettings read = display::readDisplaySettings(scratchFile());
    if (!read.complete())
        return 0;
    const display::DisplaySettings settings = settingsOf(read);
    const std::optional<QByteArray> written = display::displaySettingsText(settings);
    if (!written)
        return 0;
    writeScratch(*written);
    const display::ReadSettings again = display::readDisplaySettings(scratchFile());
    if (!again.complete() || settingsOf(again) != settings) {
        std::fprintf(stderr, "the written settings do not read back the same:\n%s\n",
                     written->toHex(' ').constData());
        std::abort();
    }
    return 0;
}
