#pragma once

#include "data/Contact.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qb {

struct HeaderRow;

// A record as the vCard 4.0 resource the sync puts on the server, and a
// server's card read back into a record.

// The record's UID: the file's id and the record number ("<id>-17"), the
// same on every sync of that file.
QString SyncUid(const QString& fileId, int number);

// The record's card (VCardOfContact) with its UID and the extra fields in
// use under their captions, as the vCard export writes them.
QByteArray SyncCardOf(const Contact& contact, const HeaderRow& header, const QString& uid);

// The hash by which a change of a card is told (SHA-1, hex).
QByteArray SyncCardHash(const QByteArray& card);

struct ServerCard {
    bool read = false;   // a card was found in the data
    Contact contact;     // its fields, captioned values placed (PlaceCaptionedFields)
    QStringList dropped; // the properties nothing was taken from (PHOTO ...)
    QString uid;         // its UID, "" when it has none
};

// The contact of a resource's data (one card, any vCard version).
ServerCard ReadServerCard(const QByteArray& data, const QString& country, const HeaderRow& header);

// The lines of a contact's non-empty fields ("Surname: Smith"), each field
// named by its column (blanks for "_", the caption for an extra field in
// use), to keep a version of a record in another's comments.
QString ContactAsLines(const Contact& contact, const HeaderRow& header);

} // namespace qb
