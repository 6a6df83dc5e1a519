/*
 * Turns UTF-16 text into Windows-1252 bytes: surrogate pairs are joined into one code point first,
 * then byteFor maps it, answering 0 when the code page has no byte for it.
 */
#include "core/Windows1252.h"

#include <algorithm>

namespace qb {

namespace {

// The characters of bytes 0x80 to 0x9F; 0 where the code page has none.
constexpr char16_t HighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char byteFor(char32_t c) {
    // These ranges have the same numbers in Unicode, so U+00E9 is byte 0xE9. The rest is searched
    // in the table: U+20AC stands at index 0 and gives 0x80.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i) {
        if (HighControls[i] != 0 && HighControls[i] == c)
            return char(0x80 + i);
    }
    return 0;
}

} // namespace

QByteArray toWindows1252(QStringView text, qsizetype maxChars, bool* lossy) {
    QByteArray out;
    out.reserve(maxChars >= 0 ? std::min(maxChars, text.size()) : text.size());
    bool lost = false;
    const char16_t* p = text.utf16();
    const char16_t* end = p + text.size();
    // A character adds exactly one byte, so out.size() is also the count of characters taken.
    while (p < end && (maxChars < 0 || out.size() < maxChars)) {
        char32_t c = *p++;
        if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p))
            c = QChar::surrogateToUcs4(char16_t(c), *p++);
        // U+0000 is kept apart because its proper byte equals byteFor's answer for failure.
        char b = c == 0 ? 0 : byteFor(c);
        if (b == 0 && c != 0) {
            b = '?';
            lost = true;
        }
        out.append(b);
    }
    if (lossy)
        *lossy = lost;
    return out;
}

} // namespace qb
