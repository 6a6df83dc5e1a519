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
          description_(description) {}
    int number() const { return number_; }
    const QString& description() const { return description_; }

private:
    int number_;
    QString description_;
};

// The numbers the program tests for.
namespace err {
constexpr int General = 3000; // an engine failure without a closer number
constexpr int InvalidArgument = 3001;
constexpr int TableExists = 3010;
constexpr int NotEditing = 3020; // setField or Update without Edit or AddNew
constexpr int NoCurrentRecord = 3021;
constexpr int DuplicateKey = 3022;
constexpr int FileNotFound = 3024;
constexpr int DiskFull = 3026;
constexpr int ReadOnly = 3027; // the file or its folder exists but this user may not write it
constexpr int DiskOrNetwork = 3043;
constexpr int PathNotValid = 3044;
constexpr int FileInUse = 3045;
constexpr int NoTransaction = 3034; // CommitTrans without BeginTrans
constexpr int CannotOpen = 3051;
constexpr int ParameterCount = 3061; // "?" placeholders and values differ in number
constexpr int SyntaxError = 3075;    // the SQL text or criteria are not valid
constexpr int TableNotFound = 3078;
constexpr int RecordDeleted = 3167;
constexpr int ChangedByOther = 3197;
constexpr int FileExists = 3204;
constexpr int RecordLocked = 3260;
constexpr int ItemNotFound = 3265; // no column of that name
constexpr int NullNotAllowed = 3314;
constexpr int UnrecognizedFormat = 3343; // the file is not a database
constexpr int ObjectClosed = 3420;       // the recordset or its database was closed
constexpr int TypeMismatch = 3464;
constexpr int OutOfMemory = 7;
constexpr int OsDiskFull = 61;
constexpr int OsPermissionDenied = 70;
constexpr int OsPathNotFound = 76;
} // namespace err

} // namespace qb
