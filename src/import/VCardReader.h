#pragma once

#include "vcard/VCardMapping.h"
#include "vcard/VCardSyntax.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace qb {

struct HeaderRow;

// Puts the values a card handed on by caption into `contact`: each into the
// field of that caption (ColumnForCaption by the delimited import's rules,
// under `country` and the database's extra fields), or else at the end of
// the comments as a labelled line ("Member No: 1234").
void PlaceCaptionedFields(Contact& contact, const CaptionedFields& captioned,
                          const QString& country, const HeaderRow& header);

struct VCardReadResult {
    QList<VCardContact> contacts;
    // One text per card that could not be read, naming the file and the
    // line: "contacts.vcf, line 12: the card has no END:VCARD".
    QStringList problems;
};

// Reads every card of a vCard file (versions 2.1, 3.0 and 4.0, the line
// syntax of VCardLines and ParseVCardProperty, the contact of
// ContactOfVCard): UTF-8 with or without a byte-order mark (text that is
// not UTF-8 is read as Windows-1252), CR LF, LF or CR line ends. A malformed
// card is left out and named in `problems`; the cards around it are read.
VCardReadResult ReadVCards(const QByteArray& data, const QString& fileName);

// The same reading, card by card from a stream of lines, holding one card at
// a time. A card of more than MaxProperties properties or MaxBytes bytes of
// text (pictures and other binary values not counted) is left out as a
// malformed one.
class VCardReader {
public:
    static constexpr int MaxProperties = 10000;
    static constexpr qsizetype MaxBytes = 4 << 20;

    using LineSource = VCardLines::LineSource;
    // Keeps the texts of the first `keptProblems` problems (all when
    // negative) and counts the rest.
    VCardReader(LineSource lines, const QString& fileName, int keptProblems = -1);

    // The next card that could be read; false at the end of the file.
    bool next(VCardContact& contact);

    const QStringList& problems() const { return problems_; }
    qint64 problemCount() const { return problemCount_; }

private:
    void problem(int line, const QString& what);

    VCardLines lines_;
    QString fileName_;
    int keptProblems_;
    QStringList problems_;
    qint64 problemCount_ = 0;
};

} // namespace qb
