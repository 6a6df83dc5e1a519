/*
 * Turns typed text into folded words and runs of digits, has the database match them through the
 * index of the Records table, and can tell which field of a found contact to show. A query is
 * prepared first; searchAnywhere then turns away empty, too short and unindexed searches before it
 * asks the database. Building, checking and searching the index share one layout, so they agree on
 * its columns.
 */
#include "data/AnywhereSearch.h"

#include "engine/Database.h"
#include "engine/SearchText.h"

namespace qb {

namespace {

// Characters as the index counts them (a letter beyond the first 65536 is
// one).
qsizetype characterCount(const QString& text) {
    // QString::size() counts UTF-16 units, so two emoji would measure 4 and pass for a long word;
    // as code points they count 2.
    return text.toUcs4().size();
}

void addWord(SearchTerms& terms, const QString& word) {
    // Two blanks in a row, or a blank at the end, produce an empty word, which is dropped here; a
    // repeated word is kept once.
    if (word.isEmpty())
        return;
    QStringList& list = characterCount(word) >= 3 ? terms.words : terms.shortWords;
    if (!list.contains(word))
        list << word;
}

QString digitsOf(const QString& text) {
    QString digits;
    // QChar::isDigit would also accept the digits of other scripts; this takes ASCII digits alone.
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits;
}

bool isPhoneField(Contact::Field field) {
    return field == Contact::Telephone || field == Contact::Fax ||
           field == Contact::MobileTelephone || field == Contact::CompanyTelephone;
}

// One matching word is enough here, unlike the search itself, where every word must be found in
// the record.
bool holdsAny(const Contact& contact, Contact::Field field, const QStringList& words) {
    const QString& value = contact[field];
    if (value.isEmpty())
        return false;
    const QString text = searchtext::folded(value);
    const QString digits = isPhoneField(field) ? searchtext::phoneDigits(text) : QString();
    // A telephone value matches as text or by its digits: "0412" is not in "(04) 1234-5678" as
    // written, but is in "0412345678".
    for (const QString& word : words)
        if (text.contains(word) || (!digits.isEmpty() && digits.contains(word)))
            return true;
    return false;
}

} // namespace

const SearchIndexLayout& recordsSearchLayout() {
    static const SearchIndexLayout layout = [] {
        SearchIndexLayout l;
        l.table = QStringLiteral("Records");
        l.keyColumn = QStringLiteral("Record_Number");
        for (const Contact::Field f : Contact::allFields()) {
            l.textColumns << Contact::column(f);
            if (isPhoneField(f))
                l.phoneColumns << Contact::column(f);
        }
        return l;
    }();
    return layout;
}

AnywhereQuery anywhereQuery(const QString& typed) {
    AnywhereQuery query;
    // The whole text is tested before it is split, since "0412 345" would otherwise become two
    // terms, "0412" and "345", that may match in different places.
    if (searchtext::isPhoneNumber(typed)) {
        addWord(query.terms, digitsOf(typed));
        return query;
    }
    QString word;
    auto endWord = [&] {
        if (searchtext::isPhoneNumber(word))
            addWord(query.terms, digitsOf(word));
        else
            addWord(query.terms, searchtext::folded(word));
        word.clear();
    };
    for (const QChar c : typed) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            endWord();
        else
            word += c;
    }
    // The last word has no blank after it to end it.
    endWord();
    return query;
}

namespace anywheretext {

QString indexMissing() {
    return QStringLiteral("The search index of this database is built the next time the "
                          "database is opened while no other user has it open.");
}

QString tooShort() {
    return QStringLiteral("Type at least three letters or digits to search.");
}

} // namespace anywheretext

QString AnywhereResult::message() const {
    switch (status) {
    case Status::TooShort:
        return anywheretext::tooShort();
    case Status::IndexMissing:
        return anywheretext::indexMissing();
    case Status::Found:
    case Status::Empty:
        break;
    }
    return QString();
}

AnywhereResult searchAnywhere(Database& db, const AnywhereQuery& query) {
    AnywhereResult result;
    // The result starts with status Empty, so it can be returned as it is.
    if (query.isEmpty())
        return result;
    if (query.isTooShort()) {
        result.status = AnywhereResult::Status::TooShort;
        return result;
    }
    if (!hasAnywhereIndex(db)) {
        result.status = AnywhereResult::Status::IndexMissing;
        return result;
    }
    result.matches = db.searchAnywhere(recordsSearchLayout(), query.terms);
    result.status = AnywhereResult::Status::Found;
    return result;
}

std::optional<Contact::Field> matchedField(const Contact& contact, const AnywhereQuery& query) {
    // Long words are tried on all fields before any short word. For "li smith" on a contact with
    // first name Li and surname Smith, the answer is Surname, although the first name comes
    // earlier on the card.
    for (const QStringList* words : {&query.terms.words, &query.terms.shortWords}) {
        if (words->isEmpty())
            continue;
        for (const Contact::Field f : Contact::allFields())
            if (holdsAny(contact, f, *words))
                return f;
    }
    return std::nullopt;
}

bool hasAnywhereIndex(Database& db) {
    return db.hasSearchIndex(recordsSearchLayout());
}

void buildAnywhereIndex(Database& db,
                        const std::function<void(qint64 done, qint64 total)>& progress) {
    db.createSearchIndex(recordsSearchLayout(), [&](qint64 done, qint64 total) {
        // The default argument is an empty std::function, which throws when called.
        if (progress)
            progress(done, total);
        return true;
    });
}

} // namespace qb
