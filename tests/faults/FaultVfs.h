#pragma once

#include <QString>

// A file layer beneath SQLite that fails one chosen call, as a disk, a
// network file system or a full volume would. It is registered as SQLite's
// default before any database is opened, so every connection the program
// makes goes through it; the system's own layer does the real work.
//
// While armed it counts the calls of one kind on every file (database,
// journal, copies) and fails the nth one. With `lasting` set, every later
// call of that kind fails too, as when a disk stays full or a server stays
// away; otherwise only the nth one does.
namespace qb::test::faults {

enum class Call {
    Read,      // xRead returns an I/O error
    Write,     // xWrite returns an I/O error and writes nothing
    HalfWrite, // xWrite writes half of its buffer, then reports the disk full
    Sync,      // xSync returns an I/O error
    Truncate,  // xTruncate returns an I/O error
    Lock,      // xLock returns an I/O error (taking a lock; giving one up never fails)
};

QString callName(Call kind);

// Makes the layer SQLite's default. Call it once, before any database opens.
void install();

// Counts the calls of `kind` from now on and fails the nth (n >= 1).
void arm(Call kind, int n, bool lasting);
// Stops failing and counting.
void disarm();
// Whether a call has been failed since arm().
bool fired();
// The calls of the armed kind counted since arm().
int counted();

} // namespace qb::test::faults
