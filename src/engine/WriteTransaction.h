#pragma once

#include "engine/Database.h"

namespace qb {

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
