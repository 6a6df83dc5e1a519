/*
 * Pairs each extra field with the caption at the same index, so `captions` must run parallel to
 * `fields`; VCardOfContact does the rest.
 */
#include "export/VCardWriter.h"

#include "vcard/VCardMapping.h"

namespace qb {

QByteArray WriteVCard(const Contact& contact, const QList<Contact::Field>& fields,
                      const QStringList& captions) {
    CaptionedFields captioned;
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (Contact::extraFieldNumber(fields[i]) > 0)
            captioned.append({captions[i], contact[fields[i]]});
    return VCardOfContact(contact, captioned);
}

} // namespace qb
