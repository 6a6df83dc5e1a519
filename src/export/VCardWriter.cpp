#include "export/VCardWriter.h"

#include "export/ExportData.h"

#include <QStringList>

namespace qb {

namespace {

constexpr int FoldAt = 75;

// A content line folded at 75 octets: CR LF and a blank before each
// continuation, never between the bytes of one character.
void appendFolded(QByteArray& out, const QString& line) {
    const QByteArray bytes = line.toUtf8();
    qsizetype start = 0;
    int limit = FoldAt;
    while (bytes.size() - start > limit) {
        qsizetype cut = start + limit;
        while (cut > start && (uchar(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        out += bytes.mid(start, cut - start);
        out += "\r\n ";
        start = cut;
        limit = FoldAt - 1; // the blank counts
    }
    out += bytes.mid(start);
    out += "\r\n";
}

} // namespace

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

QByteArray WriteVCard(const QHash<QString, QString>& fields,
                      const QList<std::pair<QString, QString>>& captioned) {
    auto v = [&fields](const char* column) { return fields.value(QLatin1String(column)); };
    auto e = [&v](const char* column) { return EscapeVCardText(v(column)); };
    QByteArray out;
    out.reserve(512);
    out += "BEGIN:VCARD\r\nVERSION:4.0\r\n";
    appendFolded(out, QStringLiteral("FN:") +
                          EscapeVCardText(ExportFullname(v("Title"), v("First_Name"), v("Surname"),
                                                         v("Company_Name"))));
    QStringList middle;
    for (const QChar c : v("Initials"))
        if (!c.isSpace())
            middle << EscapeVCardText(QString(c));
    appendFolded(out, QStringLiteral("N:") + e("Surname") + QLatin1Char(';') + e("First_Name") +
                          QLatin1Char(';') + middle.join(QLatin1Char(',')) + QLatin1Char(';') +
                          e("Title") + QLatin1Char(';'));
    if (!v("Company_Name").isEmpty())
        appendFolded(out, QStringLiteral("ORG:") + e("Company_Name"));

    QStringList street{v("Address_Line_1"), v("Address_Line_2"), v("Address_Line_3")};
    while (!street.isEmpty() && street.last().isEmpty())
        street.removeLast();
    const QStringList town{v("Suburb"), v("State"), v("Postcode"), v("Country")};
    if (!street.isEmpty() || !town.join(QString()).isEmpty()) {
        QString adr = QStringLiteral("ADR:;;") + EscapeVCardText(street.join(QLatin1Char('\n')));
        for (const QString& t : town)
            adr += QLatin1Char(';') + EscapeVCardText(t);
        appendFolded(out, adr);
    }

    const struct {
        const char* column;
        const char* type;
    } phones[] = {{"Telephone", "home,voice"},
                  {"Fax", "fax"},
                  {"Mobile_Telephone", "cell"},
                  {"Company_Telephone", "work,voice"}};
    for (const auto& p : phones)
        if (!v(p.column).isEmpty())
            appendFolded(out, QStringLiteral("TEL;TYPE=") + QLatin1String(p.type) +
                                  QLatin1Char(':') + e(p.column));
    if (!v("Comments").isEmpty())
        appendFolded(out, QStringLiteral("NOTE:") + e("Comments"));
    for (const auto& [caption, value] : captioned)
        if (!value.isEmpty())
            appendFolded(out, QStringLiteral("X-QUILLBOX-FIELD:") + EscapeVCardText(caption) +
                                  QLatin1Char(';') + EscapeVCardText(value));
    out += "END:VCARD\r\n";
    return out;
}

} // namespace qb
