/*
 * Turns a contact record into vCard bytes for the server and a server's bytes back into a contact.
 * Both ways lean on the same HeaderRow: its captions label the extra fields going out and decide
 * where captioned values land coming in. The card is built with a UID made beforehand and can then
 * be hashed, so two versions are compared by a short text. Nothing is kept between calls.
 */
#include "sync/SyncCard.h"

#include "core/AppState.h"
#include "data/FieldCaptions.h"
#include "import/VCardReader.h"
#include "vcard/VCardMapping.h"
#include "vcard/VCardSyntax.h"

#include <QCryptographicHash>

namespace qb {

QString SyncUid(const QString& fileId, int number) {
    return fileId + QLatin1Char('-') + QString::number(number);
}

QByteArray SyncCardOf(const Contact& contact, const HeaderRow& header, const QString& uid) {
    CaptionedFields captioned;
    // Extra fields count from 1 and header.XF from 0: field 3 has its caption in XF[2]. A field in
    // use goes along even when its value is empty.
    for (int n = 1; n <= Contact::ExtraFieldCount; ++n)
        if (ExtraFieldInUse(header.XF[n - 1]))
            captioned.append({header.XF[n - 1], contact[Contact::extraField(n)]});
    return VCardOfContact(contact, captioned, uid);
}

QByteArray SyncCardHash(const QByteArray& card) {
    return QCryptographicHash::hash(card, QCryptographicHash::Sha1).toHex();
}

ServerCard ReadServerCard(const QByteArray& data, const QString& country, const HeaderRow& header) {
    qsizetype at = 0;
    VCardLines lines([&data, &at](QByteArray& line) {
        // For "A\nB" the position goes 0, 2, 4 and reading stops, as 4 is past the size of 3. A
        // final line break adds no empty line.
        if (at >= data.size())
            return false;
        qsizetype end = data.indexOf('\n', at);
        if (end < 0)
            end = data.size();
        line = data.mid(at, end - at);
        if (line.endsWith('\r'))
            line.chop(1);
        at = end + 1;
        return true;
    });
    ServerCard out;
    QList<VCardProperty> properties;
    bool inside = false;
    int begin = 0;
    VCardLines::Line line;
    while (lines.next(line)) {
        if (IsVCardEdge(line.text, "BEGIN:VCARD")) {
            inside = true;
            begin = line.number;
            continue;
        }
        // Only the first card is read. An END before any BEGIN also stops here, and the result
        // keeps read = false.
        if (IsVCardEdge(line.text, "END:VCARD"))
            break;
        if (!inside)
            continue;
        if (std::optional<VCardProperty> p = ParseVCardProperty(line.text, line.number)) {
            // The first UID that is not blank wins; later ones are still kept among the
            // properties.
            if (p->name == QLatin1String("UID") && out.uid.isEmpty())
                out.uid = UnescapeVCardText(p->text().value_or(QString())).trimmed();
            properties << *p;
        }
    }
    if (!inside)
        return out;
    const VCardContact card = ContactOfVCard(properties, begin);
    out.read = true;
    out.contact = card.fields;
    // Must follow the assignment of card.fields, which would overwrite the values placed here.
    PlaceCaptionedFields(out.contact, card.captionedFields, country, header);
    out.dropped = UnreadVCardProperties(properties);
    return out;
}

QString ContactAsLines(const Contact& contact, const HeaderRow& header) {
    QStringList lines;
    for (const Contact::Field f : Contact::allFields()) {
        if (contact[f].isEmpty())
            continue;
        // The test for a number above 0 guards the index into header.XF. A filled extra field that
        // is not in use still gets a line, under its column name.
        const int extra = Contact::extraFieldNumber(f);
        const QString name = extra > 0 && ExtraFieldInUse(header.XF[extra - 1])
                                 ? header.XF[extra - 1]
                                 : Contact::column(f).replace(QLatin1Char('_'), QLatin1Char(' '));
        lines << name + QStringLiteral(": ") + contact[f];
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace qb
