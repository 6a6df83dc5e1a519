#pragma once

#include <string>
#include <vector>

struct sqlite3;

namespace qb {

// A LIKE pattern of the program: * any text (also none), ? any one character,
// # one digit, [abc] one of the characters, [a-z] one of a range, [!abc] any
// other character; everything else stands for itself. Letter case is ignored,
// for non-ASCII letters too. An optional escape character makes the character
// after it stand for itself.
class JetPattern {
public:
    JetPattern(const char* utf8, int length, char32_t escape = 0);

    bool matches(const char* utf8, int length) const;
    char32_t escape() const { return escape_; }

    // Registers like(pattern, text) and like(pattern, text, escape) on a
    // connection, so that "X LIKE Y" follows these rules.
    static void registerLike(sqlite3* db);

private:
    enum class Kind { Literal, AnyOne, Digit, Set, AnyText };
    struct Item {
        Item(Kind k, char32_t ch = 0) : kind(k), c(ch) {}
        Kind kind;
        char32_t c = 0;
        bool negate = false;
        std::vector<std::pair<char32_t, char32_t>> ranges;
    };
    bool itemMatches(const Item& item, char32_t c) const;

    std::vector<Item> items_;
    char32_t escape_;
};

} // namespace qb
