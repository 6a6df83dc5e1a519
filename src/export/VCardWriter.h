#pragma once

#include "data/Contact.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace qb {

// One exported record as a vCard 4.0 (VCardOfContact): its contact, with the
// extra fields among `fields` (the fields exported, `captions` their
// captions) written under their captions.
QByteArray WriteVCard(const Contact& contact, const QList<Contact::Field>& fields,
                      const QStringList& captions);

} // namespace qb
