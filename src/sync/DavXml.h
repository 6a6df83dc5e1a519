#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace qb {

// The XML of the WebDAV requests the sync makes and of the multistatus
// answers it reads (RFC 4918, RFC 6352 CardDAV, RFC 6578 sync-collection).

// One <response> of a multistatus.
struct DavEntry {
    QString path;        // the href, as a decoded path ("/user/book/a.vcf")
    int status = 0;      // the response's own status, else its properties' (200)
    QByteArray etag;     // getetag, when found
    QByteArray cardData; // address-data, when asked for and found
    bool collection = false;
};

struct DavMultistatus {
    bool valid = false; // a multistatus document was read
    QList<DavEntry> entries;
    QString syncToken; // the sync-collection's new token, when given
};

DavMultistatus ParseMultistatus(const QByteArray& xml);

// The REPORT that lists what changed since `token` ("" for everything),
// asking for each member's ETag.
QByteArray SyncCollectionBody(const QString& token);
// The PROPFIND of every member's ETag and resource type.
QByteArray EtagPropfindBody();
// The addressbook-multiget REPORT of the cards at `paths` (decoded paths).
QByteArray MultigetBody(const QStringList& paths);

// Whether an error answer names the precondition of a sync token the server
// no longer knows.
bool NamesInvalidSyncToken(const QByteArray& body);

} // namespace qb
