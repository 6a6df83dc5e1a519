/*
 * Handles vCard text below the level of contacts, in both directions. For reading, VCardLines
 * joins physical lines into logical ones, ParseVCardProperty cuts a logical line into name, types,
 * parameters and raw value, and text() turns the raw bytes into characters. Escapes are still in
 * place at that point, so that VCardComponents can tell a separator from an escaped semicolon
 * before it unescapes each part. For writing, values are escaped one by one, joined with their
 * separators, and then folded by AppendFoldedVCardLine.
 */
#include "vcard/VCardSyntax.h"

#include "import/CodePage.h"

#include <QStringDecoder>

namespace qb {

namespace {

constexpr int FoldAt = 75;

// Looks no further than the first colon, so a value that mentions the encoding does not count.
// Both the bare form and "ENCODING=QUOTED-PRINTABLE" are found.
bool isQuotedPrintable(const QByteArray& logical) {
    const qsizetype colon = logical.indexOf(':');
    const QByteArray head = (colon < 0 ? logical : logical.left(colon)).toUpper();
    return head.contains("QUOTED-PRINTABLE");
}

// Splits at `sep` outside double quotes.
QList<QByteArray> splitOutsideQuotes(const QByteArray& text, char sep) {
    // The quotes stay in the parts, for the caller to remove. There is at least one part, even for
    // empty text, so the caller may take the first without a test.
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

} // namespace

void VCardParams::insert(const QString& key, const QString& value) {
    // A key occurs once in the list: when a parameter is repeated, its last value replaces the
    // earlier one.
    for (auto& [k, v] : items_)
        if (k == key) {
            v = value;
            return;
        }
    items_.append({key, value});
}

QString VCardParams::value(const QString& key) const {
    for (const auto& [k, v] : items_)
        if (k == key)
            return v;
    // An absent key and an empty value look the same here; contains() tells them apart.
    return QString();
}

bool VCardParams::contains(const QString& key) const {
    for (const auto& item : items_)
        if (item.first == key)
            return true;
    return false;
}

bool VCardProperty::isBinary() const {
    // Version 2.1 cards may name the encoding without "ENCODING=", in which case the parser has
    // put it among the types. Both places are therefore checked.
    const QString encoding = params.value(QStringLiteral("ENCODING")).toUpper();
    return encoding == QLatin1String("B") || encoding == QLatin1String("BASE64") || has("BASE64") ||
           has("B");
}

std::optional<QString> VCardProperty::text() const {
    if (isBinary())
        return std::nullopt;
    const QString encoding = params.value(QStringLiteral("ENCODING")).toUpper();
    // The order matters: quoted-printable yields bytes, and the character set then says which
    // characters those bytes are. `raw` itself is left as it was.
    QByteArray bytes = raw;
    if (encoding == QLatin1String("QUOTED-PRINTABLE") || has("QUOTED-PRINTABLE"))
        bytes = DecodeQuotedPrintable(bytes);
    return DecodeVCardCharset(bytes, params.value(QStringLiteral("CHARSET")));
}

std::optional<VCardProperty> ParseVCardProperty(const QByteArray& text, int number) {
    // The name and parameters end at the first colon outside quotes.
    qsizetype colon = -1;
    // A quoted parameter may hold a colon: in `TEL;X="a:b":123` the value is 123.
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
    VCardProperty p;
    p.line = number;
    p.raw = text.mid(colon + 1);
    const QList<QByteArray> head = splitOutsideQuotes(text.left(colon), ';');
    QString name = QString::fromLatin1(head.first()).trimmed().toUpper();
    // A group before the name is cut off: "item1.TEL" becomes "TEL".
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
            // A parameter without "=" is a bare type as in version 2.1: "TEL;WORK;FAX:" gives the
            // types WORK and FAX.
            p.types << param.toUpper();
            continue;
        }
        const QString key = param.left(eq).trimmed().toUpper();
        QString value = param.mid(eq + 1);
        // Quotes go before the split at commas, so TYPE="work,voice" gives two types just as
        // TYPE=work,voice does.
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

bool IsVCardEdge(QByteArrayView line, QByteArrayView edge) {
    // The length test comes first, so a long line is turned down without being trimmed or
    // compared. It also limits the surplus to 16 bytes: for the 11 bytes of "BEGIN:VCARD", a line
    // may have up to 27.
    return line.size() <= edge.size() + 16 &&
           line.trimmed().compare(edge, Qt::CaseInsensitive) == 0;
}

QByteArray DecodeQuotedPrintable(const QByteArray& in) {
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        // Both digits must lie within the input; an "=" too near the end is copied as it is. For
        // "=41" the byte 0x41 is added and `i` moves over the two digits, the loop itself stepping
        // over the "=".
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

QString DecodeVCardCharset(const QByteArray& bytes, const QString& charset) {
    const QString cs = charset.trimmed().toUpper();
    if (cs.isEmpty())
        return CodePage(0).decode(bytes);
    if (cs == QLatin1String("UTF-8") || cs == QLatin1String("UTF8"))
        return QString::fromUtf8(bytes);
    if (cs == QLatin1String("WINDOWS-1252") || cs == QLatin1String("CP1252"))
        return CodePage(1252).decode(bytes);
    if (cs == QLatin1String("ISO-8859-1") || cs == QLatin1String("US-ASCII"))
        return QString::fromLatin1(bytes);
    // Other names are left to Qt. The decoder is invalid for a name Qt does not know, and the
    // bytes are then treated as if no character set had been given.
    QStringDecoder decoder(cs.toLatin1().constData());
    if (decoder.isValid())
        return decoder.decode(bytes);
    return CodePage(0).decode(bytes);
}

QString EscapeVCardText(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\') || c == QLatin1Char(',') || c == QLatin1Char(';')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c == QLatin1Char('\r')) {
            out += QLatin1String("\\n");
            // The line feed of a CR LF pair is skipped, so the pair gives one "\n" and not two.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("\\n");
        } else {
            out += c;
        }
    }
    return out;
}

QString UnescapeVCardText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash at the very end has nothing to escape and is kept.
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            out += c;
            continue;
        }
        // Each escape is consumed as a pair in a single pass. An escaped backslash followed by "n"
        // thus stays a backslash and an "n" and is not taken for a line break.
        const QChar n = text[++i];
        if (n == QLatin1Char('n') || n == QLatin1Char('N'))
            out += QLatin1Char('\n');
        else
            out += n; // "\\", "\,", "\;", "\:" and over-escaped characters
    }
    // Line ends inside a value are kept as plain line feeds.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Must come after the CR LF replacement; done first, it would make two line feeds of each
    // pair.
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

