/*
 * Turns the parsed properties of one vCard into a contact, and a contact back into the text of a
 * card. Reading takes two stages: one pass over the properties fills name, company and captioned
 * fields and sets addresses and telephones aside. These are placed only after the pass, because
 * their choice depends on all of them. What finds no box becomes a labelled line, and these lines
 * follow the notes into Comments. Writing lays the fields out so that the reading half puts them
 * back in the same boxes, so the two halves must change together.
 */
#include "vcard/VCardMapping.h"

#include "data/FieldCaptions.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace qb {

namespace {

// Structured values may stop early ("Smith;Mary" has two components), so a component that is
// absent reads as an empty string instead of an index past the end.
QString part(const QStringList& list, int i) {
    return i < list.size() ? list[i] : QString();
}

// The types worth showing, as a suffix for a label: WORK and PREF give " (work)". With none left
// the result is empty, so the label stands without brackets.
QString typeLabel(const VCardProperty& p) {
    QStringList shown;
    for (const QString& t : p.types) {
        if (t == QLatin1String("PREF") || t == QLatin1String("INTERNET") ||
            t == QLatin1String("VOICE") || t == QLatin1String("QUOTED-PRINTABLE") ||
            t.startsWith(QLatin1String("X-")) || t.startsWith(QLatin1String("CHARSET")))
            continue;
        shown << t.toLower();
    }
    return shown.isEmpty()
               ? QString()
               : QStringLiteral(" (") + shown.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Joins the lines of a value with commas: "12 High St", a blank line and " Flat 2 " give "12 High
// St, Flat 2".
QString oneLine(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& l : lines)
        l = l.trimmed();
    // Lines holding only blanks pass the split and become empty through the trimming, so they are
    // dropped here.
    lines.removeAll(QString());
    return lines.join(QStringLiteral(", "));
}

// The telephones a contact has, as written and read: its field and the type
// a vCard gives it.
struct PhoneType {
    Contact::Field field;
    const char* type;
};
// Each type must lead phoneField back to the same field once it is upper-cased in reading.
// "home,voice" does so by matching none of its tests.
constexpr PhoneType Phones[] = {{Contact::Telephone, "home,voice"},
                                {Contact::Fax, "fax"},
                                {Contact::MobileTelephone, "cell"},
                                {Contact::CompanyTelephone, "work,voice"}};

// The field a TEL property fills by its types.
Contact::Field phoneField(const VCardProperty& t) {
    // The order decides for numbers with several types: a WORK,FAX number is the fax and a
    // WORK,CELL number the mobile. Only a WORK number that is neither goes to the company, and
    // what has none of these types is the home telephone.
    if (t.has("FAX"))
        return Contact::Fax;
    if (t.has("CELL") || t.has("MOBILE") || t.has("IPHONE"))
        return Contact::MobileTelephone;
    if (t.has("WORK"))
        return Contact::CompanyTelephone;
    return Contact::Telephone;
}

} // namespace

// --- Reading ------------------------------------------------------------

