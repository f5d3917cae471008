#include "common/shortname.h"

namespace quelt {

QString partyShortName(const QString &fullName, int bytes)
{
    // Big5 holds the ASCII range in one byte and every other character it
    // has in two; a character it lacks is counted as two as well.
    int used = 0;
    qsizetype end = 0;
    while (end < fullName.size()) {
        const char32_t c = fullName.at(end).isHighSurrogate() && end + 1 < fullName.size()
                               ? QChar::surrogateToUcs4(fullName.at(end), fullName.at(end + 1))
                               : fullName.at(end).unicode();
        const int width = c < 0x80 ? 1 : 2;
        if (used + width > bytes)
            break;
        used += width;
        end += c > 0xFFFF ? 2 : 1;
    }
    return fullName.left(end);
}

} // namespace quelt