QStringList VCardComponents(const QString& text, bool trim) {
    constexpr qsizetype MaxComponents = 64;
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            // The escape is copied untouched, both characters together, so an escaped semicolon
            // does not split. It is undone once, when the component is complete; undoing it here
            // as well would damage escaped backslashes.
            current += c;
            current += text[++i];
        } else if (c == QLatin1Char(';')) {
            parts << (trim ? UnescapeVCardText(current).trimmed() : UnescapeVCardText(current));
            current.clear();
            // Returns as soon as the 64th component is complete and leaves the rest of the text
            // unread.
            if (parts.size() == MaxComponents)
                return parts;
        } else {
            current += c;
        }
    }
    parts << (trim ? UnescapeVCardText(current).trimmed() : UnescapeVCardText(current));
    return parts;
}

void AppendFoldedVCardLine(QByteArray& out, const QString& line) {
    const QByteArray bytes = line.toUtf8();
    qsizetype start = 0;
    int limit = FoldAt;
    while (bytes.size() - start > limit) {
        qsizetype cut = start + limit;
        // `cut` is the first byte of the next line and must not be a UTF-8 continuation byte
        // (10xxxxxx), so it moves back to the start of its character. As a character has at most
        // four bytes, it moves by three at most and each line still makes progress.
        while (cut > start && (uchar(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        out += bytes.mid(start, cut - start);
        out += "\r\n ";
        start = cut;
        // A line of 160 single-byte characters is written as pieces of 75, 74 and 11 bytes.
        limit = FoldAt - 1; // the blank counts
    }
    out += bytes.mid(start);
    out += "\r\n";
}

// Works one line ahead: a logical line is known to be complete when a line that does not continue
// it arrives. That new line is kept in `current_` for the next call, and the finished one is
// handed out.
bool VCardLines::next(Line& out) {
    QByteArray text;
    while (!ended_) {
        if (!lines_(text)) {
            // Remembered so that the source is not called again after it has reported its end.
            ended_ = true;
            break;
        }
        const int number = ++physical_;
        const bool folded = !text.isEmpty() && (text[0] == ' ' || text[0] == '\t');
        // Without a line to continue, one that begins with a blank starts a logical line of its
        // own.
        if (hasCurrent_ && folded) {
            current_.text += QByteArrayView(text).sliced(1);
            continue;
        }
        const bool cardEdge = IsVCardEdge(text, "END:VCARD") || IsVCardEdge(text, "BEGIN:VCARD");
        // The test for a card edge keeps a value with a stray "=" at its end from swallowing the
        // END or BEGIN line and so running two cards together.
        if (hasCurrent_ && !cardEdge && current_.text.endsWith('=') &&
            isQuotedPrintable(current_.text)) {
            current_.text.chop(1);
            current_.text += text;
            continue;
        }
        if (text.trimmed().isEmpty())
            continue;
        // Noted before `current_` is overwritten. For the very first line there is nothing to hand
        // out yet, and the loop reads on.
        const bool had = hasCurrent_;
        if (had)
            out = std::move(current_);
        current_ = {std::move(text), number};
        hasCurrent_ = true;
        if (had)
            return true;
    }
    // At the end of the source the line still held is given out once; later calls return false.
    if (!hasCurrent_)
        return false;
    out = std::move(current_);
    hasCurrent_ = false;
    return true;
}

} // namespace qb
