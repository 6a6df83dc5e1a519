#pragma once

#include "data/engine/Database.h"

#include <chrono>

namespace qb {

// How long a bulk run (import, enhancement) leaves the file's write lock free
// after committing a batch. Without the pause the next batch would take the
// lock again at once, and other users' claims and saves, which wait for it
// polling now and then, would wait until the run ends.
inline constexpr std::chrono::milliseconds WriteLockHandOverPause{2};

// A write transaction on the database for one record operation. It begins
// one (BEGIN IMMEDIATE) unless the caller already has one open, in which case
// it joins it and leaves commit and rollback to that caller. Leaving the scope
// without commit() rolls back, so every way out of an error ends cleanly.
class WriteTransaction {
public:
    explicit WriteTransaction(Database& db) : db_(db), own_(!db.inTransaction()) {
        if (own_)
            db_.BeginTrans();
    }
    ~WriteTransaction() { rollback(); }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    void commit() {
        if (own_ && !done_)
            db_.CommitTrans();
        done_ = true;
    }
    void rollback() {
        if (own_ && !done_)
            db_.Rollback();
        done_ = true;
    }

private:
    Database& db_;
    bool own_;
    bool done_ = false;
};

} // namespace qb
