/*
 * Replaces SQLite's LIKE with one that understands the wildcards *, ?, # and [lists] and ignores
 * case. The constructor turns the pattern into a list of items with folded characters, and matches
 * folds the text the same way and walks both side by side. likeFunction is the entry from SQL: it
 * leaves the compiled pattern with SQLite, so that a constant pattern is parsed once and not for
 * every row. registerLike has to be called for each connection that needs these rules.
 */
#include "engine/sqlite/JetPattern.h"

#include "engine/sqlite/TextCollation.h"

#include <sqlite3.h>

namespace qb {

using textrules::foldCase;
using textrules::nextChar;

JetPattern::JetPattern(const char* utf8, int length, char32_t escape) : escape_(escape) {
    std::u32string chars;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    const auto* end = p + length;
    while (p < end)
        chars.push_back(nextChar(p, end));

    // Characters without a branch of their own, % and _ among them, stand for themselves.
    for (size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        // Tested before the wildcards, so an escaped * is a plain character. An escape at the very
        // end has nothing to escape and is read like any other character.
        if (escape_ != 0 && c == escape_ && i + 1 < chars.size()) {
            items_.push_back({Kind::Literal, foldCase(chars[++i])});
        } else if (c == '*') {
            // A run of * matches the same as a single one, so only the first is kept.
            if (items_.empty() || items_.back().kind != Kind::AnyText)
                items_.push_back({Kind::AnyText});
        } else if (c == '?') {
            items_.push_back({Kind::AnyOne});
        } else if (c == '#') {
            items_.push_back({Kind::Digit});
        } else if (c == '[') {
            // The first "]" closes the list; "[" without one stands for itself.
            size_t close = chars.find(U']', i + 1);
            if (close == std::u32string::npos) {
                items_.push_back({Kind::Literal, '['});
                continue;
            }
            Item set{Kind::Set};
            size_t j = i + 1;
            // The list is read raw: the escape character has no effect in it, and *, ? and # are
            // ordinary members.
            if (j < close && chars[j] == '!') {
                set.negate = true;
                ++j;
            }
            // "[!]" does not come here: it becomes a negated set without ranges, which matches any
            // one character.
            if (j == close && !set.negate) {
                // "[]" stands for no character at all.
                i = close;
                // Adds no item, so a[]b matches ab; the loop goes on after the closing bracket.
                continue;
            }
            while (j < close) {
                char32_t from = chars[j];
                // A hyphen makes a range only with a character on both sides inside the list:
                // [a-c] is one range, while [a-] holds a and the hyphen.
                if (j + 2 < close && chars[j + 1] == '-') {
                    char32_t to = chars[j + 2];
                    from = foldCase(from);
                    to = foldCase(to);
                    // Compared after folding, which may change the order of the ends. [c-a] thus
                    // means the same as [a-c].
                    if (to < from)
                        std::swap(from, to);
                    set.ranges.emplace_back(from, to);
                    j += 3;
                } else {
                    set.ranges.emplace_back(foldCase(from), foldCase(from));
                    ++j;
                }
            }
            items_.push_back(std::move(set));
            i = close;
        } else {
            items_.push_back({Kind::Literal, foldCase(c)});
        }
    }
}

// Expects c already folded, as the items are; matches sees to that.
bool JetPattern::itemMatches(const Item& item, char32_t c) const {
    switch (item.kind) {
    case Kind::Literal:
        return item.c == c;
    case Kind::AnyOne:
        return true;
    case Kind::Digit:
        return c >= '0' && c <= '9';
    case Kind::Set: {
        bool in = false;
        for (const auto& [from, to] : item.ranges) {
            if (c >= from && c <= to) {
                in = true;
                break;
            }
        }
        // With negate set the answer turns round: for [!a-c], b is in the range and fails, while x
        // passes.
        return in != item.negate;
    }
    // Takes no single character; matches handles this kind before it calls here.
    case Kind::AnyText:
        break;
    }
    return false;
}

bool JetPattern::matches(const char* utf8, int length) const {
    // The buffer is kept per thread, so checking many rows does not allocate memory for each one.
    thread_local std::u32string text;
    text.clear();
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    const auto* end = p + length;
    while (p < end)
        text.push_back(foldCase(nextChar(p, end)));

    // Wildcard matching with backtracking to the last "*".
    size_t t = 0, i = 0;
    // starItem is the last * seen, npos while there is none, and starText is where the text after
    // that * is currently tried. Going back to the last * is enough: an earlier one already took
    // the shortest stretch that fits, which leaves the most text for the rest.
    size_t starItem = std::string::npos, starText = 0;
    while (t < text.size()) {
        if (i < items_.size() && items_[i].kind == Kind::AnyText) {
            starItem = i++;
            starText = t;
        } else if (i < items_.size() && itemMatches(items_[i], text[t])) {
            ++i;
            ++t;
        } else if (starItem != std::string::npos) {
            // The * swallows one more character and the items after it start anew. For a*bc on
            // abbc, the first try at position 1 matches b and fails on the second b; the next, at
            // position 2, matches bc and reaches the end.
            i = starItem + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    // The text is used up; only a * can match nothing, so abc* accepts abc, while abc? does not.
    while (i < items_.size() && items_[i].kind == Kind::AnyText)
        ++i;
    return i == items_.size();
}

namespace {

void deletePattern(void* p) {
    delete static_cast<JetPattern*>(p);
}

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // like(pattern, text[, escape]) is "text LIKE pattern [ESCAPE escape]".
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    char32_t escape = 0;
    if (argc == 3) {
        // The text is asked for before its length, here and below, because sqlite3_value_text may
        // convert the value and so change the byte count.
        const auto* e = sqlite3_value_text(argv[2]);
        const int n = sqlite3_value_bytes(argv[2]);
        const auto* p = e;
        // The comma expression steps p over one character; if p is then not at the end, there is
        // more than one. Counting bytes would refuse a single non-ASCII character.
        if (e == nullptr || n == 0 || (nextChar(p, e + n), p != e + n)) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        p = e;
        escape = nextChar(p, e + n);
    }
    auto* pattern = static_cast<JetPattern*>(sqlite3_get_auxdata(ctx, 0));
    // SQLite ties the stored pattern to argument 0 only, while the escape is argument 2 and may
    // differ from row to row, so it is compared here.
    if (pattern == nullptr || pattern->escape() != escape) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        pattern = new JetPattern(text, sqlite3_value_bytes(argv[0]), escape);
        // From here SQLite owns the object and frees it through deletePattern, also when another
        // takes its place.
        sqlite3_set_auxdata(ctx, 0, pattern, deletePattern);
        // SQLite may have dropped it at once; ask again.
        pattern = static_cast<JetPattern*>(sqlite3_get_auxdata(ctx, 0));
        if (pattern == nullptr) {
            // The object handed over is already deleted in this case, so the pattern is built
            // again on the stack for this one call.
            JetPattern once(text, sqlite3_value_bytes(argv[0]), escape);
            const auto* subject = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
            sqlite3_result_int(ctx, once.matches(subject, sqlite3_value_bytes(argv[1])));
            return;
        }
    }
    const auto* subject = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    sqlite3_result_int(ctx, pattern->matches(subject, sqlite3_value_bytes(argv[1])));
}

} // namespace

void JetPattern::registerLike(sqlite3* db) {
    // SQLITE_INNOCUOUS lets views and triggers use the function even where the schema is not
    // trusted, and SQLITE_DETERMINISTIC promises the same result for the same arguments.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr,
                               nullptr);
    // LIKE with ESCAPE calls the form with three arguments; without this second registration it
    // would still reach the built-in function and its wildcards.
    sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr,
                               nullptr);
}

} // namespace qb
