#pragma once

#include <QByteArray>
#include <QString>

namespace qb {

// A text file the program writes for other programs (an export, a mail-merge
// file), in the Windows-1252 code page, or in UTF-8 for the formats of
// today's programs (vCard, CSV with headings). It is written under a temporary name
// beside its final name and takes that name only when commit() finds it
// whole, so a full disk, a failure or a program that stops half way never
// leaves a half-written file under the user's name; an existing file keeps
// its old content until then, and the new file keeps its permission bits.
//
// Failures are remembered, not thrown: after the first one every write does
// nothing, and commit() answers false. errorNumber() is the errno of it.
class AnsiTextFile {
public:
    enum class Encoding { Windows1252, Utf8 };
    explicit AnsiTextFile(const QString& path, Encoding encoding = Encoding::Windows1252);
    // Removes the temporary file unless commit() succeeded.
    ~AnsiTextFile();
    AnsiTextFile(const AnsiTextFile&) = delete;
    AnsiTextFile& operator=(const AnsiTextFile&) = delete;

    // Creates the temporary file in the folder of path.
    bool open();

    // A value: written in Windows-1252, cut to maxChars characters when that
    // is 0 or more and then padded with blanks to padTo characters. A value
    // in which a character had to become "?" is counted in lossyValues().
    // In UTF-8 every character is written as it is (padding counts bytes).
    void writeValue(const QString& value, qsizetype maxChars = -1, qsizetype padTo = 0);
    // Text of the program's own (separators, line ends): ASCII.
    void writeRaw(const char* text);

    // Writes what is buffered, forces it to the disk and gives the file its
    // final name. False on any failure, the final name then untouched.
    bool commit();
    // Drops the temporary file; the final name is untouched.
    void discard();

    bool failed() const { return errno_ != 0; }
    int errorNumber() const { return errno_; }
    // The operating system's description of the failure.
    QString errorText() const;
    int lossyValues() const { return lossyValues_; }
    const QString& path() const { return path_; }
    // The temporary file's path while it exists.
    const QString& temporaryPath() const { return tempPath_; }

private:
    void flush();
    void fail(int error);

    QString path_;
    Encoding encoding_;
    QString tempPath_;
    QByteArray buffer_;
    int fd_ = -1;
    int errno_ = 0;
    int lossyValues_ = 0;
    bool committed_ = false;
};

} // namespace qb
