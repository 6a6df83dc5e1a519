#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <memory>

namespace qb {

// The single-byte or double-byte code page text of an old database file is
// stored in. 437, 850 and 1252 are decoded by tables of our own; other
// numbers through Qt's converters (ICU). Code page 0 means "not recorded":
// a value is read as UTF-8 when it is valid UTF-8 and as Windows-1252
// otherwise, as for imported text files.
class CodePage {
public:
    explicit CodePage(int number = 0);

    int number() const { return number_; }
    QString decode(QByteArrayView bytes) const;

    // Text whose code page is not recorded: UTF-8 when the bytes are valid
    // UTF-8, Windows-1252 otherwise; `wasUtf8` says which.
    static QString decodeUtf8OrWindows1252(QByteArrayView bytes, bool* wasUtf8 = nullptr);

    // The code page of a dBASE/FoxPro language driver byte (header offset 29).
    static CodePage fromDbfLanguageDriver(quint8 id);

private:
    int number_;
    const char16_t* table_ = nullptr; // upper half 0x80..0xFF of a table code page
    std::shared_ptr<QStringDecoder> decoder_;
};

} // namespace qb