VCardContact ContactOfVCard(const QList<VCardProperty>& props, int line) {
    VCardContact c;
    c.line = line;
    // An alias of the result's own fields: what is set through it is returned with c.
    Contact& f = c.fields;
    QStringList notes;
    QStringList extras;
    // Each extra takes exactly one line of Comments, so line breaks in its value are flattened,
    // and a blank value adds no line.
    auto extra = [&extras](const QString& label, const QString& value) {
        const QString v = oneLine(value);
        if (!v.isEmpty())
            extras << label + QStringLiteral(": ") + v;
    };

    // Pointers into props, which stays unchanged throughout this function. Copies are not needed,
    // and the addresses can later be told apart by pointer.
    QList<const VCardProperty*> addresses;
    QList<const VCardProperty*> phones;
    QString fullName;
    bool named = false;
    bool hasEmail = false;
    for (const VCardProperty& p : props) {
        // Binary values have no text and are passed over whatever their name. The addresses and
        // telephones collected below therefore do have one.
        const std::optional<QString> value = p.text();
        if (!value)
            continue;
        const QString& v = *value;
        if (p.name == QLatin1String("N")) {
            const QStringList n = VCardComponents(v);
            // An N of separators only (";;;;") does not count as a name, which leaves the way open
            // for FN below. After the first N with content, further ones are ignored.
            if (!named && !QString(n.join(QString())).trimmed().isEmpty()) {
                named = true;
                f[Contact::Surname] = part(n, 0);
                f[Contact::FirstName] = part(n, 1);
                QString initials;
                // Middle names may be separated by commas or blanks: "Mary,Ann lee" gives the
                // initials "MAL". Skipping empty parts makes at(0) valid for each one.
                static const QRegularExpression separators(QStringLiteral("[ ,]+"));
                for (const QString& middle : part(n, 2).split(separators, Qt::SkipEmptyParts))
                    initials += middle.at(0).toUpper();
                f[Contact::Initials] = initials;
                f[Contact::Title] = part(n, 3);
                if (!part(n, 4).isEmpty())
                    extra(QStringLiteral("Name suffix"), part(n, 4));
            }
        } else if (p.name == QLatin1String("FN")) {
            if (fullName.isEmpty())
                fullName = UnescapeVCardText(v).trimmed();
        } else if (p.name == QLatin1String("ORG")) {
            const QStringList o = VCardComponents(v);
            // "Acme;Sales;North" gives the company Acme and two Department lines. Once a company
            // is set, a further ORG goes whole into one Organisation line.
            if (f[Contact::CompanyName].isEmpty() && !part(o, 0).isEmpty()) {
                f[Contact::CompanyName] = part(o, 0);
                for (int i = 1; i < o.size(); ++i)
                    extra(QStringLiteral("Department"), o[i]);
            } else {
                extra(QStringLiteral("Organisation"), o.join(QStringLiteral(", ")));
            }
        } else if (p.name == QLatin1String("ADR")) {
            addresses << &p;
        } else if (p.name == QLatin1String("TEL")) {
            phones << &p;
        } else if (p.name == QLatin1String("NOTE")) {
            const QString note = UnescapeVCardText(v).trimmed();
            if (!note.isEmpty())
                notes << note;
        } else if (p.name == QLatin1String("EMAIL")) {
            // The first address is handed on for the e-mail field.
            const QString address = oneLine(UnescapeVCardText(v));
            // The first address in card order wins, even if a later one is marked preferred. Later
            // ones go to the comments with their types.
            if (!address.isEmpty() && !hasEmail) {
                c.captionedFields.append({EmailCaption, address});
                hasEmail = true;
            } else {
                extra(QStringLiteral("E-mail") + typeLabel(p), UnescapeVCardText(v));
            }
        } else if (p.name == QLatin1String("URL")) {
            extra(QStringLiteral("Web") + typeLabel(p), UnescapeVCardText(v));
        } else if (p.name == QLatin1String("BDAY")) {
            extra(QStringLiteral("Birthday"), UnescapeVCardText(v));
        } else if (p.name == QLatin1String("ANNIVERSARY")) {
            extra(QStringLiteral("Anniversary"), UnescapeVCardText(v));
        } else if (p.name == QLatin1String("TITLE")) {
            extra(QStringLiteral("Job title"), UnescapeVCardText(v));
        } else if (p.name == QLatin1String("ROLE")) {
            extra(QStringLiteral("Role"), UnescapeVCardText(v));
        } else if (p.name == QLatin1String("NICKNAME")) {
            extra(QStringLiteral("Nickname"), UnescapeVCardText(v));
        } else if (p.name == QLatin1String("X-QUILLBOX-FIELD")) {
            QStringList captioned = VCardComponents(v);
            if (captioned.size() < 2) {
                // A server that stores it as plain text escapes the
                // separator ("Member No\;1234"): the first ";" divides.
                const QString text = UnescapeVCardText(v);
                const qsizetype at = text.indexOf(QLatin1Char(';'));
                if (at >= 0)
                    captioned = {text.left(at).trimmed(), text.mid(at + 1).trimmed()};
            }
            // A caption without a value, or a value without a caption, is dropped.
            if (!part(captioned, 0).isEmpty() && !part(captioned, 1).isEmpty())
                c.captionedFields.append({part(captioned, 0), part(captioned, 1)});
        } else if (p.name == QLatin1String("IMPP")) {
            extra(QStringLiteral("Instant messaging") + typeLabel(p), UnescapeVCardText(v));
        }
    }

    // No structured name: the formatted one, its last word the surname;
    // unless it only repeats the company (a card of a firm, not a person).
    if (!named && !fullName.isEmpty() && fullName != f[Contact::CompanyName]) {
        // "Mary Ann Smith" gives the surname Smith and the first name "Mary Ann". The name was
        // trimmed when read, so the last blank is never at its end and the surname is not empty.
        // This runs after the loop because ORG may follow FN in the card.
        const qsizetype blank = fullName.lastIndexOf(QLatin1Char(' '));
        if (blank < 0) {
            f[Contact::Surname] = fullName;
        } else {
            f[Contact::Surname] = fullName.mid(blank + 1);
            f[Contact::FirstName] = fullName.left(blank).trimmed();
        }
    }

    // The address on the card: the preferred one, else the first work or
    // home address, else the first.
    const VCardProperty* chosen = nullptr;
    // Three passes of falling rank. The test on chosen keeps the first match and turns the later
    // passes into no-ops.
    for (const VCardProperty* a : addresses)
        if (!chosen && a->preferred())
            chosen = a;
    for (const VCardProperty* a : addresses)
        if (!chosen && (a->has("WORK") || a->has("HOME")))
            chosen = a;
    if (!chosen && !addresses.isEmpty())
        chosen = addresses.first();
    for (const VCardProperty* a : addresses) {
        const QStringList adr = VCardComponents(a->text().value_or(QString()));
        // Compared by pointer, so a second address with the same text still gets its line in the
        // comments.
        if (a != chosen) {
            QStringList shown;
            for (const QString& s : adr)
                if (!oneLine(s).isEmpty())
                    shown << oneLine(s);
            extra(QStringLiteral("Address") + typeLabel(*a), shown.join(QStringLiteral(", ")));
            continue;
        }
        QStringList lines;
        auto addLines = [&lines](const QString& text) {
            for (const QString& l : text.split(QLatin1Char('\n')))
                if (!l.trimmed().isEmpty())
                    lines << l.trimmed();
        };
        // The lines are gathered in the order extended address, street, post office box.
        addLines(part(adr, 1));
        // The street's lines keep their places (an empty first line stays
        // empty) so that the lines of an address come back where they were.
        QStringList street =
            part(VCardComponents(a->text().value_or(QString()), false), 2).split(QLatin1Char('\n'));
        // Splitting an empty street still yields one empty line, which this removes too, so that
        // it takes up no address line.
        while (!street.isEmpty() && street.last().trimmed().isEmpty())
            street.removeLast();
        for (const QString& l : street)
            lines << l.trimmed();
        const QString box = part(adr, 0);
        // A bare number gets the prefix, "123" becoming "PO Box 123". A box that begins otherwise,
        // such as "GPO Box 9", already carries its wording.
        if (!box.isEmpty())
            lines << (box.at(0).isDigit() ? QStringLiteral("PO Box ") + box : box);
        // Only three address lines exist, so the surplus is joined to the third: A, B, C, D, E
        // become A, B and "C, D, E".
        while (lines.size() > 3)
            lines[2] += QStringLiteral(", ") + lines.takeAt(3);
        // Counts on the three address line fields having consecutive values in Contact::Field. The
        // limit of three above keeps the index from running into the fields after them.
        for (int i = 0; i < lines.size(); ++i)
            f[Contact::Field(Contact::AddressLine1 + i)] = lines[i];
        f[Contact::Suburb] = oneLine(part(adr, 3));
        f[Contact::State] = oneLine(part(adr, 4));
        f[Contact::Postcode] = oneLine(part(adr, 5));
        f[Contact::Country] = oneLine(part(adr, 6));
    }

    // Telephones by type into their boxes, the preferred first; the rest to
    // the comments.
    std::stable_sort(phones.begin(), phones.end(),
                     [](const VCardProperty* a, const VCardProperty* b) {
                         // Only preference is compared. The stable sort keeps card order among
                         // equals, so of two home numbers the second gets the box if it alone is
                         // preferred, and otherwise the first does.
                         return a->preferred() && !b->preferred();
                     });
    for (const VCardProperty* t : phones) {
        QString number = UnescapeVCardText(t->text().value_or(QString())).trimmed();
        // A number may be written as a URI; the four characters of "tel:" are cut off. If nothing
        // remains, the number is skipped below.
        if (number.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
            number = number.mid(4);
        if (number.isEmpty())
            continue;
        QString& box = f[phoneField(*t)];
        if (box.isEmpty())
            box = number;
        else
            extra(QStringLiteral("Telephone") + typeLabel(*t), number);
    }

    // Notes come first, so that the card's own text leads and the labelled lines follow it.
    QStringList comments = notes;
    comments << extras;
    if (!comments.isEmpty())
        f[Contact::Comments] = comments.join(QLatin1Char('\n'));
    return c;
}

QStringList UnreadVCardProperties(const QList<VCardProperty>& props) {
    // Apart from the frame and identifying names, this list mirrors the branches of
    // ContactOfVCard. A property newly read there must be added here, or it will still be reported
    // as unread.
    static const QStringList read{QStringLiteral("BEGIN"),    QStringLiteral("END"),
                                  QStringLiteral("VERSION"),  QStringLiteral("UID"),
                                  QStringLiteral("PRODID"),   QStringLiteral("REV"),
                                  QStringLiteral("N"),        QStringLiteral("FN"),
                                  QStringLiteral("ORG"),      QStringLiteral("ADR"),
                                  QStringLiteral("TEL"),      QStringLiteral("NOTE"),
                                  QStringLiteral("EMAIL"),    QStringLiteral("URL"),
                                  QStringLiteral("BDAY"),     QStringLiteral("ANNIVERSARY"),
                                  QStringLiteral("TITLE"),    QStringLiteral("ROLE"),
                                  QStringLiteral("NICKNAME"), QStringLiteral("X-QUILLBOX-FIELD"),
                                  QStringLiteral("IMPP")};
    QStringList unread;
    for (const VCardProperty& p : props) {
        // A known name with a binary value also counts as unread, since ContactOfVCard skips
        // values without text.
        const bool taken = read.contains(p.name) && p.text().has_value();
        if (!taken && !unread.contains(p.name))
            unread << p.name;
    }
    return unread;
}

// --- Writing ------------------------------------------------------------

QByteArray VCardOfContact(const Contact& c, const CaptionedFields& captioned, const QString& uid) {
    auto e = [&c](Contact::Field field) { return EscapeVCardText(c[field]); };
    QByteArray out;
    out.reserve(512);
    out += "BEGIN:VCARD\r\nVERSION:4.0\r\n";
    if (!uid.isEmpty())
        AppendFoldedVCardLine(out, QStringLiteral("UID:") + EscapeVCardText(uid));
    AppendFoldedVCardLine(out, QStringLiteral("FN:") + EscapeVCardText(c.fullName()));
    QStringList middle;
    // Each initial becomes a middle name of its own: "JP" is written "J,P", which the reader
    // splits at the comma and joins to "JP" again.
    for (const QChar ch : c[Contact::Initials])
        if (!ch.isSpace())
            middle << EscapeVCardText(QString(ch));
    // Written even when all parts are empty. For a contact with only a company this gives
    // "N:;;;;", which the reader takes as no name, and FN then equals the company and fills no
    // surname.
    AppendFoldedVCardLine(out, QStringLiteral("N:") + e(Contact::Surname) + QLatin1Char(';') +
                                   e(Contact::FirstName) + QLatin1Char(';') +
                                   middle.join(QLatin1Char(',')) + QLatin1Char(';') +
                                   e(Contact::Title) + QLatin1Char(';'));
    if (!c[Contact::CompanyName].isEmpty())
        AppendFoldedVCardLine(out, QStringLiteral("ORG:") + e(Contact::CompanyName));

    QStringList street{c[Contact::AddressLine1], c[Contact::AddressLine2],
                       c[Contact::AddressLine3]};
    // Only empty lines at the end are dropped. An empty first line before "Unit 2" stays as a
    // leading line break, so "Unit 2" returns to the second address line.
    while (!street.isEmpty() && street.last().isEmpty())
        street.removeLast();
    const QStringList town{c[Contact::Suburb], c[Contact::State], c[Contact::Postcode],
                           c[Contact::Country]};
    if (!street.isEmpty() || !town.join(QString()).isEmpty()) {
        // The two empty components stand for post office box and extended address. They put the
        // street at index 2 and suburb to country at 3 to 6, where ContactOfVCard looks for them.
        QString adr = QStringLiteral("ADR:;;") + EscapeVCardText(street.join(QLatin1Char('\n')));
        for (const QString& t : town)
            adr += QLatin1Char(';') + EscapeVCardText(t);
        AppendFoldedVCardLine(out, adr);
    }

    // The commas in the type are list separators and stay unescaped, unlike those in the number.
    for (const PhoneType& p : Phones)
        if (!c[p.field].isEmpty())
            AppendFoldedVCardLine(out, QStringLiteral("TEL;TYPE=") + QLatin1String(p.type) +
                                           QLatin1Char(':') + e(p.field));
    if (!c[Contact::Comments].isEmpty())
        AppendFoldedVCardLine(out, QStringLiteral("NOTE:") + e(Contact::Comments));
    // Caption and value are escaped separately, so the bare ";" between them is the only one the
    // reader splits at, even if either contains a semicolon.
    for (const auto& [caption, value] : captioned)
        if (!value.isEmpty())
            AppendFoldedVCardLine(out, QStringLiteral("X-QUILLBOX-FIELD:") +
                                           EscapeVCardText(caption) + QLatin1Char(';') +
                                           EscapeVCardText(value));
    out += "END:VCARD\r\n";
    return out;
}

} // namespace qb
