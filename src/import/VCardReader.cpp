/*
 * Reads cards one at a time from a source of lines and reports malformed ones without stopping at
 * them. VCardReader::next collects the properties between a BEGIN and an END line and turns them
 * into a contact at the END; problems gather in the reader across calls. ReadVCards runs the same
 * reader over bytes in memory, and PlaceCaptionedFields afterwards files the values a card carries
 * by caption.
 */
#include "import/VCardReader.h"

#include "core/AppState.h"
#include "data/FieldCaptions.h"
#include "import/ImportTextReader.h"

#include <QBuffer>

namespace qb {

void PlaceCaptionedFields(Contact& contact, const CaptionedFields& captioned,
                          const QString& country, const HeaderRow& header) {
    for (const auto& [caption, value] : captioned) {
        const FieldTarget target =
            ColumnForCaption(caption, CaptionRules::Delimited, country, header);
        // A caption that stands for a full name is not a column either, so its value also goes to
        // the comments.
        if (target.isColumn()) {
            contact.set(target.column, value);
            continue;
        }
        QString& comments = contact[Contact::Comments];
        if (!comments.isEmpty())
            comments += QLatin1Char('\n');
        comments += caption + QStringLiteral(": ") + value;
    }
}

VCardReader::VCardReader(LineSource lines, const QString& fileName, int keptProblems)
    : lines_(std::move(lines)), fileName_(fileName), keptProblems_(keptProblems) {}

// The count rises even when the text is not kept: with keptProblems 10, 13 problems leave ten
// texts and a count of 13.
void VCardReader::problem(int line, const QString& what) {
    ++problemCount_;
    if (keptProblems_ < 0 || problems_.size() < keptProblems_)
        problems_ << QStringLiteral("%1, line %2: %3").arg(fileName_).arg(line).arg(what);
}

// The card state can be local because a call returns true only at an END line, with no card open.
// `contact` is written only then, so it is unchanged when the result is false.
bool VCardReader::next(VCardContact& contact) {
    bool inCard = false;
    bool broken = false;
    int begin = 0;
    qsizetype bytes = 0;
    QList<VCardProperty> props;
    VCardLines::Line line;
    while (lines_.next(line)) {
        if (IsVCardEdge(line.text, "BEGIN:VCARD")) {
            if (inCard)
                problem(begin, QStringLiteral("the card has no END:VCARD"));
            inCard = true;
            broken = false;
            begin = line.number;
            bytes = 0;
            props.clear();
            continue;
        }
        if (IsVCardEdge(line.text, "END:VCARD")) {
            if (!inCard) {
                problem(line.number, QStringLiteral("END:VCARD without BEGIN:VCARD"));
                continue;
            }
            inCard = false;
            if (!broken) {
                contact = ContactOfVCard(props, begin);
                return true;
            }
            continue;
        }
        if (!inCard) {
            problem(line.number, QStringLiteral("text outside a card"));
            continue;
        }
        // A broken card stays open, its lines ignored, so that its own END line closes it without
        // being reported as a stray one.
        if (broken)
            continue;
        std::optional<VCardProperty> p = ParseVCardProperty(line.text, line.number);
        if (!p) {
            problem(
                line.number,
                QStringLiteral("a line of the card begun at line %1 is not a property").arg(begin));
            broken = true;
            props.clear();
            continue;
        }
        // Emptied before the sum, so binary values do not count towards MaxBytes, though each
        // still counts as a property.
        if (p->isBinary())
            p->raw.clear(); // a picture or key: nothing of it is read
        bytes += p->raw.size();
        // Tested before the property is added: 10000 properties fit and the next breaks the card;
        // exactly 4194304 bytes still pass.
        if (props.size() >= MaxProperties || bytes > MaxBytes) {
            problem(begin, QStringLiteral("the card is too long to be read"));
            broken = true;
            props.clear();
            continue;
        }
        props << std::move(*p);
    }
    if (inCard)
        problem(begin, QStringLiteral("the card has no END:VCARD"));
    return false;
}

VCardReadResult ReadVCards(const QByteArray& input, const QString& fileName) {
    QByteArray data = input;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    ImportTextReader text(buffer);
    VCardReader reader(
        [&text](QByteArray& line) { return text.nextLine(line) == ImportTextReader::Read::Line; },
        fileName);
    VCardReadResult result;
    VCardContact contact;
    while (reader.next(contact))
        result.contacts << contact;
    result.problems = reader.problems();
    return result;
}

} // namespace qb
