#include "import/VCardReader.h"

#include "data/FieldCaptions.h"
#include "import/CodePage.h"
#include "import/ImportTextReader.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <optional>

namespace qb {

namespace {

// A property's parameters other than TYPE: few, so a list.
class CardParams {
public:
    void insert(const QString& key, const QString& value) {
        for (auto& [k, v] : items_)
            if (k == key) {
                v = value;
                return;
            }
        items_.append({key, value});
    }
    QString value(const QString& key) const {
        for (const auto& [k, v] : items_)
            if (k == key)
                return v;
        return QString();
    }
    bool contains(const QString& key) const {
        for (const auto& item : items_)
            if (item.first == key)
                return true;
        return false;
    }

private:
    QList<std::pair<QString, QString>> items_;
};

struct Property {
    QString name;      // upper case, without its group
    QStringList types; // TYPE values and bare 2.1 parameters, upper case
    CardParams params; // other parameters, names upper case
    QByteArray raw;    // the value as it stands in the file
    int line = 0;

    bool has(const char* type) const { return types.contains(QLatin1String(type)); }
    bool preferred() const { return has("PREF") || params.contains(QStringLiteral("PREF")); }
};

bool isQuotedPrintable(const QByteArray& logical) {
    const qsizetype colon = logical.indexOf(':');
    const QByteArray head = (colon < 0 ? logical : logical.left(colon)).toUpper();
    return head.contains("QUOTED-PRINTABLE");
}

// Splits at `sep` outside double quotes.
QList<QByteArray> splitOutsideQuotes(const QByteArray& text, char sep) {
    QList<QByteArray> parts;
    QByteArray current;
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (c == sep && !quoted) {
            parts.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts.append(current);
    return parts;
}

std::optional<Property> parseProperty(const QByteArray& text, int number) {
    // The name and parameters end at the first colon outside quotes.
    qsizetype colon = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon < 0)
        return std::nullopt;
    Property p;
    p.line = number;
    p.raw = text.mid(colon + 1);
    const QList<QByteArray> head = splitOutsideQuotes(text.left(colon), ';');
    QString name = QString::fromLatin1(head.first()).trimmed().toUpper();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name = name.mid(dot + 1);
    if (name.isEmpty())
        return std::nullopt;
    p.name = name;
    for (qsizetype i = 1; i < head.size(); ++i) {
        QString param = QString::fromLatin1(head[i]).trimmed();
        if (param.isEmpty())
            continue;
        const qsizetype eq = param.indexOf(QLatin1Char('='));
        if (eq < 0) {
            p.types << param.toUpper();
            continue;
        }
        const QString key = param.left(eq).trimmed().toUpper();
        QString value = param.mid(eq + 1);
        value.remove(QLatin1Char('"'));
        if (key == QLatin1String("TYPE")) {
            for (const QString& t : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
                p.types << t.trimmed().toUpper();
        } else {
            p.params.insert(key, value.trimmed());
        }
    }
    return p;
}

QByteArray decodeQuotedPrintable(const QByteArray& in) {
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '=' && i + 2 < in.size()) {
            bool ok = false;
            const int byte = in.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out += char(byte);
                i += 2;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString decodeCharset(const QByteArray& bytes, const QString& charset) {
    const QString cs = charset.trimmed().toUpper();
    if (cs.isEmpty())
        return CodePage(0).decode(bytes);
    if (cs == QLatin1String("UTF-8") || cs == QLatin1String("UTF8"))
        return QString::fromUtf8(bytes);
    if (cs == QLatin1String("WINDOWS-1252") || cs == QLatin1String("CP1252"))
        return CodePage(1252).decode(bytes);
    if (cs == QLatin1String("ISO-8859-1") || cs == QLatin1String("US-ASCII"))
        return QString::fromLatin1(bytes);
    QStringDecoder decoder(cs.toLatin1().constData());
    if (decoder.isValid())
        return decoder.decode(bytes);
    return CodePage(0).decode(bytes);
}

// The value's text, its transfer encoding and character set undone; empty
// for binary values (photos, keys, sounds).
// Whether the line is the edge of a card, in any letter case, blanks
// around it allowed.
bool isCardEdge(QByteArrayView line, QByteArrayView edge) {
    return line.size() <= edge.size() + 16 &&
           line.trimmed().compare(edge, Qt::CaseInsensitive) == 0;
}

bool isBinary(const Property& p) {
    const QString encoding = p.params.value(QStringLiteral("ENCODING")).toUpper();
    return encoding == QLatin1String("B") || encoding == QLatin1String("BASE64") ||
           p.has("BASE64") || p.has("B");
}

std::optional<QString> valueText(const Property& p) {
    if (isBinary(p))
        return std::nullopt;
    const QString encoding = p.params.value(QStringLiteral("ENCODING")).toUpper();
    QByteArray bytes = p.raw;
    if (encoding == QLatin1String("QUOTED-PRINTABLE") || p.has("QUOTED-PRINTABLE"))
        bytes = decodeQuotedPrintable(bytes);
    return decodeCharset(bytes, p.params.value(QStringLiteral("CHARSET")));
}

QString unescape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar n = text[++i];
        if (n == QLatin1Char('n') || n == QLatin1Char('N'))
            out += QLatin1Char('\n');
        else
            out += n; // "\\", "\,", "\;", "\:" and over-escaped characters
    }
    // Line ends inside a value are kept as plain line feeds.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

// Components of a structured value (N, ADR, ORG), split at unescaped ";",
// each trimmed unless `trim` is false. No value has more than MaxComponents
// components: a value of millions of separators keeps its first ones.
QStringList components(const QString& text, bool trim = true) {
    constexpr qsizetype MaxComponents = 64;
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            current += c;
            current += text[++i];
        } else if (c == QLatin1Char(';')) {
            parts << (trim ? unescape(current).trimmed() : unescape(current));
            current.clear();
            if (parts.size() == MaxComponents)
                return parts;
        } else {
            current += c;
        }
    }
    parts << (trim ? unescape(current).trimmed() : unescape(current));
    return parts;
}

QString part(const QStringList& list, int i) {
    return i < list.size() ? list[i] : QString();
}

QString typeLabel(const Property& p) {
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

QString oneLine(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& l : lines)
        l = l.trimmed();
    lines.removeAll(QString());
    return lines.join(QStringLiteral(", "));
}

// Builds the contact from the properties of one card.
VCardContact contactOf(const QList<Property>& props, int line) {
    VCardContact c;
    c.line = line;
    auto& f = c.fields;
    QStringList notes;
    QStringList extras;
    auto extra = [&extras](const QString& label, const QString& value) {
        const QString v = oneLine(value);
        if (!v.isEmpty())
            extras << label + QStringLiteral(": ") + v;
    };

    QList<const Property*> addresses;
    QList<const Property*> phones;
    QString fullName;
    bool named = false;
    bool hasEmail = false;
    for (const Property& p : props) {
        const std::optional<QString> value = valueText(p);
        if (!value)
            continue;
        const QString& v = *value;
        if (p.name == QLatin1String("N")) {
            const QStringList n = components(v);
            if (!named && !QString(n.join(QString())).trimmed().isEmpty()) {
                named = true;
                f[QStringLiteral("Surname")] = part(n, 0);
                f[QStringLiteral("First_Name")] = part(n, 1);
                QString initials;
                static const QRegularExpression separators(QStringLiteral("[ ,]+"));
                for (const QString& middle : part(n, 2).split(separators, Qt::SkipEmptyParts))
                    initials += middle.at(0).toUpper();
                f[QStringLiteral("Initials")] = initials;
                f[QStringLiteral("Title")] = part(n, 3);
                if (!part(n, 4).isEmpty())
                    extra(QStringLiteral("Name suffix"), part(n, 4));
            }
        } else if (p.name == QLatin1String("FN")) {
            if (fullName.isEmpty())
                fullName = unescape(v).trimmed();
        } else if (p.name == QLatin1String("ORG")) {
            const QStringList o = components(v);
            if (f.value(QStringLiteral("Company_Name")).isEmpty() && !part(o, 0).isEmpty()) {
                f[QStringLiteral("Company_Name")] = part(o, 0);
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
            const QString note = unescape(v).trimmed();
            if (!note.isEmpty())
                notes << note;
        } else if (p.name == QLatin1String("EMAIL")) {
            // The first address is handed on for the e-mail field.
            const QString address = oneLine(unescape(v));
            if (!address.isEmpty() && !hasEmail) {
                c.captionedFields.append({EmailCaption, address});
                hasEmail = true;
            } else {
                extra(QStringLiteral("E-mail") + typeLabel(p), unescape(v));
            }
        } else if (p.name == QLatin1String("URL")) {
            extra(QStringLiteral("Web") + typeLabel(p), unescape(v));
        } else if (p.name == QLatin1String("BDAY")) {
            extra(QStringLiteral("Birthday"), unescape(v));
        } else if (p.name == QLatin1String("ANNIVERSARY")) {
            extra(QStringLiteral("Anniversary"), unescape(v));
        } else if (p.name == QLatin1String("TITLE")) {
            extra(QStringLiteral("Job title"), unescape(v));
        } else if (p.name == QLatin1String("ROLE")) {
            extra(QStringLiteral("Role"), unescape(v));
        } else if (p.name == QLatin1String("NICKNAME")) {
            extra(QStringLiteral("Nickname"), unescape(v));
        } else if (p.name == QLatin1String("X-QUILLBOX-FIELD")) {
            const QStringList captioned = components(v);
            if (!part(captioned, 0).isEmpty() && !part(captioned, 1).isEmpty())
                c.captionedFields.append({part(captioned, 0), part(captioned, 1)});
        } else if (p.name == QLatin1String("IMPP")) {
            extra(QStringLiteral("Instant messaging") + typeLabel(p), unescape(v));
        }
    }

    // No structured name: the formatted one, its last word the surname;
    // unless it only repeats the company (a card of a firm, not a person).
    if (!named && !fullName.isEmpty() && fullName != f.value(QStringLiteral("Company_Name"))) {
        const qsizetype blank = fullName.lastIndexOf(QLatin1Char(' '));
        if (blank < 0) {
            f[QStringLiteral("Surname")] = fullName;
        } else {
            f[QStringLiteral("Surname")] = fullName.mid(blank + 1);
            f[QStringLiteral("First_Name")] = fullName.left(blank).trimmed();
        }
    }

    // The address on the card: the preferred one, else the first work or
    // home address, else the first.
    const Property* chosen = nullptr;
    for (const Property* a : addresses)
        if (!chosen && a->preferred())
            chosen = a;
    for (const Property* a : addresses)
        if (!chosen && (a->has("WORK") || a->has("HOME")))
            chosen = a;
    if (!chosen && !addresses.isEmpty())
        chosen = addresses.first();
    for (const Property* a : addresses) {
        const QStringList adr = components(valueText(*a).value_or(QString()));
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
        addLines(part(adr, 1));
        // The street's lines keep their places (an empty first line stays
        // empty) so that the lines of an address come back where they were.
        QStringList street =
            part(components(valueText(*a).value_or(QString()), false), 2).split(QLatin1Char('\n'));
        while (!street.isEmpty() && street.last().trimmed().isEmpty())
            street.removeLast();
        for (const QString& l : street)
            lines << l.trimmed();
        const QString box = part(adr, 0);
        if (!box.isEmpty())
            lines << (box.at(0).isDigit() ? QStringLiteral("PO Box ") + box : box);
        while (lines.size() > 3)
            lines[2] += QStringLiteral(", ") + lines.takeAt(3);
        for (int i = 0; i < lines.size(); ++i)
            f[QStringLiteral("Address_Line_%1").arg(i + 1)] = lines[i];
        f[QStringLiteral("Suburb")] = oneLine(part(adr, 3));
        f[QStringLiteral("State")] = oneLine(part(adr, 4));
        f[QStringLiteral("Postcode")] = oneLine(part(adr, 5));
        f[QStringLiteral("Country")] = oneLine(part(adr, 6));
    }

    // Telephones by type into their boxes, the preferred first; the rest to
    // the comments.
    std::stable_sort(phones.begin(), phones.end(), [](const Property* a, const Property* b) {
        return a->preferred() && !b->preferred();
    });
    for (const Property* t : phones) {
        QString number = unescape(valueText(*t).value_or(QString())).trimmed();
        if (number.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
            number = number.mid(4);
        if (number.isEmpty())
            continue;
        QString column;
        if (t->has("FAX"))
            column = QStringLiteral("Fax");
        else if (t->has("CELL") || t->has("MOBILE") || t->has("IPHONE"))
            column = QStringLiteral("Mobile_Telephone");
        else if (t->has("WORK"))
            column = QStringLiteral("Company_Telephone");
        else
            column = QStringLiteral("Telephone");
        if (f.value(column).isEmpty())
            f[column] = number;
        else
            extra(QStringLiteral("Telephone") + typeLabel(*t), number);
    }

    QStringList comments = notes;
    comments << extras;
    if (!comments.isEmpty())
        f[QStringLiteral("Comments")] = comments.join(QLatin1Char('\n'));
    return c;
}

} // namespace

QString& VCardFields::operator[](const QString& column) {
    const int index = cardIndexOfColumn(column);
    return index >= 0 ? values_[index] : scratch_;
}

QString VCardFields::value(const QString& column) const {
    const int index = cardIndexOfColumn(column);
    return index >= 0 ? values_[index] : QString();
}

VCardReader::VCardReader(LineSource lines, const QString& fileName, int keptProblems)
    : lines_(std::move(lines)), fileName_(fileName), keptProblems_(keptProblems) {}

void VCardReader::problem(int line, const QString& what) {
    ++problemCount_;
    if (keptProblems_ < 0 || problems_.size() < keptProblems_)
        problems_ << QStringLiteral("%1, line %2: %3").arg(fileName_).arg(line).arg(what);
}

// Logical lines: a line that begins with a blank or tab continues the one
// before it; a quoted-printable value ending in "=" continues on the next
// line (its soft line break). Blank lines are passed over.
bool VCardReader::nextLogical(Line& out) {
    QByteArray text;
    while (!ended_) {
        if (!lines_(text)) {
            ended_ = true;
            break;
        }
        const int number = ++physical_;
        const bool folded = !text.isEmpty() && (text[0] == ' ' || text[0] == '\t');
        if (hasCurrent_ && folded) {
            current_.text += QByteArrayView(text).sliced(1);
            continue;
        }
        const bool cardEdge = isCardEdge(text, "END:VCARD") || isCardEdge(text, "BEGIN:VCARD");
        if (hasCurrent_ && !cardEdge && current_.text.endsWith('=') &&
            isQuotedPrintable(current_.text)) {
            current_.text.chop(1);
            current_.text += text;
            continue;
        }
        if (text.trimmed().isEmpty())
            continue;
        const bool had = hasCurrent_;
        if (had)
            out = std::move(current_);
        current_ = {std::move(text), number};
        hasCurrent_ = true;
        if (had)
            return true;
    }
    if (!hasCurrent_)
        return false;
    out = std::move(current_);
    hasCurrent_ = false;
    return true;
}

bool VCardReader::next(VCardContact& contact) {
    bool inCard = false;
    bool broken = false;
    int begin = 0;
    qsizetype bytes = 0;
    QList<Property> props;
    Line line;
    while (nextLogical(line)) {
        if (isCardEdge(line.text, "BEGIN:VCARD")) {
            if (inCard)
                problem(begin, QStringLiteral("the card has no END:VCARD"));
            inCard = true;
            broken = false;
            begin = line.number;
            bytes = 0;
            props.clear();
            continue;
        }
        if (isCardEdge(line.text, "END:VCARD")) {
            if (!inCard) {
                problem(line.number, QStringLiteral("END:VCARD without BEGIN:VCARD"));
                continue;
            }
            inCard = false;
            if (!broken) {
                contact = contactOf(props, begin);
                return true;
            }
            continue;
        }
        if (!inCard) {
            problem(line.number, QStringLiteral("text outside a card"));
            continue;
        }
        if (broken)
            continue;
        std::optional<Property> p = parseProperty(line.text, line.number);
        if (!p) {
            problem(
                line.number,
                QStringLiteral("a line of the card begun at line %1 is not a property").arg(begin));
            broken = true;
            props.clear();
            continue;
        }
        if (isBinary(*p))
            p->raw.clear(); // a picture or key: nothing of it is read
        bytes += p->raw.size();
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
