#pragma once

namespace qb {

// How a record command (save, delete, a move) ended. The window that started
// it lets go of the button's held-down picture when it stopped short.
enum class RecordOutcome {
    Done,     // done, or there was nothing to do
    Declined, // the user answered no, or took another user's change instead
    Refused,  // another user holds the record, it is gone, or there is none to go to
    Failed,   // the file could not be read or written, or the card could not be left
};

inline bool stoppedShort(RecordOutcome outcome) {
    return outcome != RecordOutcome::Done;
}

} // namespace qb
