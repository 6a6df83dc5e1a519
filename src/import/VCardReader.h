#pragma once

#include "data/Card.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <utility>

namespace qb {

// The values of a card's columns by column name ("Surname"), one text for
// each data column of Records, all empty at first.
class VCardFields {
public:
    // The value of a column; a name that is no data column gives a scratch
    // text that nothing reads.
    QString& operator[](const QString& column);
    QString value(const QString& column) const;
    const QString& at(int cardIndex) const { return values_.at(cardIndex); }

private:
    std::array<QString, CardFieldCount> values_;
    QString scratch_;
};

// One contact read from a vCard, as the values of the record's columns
// ("Title", "First_Name", "Surname", "Initials", "Address_Line_1" ...,
// "Suburb", "State", "Postcode", "Country", "Telephone", "Fax",
// "Mobile_Telephone", "Company_Name", "Company_Telephone", "Comments").
// What has no box of its own (further e-mail addresses, telephones and
// addresses, birthday, web addresses, job title ...) is added to "Comments"
// as labelled lines after the card's note.
struct VCardContact {
    VCardFields fields;
    // Values this program wrote under a field caption of its own
    // ("X-QUILLBOX-FIELD:Member No;1234") and the card's first e-mail address
    // under EmailCaption: caption and value, in card order.
    QList<std::pair<QString, QString>> captionedFields;
    int line = 0; // the line of its BEGIN:VCARD
};

struct VCardReadResult {
    QList<VCardContact> contacts;
    // One text per card that could not be read, naming the file and the
    // line: "contacts.vcf, line 12: the card has no END:VCARD".
    QStringList problems;
};

// Reads every card of a vCard file (versions 2.1, 3.0 and 4.0): folded
// lines, quoted-printable values with soft line breaks, CHARSET parameters,
// escapes, grouped properties ("item1.ADR"), TYPE parameters in their
// several spellings, UTF-8 with or without a byte-order mark (text that is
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

    // The next line of the file without its line end; false at the end.
    using LineSource = std::function<bool(QByteArray& line)>;
    // Keeps the texts of the first `keptProblems` problems (all when
    // negative) and counts the rest.
    VCardReader(LineSource lines, const QString& fileName, int keptProblems = -1);

    // The next card that could be read; false at the end of the file.
    bool next(VCardContact& contact);

    const QStringList& problems() const { return problems_; }
    qint64 problemCount() const { return problemCount_; }

private:
    struct Line {
        QByteArray text;
        int number = 0;
    };
    bool nextLogical(Line& line);
    void problem(int line, const QString& what);

    LineSource lines_;
    QString fileName_;
    int keptProblems_;
    QStringList problems_;
    qint64 problemCount_ = 0;
    int physical_ = 0; // lines read so far
    bool hasCurrent_ = false;
    Line current_; // the logical line being joined
    bool ended_ = false;
};

} // namespace qb
