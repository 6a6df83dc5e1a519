#pragma once

#include <QString>
#include <stdexcept>

namespace qb {

// An error of the database engine carrying the number the rest of the program
// tests for (3022 duplicate key, 3024 file not found, 3260 row locked, ...).
class EngineError : public std::runtime_error {
public:
    EngineError(int number, const QString& description)
        : std::runtime_error(description.toStdString()), number_(number),
          description_(description)
    {
    }
    int number() const { return number_; }
    const QString& description() const { return description_; }

private:
    int number_;
    QString description_;
};

// The numbers the program tests for.
namespace err {
constexpr int NoCurrentRecord = 3021;
constexpr int DuplicateKey = 3022;
constexpr int FileNotFound = 3024;
constexpr int DiskFull = 3026;
constexpr int DiskOrNetwork = 3043;
constexpr int PathNotValid = 3044;
constexpr int FileInUse = 3045;
constexpr int CannotOpen = 3051;
constexpr int RecordDeleted = 3167;
constexpr int ChangedByOther = 3197;
constexpr int FileExists = 3204;
constexpr int RecordLocked = 3260;
constexpr int OsDiskFull = 61;
constexpr int OsPermissionDenied = 70;
constexpr int OsPathNotFound = 76;
} // namespace err

} // namespace qb
