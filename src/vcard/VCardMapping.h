#pragma once

#include "data/Contact.h"
#include "vcard/VCardSyntax.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

namespace qb {

// Caption and value of a field handed on by caption, in card order.
using CaptionedFields = QList<std::pair<QString, QString>>;

// One contact read from a vCard. What has no box of its own (further e-mail
// addresses, telephones and addresses, birthday, web addresses, job title
// ...) is added to Comments as labelled lines after the card's note.
struct VCardContact {
    Contact fields;
    // Values this program wrote under a field caption of its own
    // ("X-QUILLBOX-FIELD:Member No;1234") and the card's first e-mail address
    // under EmailCaption: caption and value, in card order.
    CaptionedFields captionedFields;
    int line = 0; // the line of its BEGIN:VCARD
};

// The contact of one card's properties, the card begun at line `line`.
VCardContact ContactOfVCard(const QList<VCardProperty>& properties, int line);

// One contact as a vCard 4.0 (RFC 6350) in UTF-8, lines ended by CR LF and
// folded at 75 octets; `captioned` the extra fields in use as caption and
// value. Written: FN (the full name, the company when there is none), N
// (surname; first name; the initials one letter a middle name; title), ORG,
// one ADR (the three address lines as the street's lines, suburb, state,
// postcode, country), TEL for telephone (home), fax, mobile (cell) and
// company telephone (work), NOTE (comments) and an X-QUILLBOX-FIELD
// ("caption;value") for each extra field holding a value. Empty values are
// left out; ContactOfVCard reads every field back. A `uid` given is written
// as the card's UID (after VERSION).
QByteArray VCardOfContact(const Contact& contact, const CaptionedFields& captioned,
                          const QString& uid = {});

// The names of the properties of a card that ContactOfVCard takes nothing
// from (pictures, sounds, keys, labels of grouped properties, categories,
// anything unknown), each once, in card order; the card's frame (BEGIN, END,
// VERSION) and what identifies it (UID, PRODID, REV) are not named.
QStringList UnreadVCardProperties(const QList<VCardProperty>& properties);

} // namespace qb
