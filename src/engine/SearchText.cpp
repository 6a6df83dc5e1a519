/*
 * Folds accented letters and picks telephone numbers apart for the search. One table of letter
 * pairs drives it: accentFolds hands the table out as it is, while folded reads it through an
 * array built from it at compile time, so a pair changed in the table changes both. The telephone
 * functions share isPhonePunctuation as their one test for punctuation. The functions keep no
 * state between calls.
 */
#include "engine/SearchText.h"

#include <array>

namespace qb::searchtext {

namespace {

// clang-format off
constexpr std::array<AccentFold, 190> Folds = {{
    // Latin-1 Supplement
    {u'À', "a"}, {u'Á', "a"}, {u'Â', "a"}, {u'Ã', "a"}, {u'Ä', "a"}, {u'Å', "a"}, {u'Æ', "ae"},
    {u'Ç', "c"}, {u'È', "e"}, {u'É', "e"}, {u'Ê', "e"}, {u'Ë', "e"}, {u'Ì', "i"}, {u'Í', "i"},
    {u'Î', "i"}, {u'Ï', "i"}, {u'Ð', "d"}, {u'Ñ', "n"}, {u'Ò', "o"}, {u'Ó', "o"}, {u'Ô', "o"},
    {u'Õ', "o"}, {u'Ö', "o"}, {u'Ø', "o"}, {u'Ù', "u"}, {u'Ú', "u"}, {u'Û', "u"}, {u'Ü', "u"},
    {u'Ý', "y"}, {u'Þ', "th"}, {u'ß', "ss"},
    {u'à', "a"}, {u'á', "a"}, {u'â', "a"}, {u'ã', "a"}, {u'ä', "a"}, {u'å', "a"}, {u'æ', "ae"},
    {u'ç', "c"}, {u'è', "e"}, {u'é', "e"}, {u'ê', "e"}, {u'ë', "e"}, {u'ì', "i"}, {u'í', "i"},
    {u'î', "i"}, {u'ï', "i"}, {u'ð', "d"}, {u'ñ', "n"}, {u'ò', "o"}, {u'ó', "o"}, {u'ô', "o"},
    {u'õ', "o"}, {u'ö', "o"}, {u'ø', "o"}, {u'ù', "u"}, {u'ú', "u"}, {u'û', "u"}, {u'ü', "u"},
    {u'ý', "y"}, {u'þ', "th"}, {u'ÿ', "y"},
    // Latin Extended-A
    {u'Ā', "a"}, {u'ā', "a"}, {u'Ă', "a"}, {u'ă', "a"}, {u'Ą', "a"}, {u'ą', "a"},
    {u'Ć', "c"}, {u'ć', "c"}, {u'Ĉ', "c"}, {u'ĉ', "c"}, {u'Ċ', "c"}, {u'ċ', "c"}, {u'Č', "c"},
    {u'č', "c"}, {u'Ď', "d"}, {u'ď', "d"}, {u'Đ', "d"}, {u'đ', "d"},
    {u'Ē', "e"}, {u'ē', "e"}, {u'Ĕ', "e"}, {u'ĕ', "e"}, {u'Ė', "e"}, {u'ė', "e"}, {u'Ę', "e"},
    {u'ę', "e"}, {u'Ě', "e"}, {u'ě', "e"},
    {u'Ĝ', "g"}, {u'ĝ', "g"}, {u'Ğ', "g"}, {u'ğ', "g"}, {u'Ġ', "g"}, {u'ġ', "g"}, {u'Ģ', "g"},
    {u'ģ', "g"}, {u'Ĥ', "h"}, {u'ĥ', "h"}, {u'Ħ', "h"}, {u'ħ', "h"},
    {u'Ĩ', "i"}, {u'ĩ', "i"}, {u'Ī', "i"}, {u'ī', "i"}, {u'Ĭ', "i"}, {u'ĭ', "i"}, {u'Į', "i"},
    {u'į', "i"}, {u'İ', "i"}, {u'ı', "i"}, {u'Ĳ', "ij"}, {u'ĳ', "ij"}, {u'Ĵ', "j"}, {u'ĵ', "j"},
    {u'Ķ', "k"}, {u'ķ', "k"}, {u'ĸ', "k"},
    {u'Ĺ', "l"}, {u'ĺ', "l"}, {u'Ļ', "l"}, {u'ļ', "l"}, {u'Ľ', "l"}, {u'ľ', "l"}, {u'Ŀ', "l"},
    {u'ŀ', "l"}, {u'Ł', "l"}, {u'ł', "l"},
    {u'Ń', "n"}, {u'ń', "n"}, {u'Ņ', "n"}, {u'ņ', "n"}, {u'Ň', "n"}, {u'ň', "n"}, {u'ŉ', "n"},
    {u'Ŋ', "n"}, {u'ŋ', "n"},
    {u'Ō', "o"}, {u'ō', "o"}, {u'Ŏ', "o"}, {u'ŏ', "o"}, {u'Ő', "o"}, {u'ő', "o"}, {u'Œ', "oe"},
    {u'œ', "oe"},
    {u'Ŕ', "r"}, {u'ŕ', "r"}, {u'Ŗ', "r"}, {u'ŗ', "r"}, {u'Ř', "r"}, {u'ř', "r"},
    {u'Ś', "s"}, {u'ś', "s"}, {u'Ŝ', "s"}, {u'ŝ', "s"}, {u'Ş', "s"}, {u'ş', "s"}, {u'Š', "s"},
    {u'š', "s"}, {u'Ţ', "t"}, {u'ţ', "t"}, {u'Ť', "t"}, {u'ť', "t"}, {u'Ŧ', "t"}, {u'ŧ', "t"},
    {u'Ũ', "u"}, {u'ũ', "u"}, {u'Ū', "u"}, {u'ū', "u"}, {u'Ŭ', "u"}, {u'ŭ', "u"}, {u'Ů', "u"},
    {u'ů', "u"}, {u'Ű', "u"}, {u'ű', "u"}, {u'Ų', "u"}, {u'ų', "u"},
    {u'Ŵ', "w"}, {u'ŵ', "w"}, {u'Ŷ', "y"}, {u'ŷ', "y"}, {u'Ÿ', "y"},
    {u'Ź', "z"}, {u'ź', "z"}, {u'Ż', "z"}, {u'ż', "z"}, {u'Ž', "z"}, {u'ž', "z"}, {u'ſ', "s"},
}};
// clang-format on

// The plain form of each letter of U+00C0 ... U+017F, null for the others.
struct FoldLookup {
    // Indexed by code unit minus 0xC0, so 'À' (U+00C0) is at 0 and 'ſ' (U+017F) at 191. The signs
    // × and ÷ lie in the range but have no entry in Folds, so they stay null. A letter outside the
    // range in Folds would index past the array and stop the compilation, as Lookup is constexpr.
    std::array<const char*, 0x180 - 0xC0> plain{};
    constexpr FoldLookup() {
        for (const AccentFold& f : Folds)
            plain[f.letter - 0xC0] = f.plain;
    }
};
constexpr FoldLookup Lookup;

} // namespace

// The span views a constant with static storage, so it stays valid however long a caller keeps it.
std::span<const AccentFold> accentFolds() {
    return Folds;
}

bool isPhonePunctuation(QChar c) {
    // The array is a string literal and ends in a zero, which the loop must skip, or U+0000 would
    // count as punctuation.
    for (char16_t p : PhonePunctuation)
        if (p != 0 && c == p)
            return true;
    return false;
}

QString folded(const QString& text) {
    // Composing comes first because the lookup sees one code unit at a time: "u" followed by
    // U+0308 becomes "ü" and then "u".
    const QString composed = text.normalized(QString::NormalizationForm_C);
    QString out;
    out.reserve(composed.size());
    for (const QChar c : composed) {
        const char16_t u = c.unicode();
        const char* plain = u >= 0xC0 && u < 0x180 ? Lookup.plain[u - 0xC0] : nullptr;
        if (plain)
            out += QLatin1String(plain);
        else
            out += c;
    }
    // Lower-casing last leaves the plain forms as they are and handles the remaining letters, such
    // as "Éa" -> "ea" and "B" -> "b".
    return out.toLower();
}

QString phoneDigits(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!isPhonePunctuation(c))
            out += c;
    return out;
}

bool isPhoneNumber(const QString& text) {
    // Stays false for an empty text or one of punctuation alone, such as "+()", which are
    // therefore no numbers.
    bool digit = false;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (!isPhonePunctuation(c) && !c.isSpace())
            return false;
    }
    return digit;
}

} // namespace qb::searchtext
