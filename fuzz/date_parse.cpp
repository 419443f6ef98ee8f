// Fuzzes the reading of typed dates with any text: a text read as a day is a valid day, and
// each form the program writes of it reads back as the same day. The day's heading with its
// holiday is made too, for any year the reading accepts.
#include "store/Dates.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace dates = store::dates;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QDate> day = dates::parse(text);
    if (!day)
        return 0;
    if (!day->isValid() || day->year() < 100) {
        std::fprintf(stderr, "no day: %s\n", text.toUtf8().constData());
        std::abort();
    }
    for (const QString& form : {dates::shortText(*day), dates::longText(*day),
                                dates::longTextWithWeekday(*day), dates::isoText(*day)}) {
        if (dates::parse(form) != day) {
            std::fprintf(stderr, "%s does not read back as %s\n", form.toUtf8().constData(),
                         text.toUtf8().constData());
            std::abort();
        }
    }
    if (!dates::longTextWithHoliday(*day).startsWith(dates::longText(*day))) {
        std::fprintf(stderr, "no heading for %s\n", text.toUtf8().constData());
        std::abort();
    }
    return 0;
}
