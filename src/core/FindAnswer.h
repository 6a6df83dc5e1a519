#pragma once

namespace qb {

// How the Find command ended.
enum class FindAnswer {
    // The dialog was not shown: the shown record could not be left, or there
    // are no records to search.
    NotShown,
    // Closed without a choice ("&Cancel", "&Close", the close box, Escape),
    // or the chosen record could not be shown: the record shown before
    // comes back.
    NoChoice,
    // A record found by the search is shown on the card.
    RecordShown,
    // A line of the record list was picked: the list view closed on its
    // record.
    ListRecordShown,
};

} // namespace qb
