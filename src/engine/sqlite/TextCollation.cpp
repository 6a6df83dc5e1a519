/*
 * Compares UTF-8 text without regard to letter case, both as an SQLite collation and by listing
 * the spellings that count as equal. The collation callback passes its bytes to
 * compareIgnoringCase, which decodes with nextChar and folds with foldCase. caseVariants uses the
 * same folding backwards, through a table built on first use, so the two must keep agreeing on
 * what is equal.
 */
#include "engine/sqlite/TextCollation.h"

#include <QChar>
#include <QHash>
#include <QList>
#include <sqlite3.h>

namespace qb::textrules {

char32_t foldNonAscii(char32_t c) {
    return QChar::toCaseFolded(c);
}

// Needs p < end, as the lead byte is read unchecked. For C3 A9 the lead leaves 3, and 3 * 64 +
// 0x29 gives U+00E9.
char32_t nextChar(const unsigned char*& p, const unsigned char* end) {
    const unsigned char lead = *p;
    if (lead < 0x80) {
        ++p;
        return lead;
    }
    int extra = 0;
    char32_t c = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        c = lead & 0x07;
    } else {
        ++p;
        return 0xDC00 + lead;
    }
    // The sequence is cut off by the end of the text. Only the lead byte is consumed, so the bytes
    // after it are read on their own.
    if (end - p <= extra) {
        ++p;
        return 0xDC00 + lead;
    }
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            ++p;
            return 0xDC00 + lead;
        }
        c = (c << 6) | (p[i] & 0x3F);
    }
    p += extra + 1;
    return c;
}

int compareIgnoringCase(const char* a, int na, const char* b, int nb) {
    const auto* pa = reinterpret_cast<const unsigned char*>(a);
    const auto* pb = reinterpret_cast<const unsigned char*>(b);
    const auto* ea = pa + na;
    const auto* eb = pb + nb;
    // ASCII runs compare byte by byte.
    while (pa < ea && pb < eb && ((*pa | *pb) & 0x80) == 0) {
        if (*pa != *pb) {
            const int ca = foldCase(*pa);
            const int cb = foldCase(*pb);
            if (ca != cb)
                return ca - cb;
        }
        ++pa;
        ++pb;
    }
    // Each side advances by its own length, so the three-byte Kelvin sign can equal a one-byte k.
    while (pa < ea && pb < eb) {
        const char32_t ca = foldCase(nextChar(pa, ea));
        const char32_t cb = foldCase(nextChar(pb, eb));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // With all shared characters equal, the longer text sorts last: "ab" before "abc".
    if (pa < ea)
        return 1;
    if (pb < eb)
        return -1;
    return 0;
}

namespace {

// The characters outside ASCII that fold to each folded character.
const QHash<char32_t, QList<char32_t>>& foldedFrom() {
    // Walks over a million code points, but only once; later calls share the table.
    static const QHash<char32_t, QList<char32_t>> table = [] {
        QHash<char32_t, QList<char32_t>> t;
        for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            const char32_t f = foldNonAscii(c);
            if (f != c)
                t[f].append(c);
        }
        return t;
    }();
    return table;
}

} // namespace

QStringList caseVariants(const QString& text, int limit) {
    QStringList variants{QString()};
    for (const char32_t c : text.toUcs4()) {
        const char32_t folded = foldCase(c);
        QList<char32_t> forms{folded};
        forms += foldedFrom().value(folded);
        // Checked before the list grows. "sk" has two forms for each letter, so a limit of 3 stops
        // at 2 * 2 = 4 and gives an empty list.
        if (variants.size() * forms.size() > limit)
            return {};
        QStringList longer;
        for (const QString& start : variants)
            for (const char32_t form : forms)
                longer << start + QString::fromUcs4(&form, 1);
        variants = std::move(longer);
    }
    return variants;
}

namespace {

// The lengths are byte counts; SQLite does not promise a closing NUL.
int collate(void*, int na, const void* a, int nb, const void* b) {
    return compareIgnoringCase(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
}

} // namespace

void registerCollation(sqlite3* db) {
    sqlite3_create_collation_v2(db, CollationName, SQLITE_UTF8, nullptr, collate, nullptr);
}

} // namespace qb::textrules
