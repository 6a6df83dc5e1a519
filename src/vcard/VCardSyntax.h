#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

namespace qb {

// The line syntax of vCard files (versions 2.1, 3.0 and 4.0), for reading
// and writing: folded lines, quoted-printable values with soft line breaks,
// CHARSET parameters, escapes and the parts of a content line
// ("item1.TEL;TYPE=WORK,pref:03 9555 0000").

// A property's parameters other than TYPE: few, so a list.
class VCardParams {
public:
    void insert(const QString& key, const QString& value);
    QString value(const QString& key) const;
    bool contains(const QString& key) const;

private:
    QList<std::pair<QString, QString>> items_;
};

// One content line.
struct VCardProperty {
    QString name;       // upper case, without its group
    QStringList types;  // TYPE values and bare 2.1 parameters, upper case
    VCardParams params; // other parameters, names upper case
    QByteArray raw;     // the value as it stands in the file
    int line = 0;

    bool has(const char* type) const { return types.contains(QLatin1String(type)); }
    bool preferred() const { return has("PREF") || params.contains(QStringLiteral("PREF")); }
    // A picture, key or sound in base 64.
    bool isBinary() const;
    // The value's text, its transfer encoding and character set undone (not
    // yet unescaped); none for binary values.
    std::optional<QString> text() const;
};

// The property of a logical line; none when it has no name or no colon
// outside double quotes.
std::optional<VCardProperty> ParseVCardProperty(const QByteArray& text, int number);

// Whether the line is the edge of a card ("BEGIN:VCARD", "END:VCARD"), in
// any letter case, blanks around it allowed.
bool IsVCardEdge(QByteArrayView line, QByteArrayView edge);

// "=0D=0A" and the like undone; an "=" not followed by two hex digits stays.
QByteArray DecodeQuotedPrintable(const QByteArray& in);

// Bytes in a CHARSET ("UTF-8", "WINDOWS-1252", "ISO-8859-1", any Qt knows);
// without one, or with one unknown, UTF-8 when valid and Windows-1252
// otherwise.
QString DecodeVCardCharset(const QByteArray& bytes, const QString& charset);

// A text value escaped for a vCard: "\" "," ";" and line breaks (CR LF, CR
// or LF become "\n").
QString EscapeVCardText(const QString& text);
// The escapes undone: "\n" (or "\N") a line feed, "\x" the character x;
// line ends inside the value become line feeds.
QString UnescapeVCardText(const QString& text);

// Components of a structured value (N, ADR, ORG), split at unescaped ";",
// unescaped and each trimmed unless `trim` is false. No value has more than
// 64 components: a value of millions of separators keeps its first ones.
QStringList VCardComponents(const QString& text, bool trim = true);

// A content line in UTF-8 folded at 75 octets: CR LF and a blank before each
// continuation, never between the bytes of one character; ended by CR LF.
void AppendFoldedVCardLine(QByteArray& out, const QString& line);

// The logical lines of a stream of physical ones: a line that begins with a
// blank or tab continues the one before it; a quoted-printable value ending
// in "=" continues on the next line (its soft line break), unless that line
// is a card's edge. Blank lines are passed over.
class VCardLines {
public:
    struct Line {
        QByteArray text;
        int number = 0; // its first physical line, from 1
    };
    // The next physical line without its line end; false at the end.
    using LineSource = std::function<bool(QByteArray& line)>;

    explicit VCardLines(LineSource lines) : lines_(std::move(lines)) {}

    // The next logical line; false at the end.
    bool next(Line& line);

private:
    LineSource lines_;
    int physical_ = 0; // lines read so far
    bool hasCurrent_ = false;
    Line current_; // the logical line being joined
    bool ended_ = false;
};

} // namespace qb
