/*
 * Builds the XML bodies of the sync's requests and reads the multistatus answers back into plain
 * structs. ParseMultistatus() walks the top of the answer and hands each response element to
 * readResponse(), which moves the same reader on to that element's end tag. The request builders
 * share document(), which supplies the prolog and namespaces. Paths are decoded on the way in and
 * encoded again on the way out.
 */
#include "sync/DavXml.h"

#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <functional>

namespace qb {

namespace {

const QString Dav = QStringLiteral("DAV:");
const QString CardDav = QStringLiteral("urn:ietf:params:xml:ns:carddav");

// "HTTP/1.1 404 Not Found" -> 404.
int statusCode(const QString& line) {
    // Anything without a numeric second word gives 0, which readResponse() treats as no status.
    const QStringList parts = line.simplified().split(QLatin1Char(' '));
    return parts.size() >= 2 ? parts[1].toInt() : 0;
}

// Keeps only the path, whether the href is a full URL or a bare path. "/book/a%20b.vcf" becomes
// "/book/a b.vcf", so differently escaped spellings of one path compare equal.
QString decodedPath(const QString& href) {
    const QUrl url(href.trimmed(), QUrl::TolerantMode);
    return url.path(QUrl::FullyDecoded);
}

// The text of the current element, elements inside it skipped.
QString elementText(QXmlStreamReader& xml) {
    return xml.readElementText(QXmlStreamReader::SkipChildElements);
}

// Expects the reader just past the response start tag. depth counts the open elements below it;
// branches that call elementText() leave it alone, because that call also consumes the end tag. An
// end tag at depth 0 is therefore the response's own.
void readResponse(QXmlStreamReader& xml, DavEntry& entry) {
    int propstatStatus = 0;
    DavEntry found; // the properties of the propstat being read
    int depth = 0;
    bool inPropstat = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType t = xml.readNext();
        if (t == QXmlStreamReader::EndElement) {
            if (depth == 0)
                return; // </response>
            --depth;
            if (xml.namespaceUri() == Dav && xml.name() == QLatin1String("propstat")) {
                inPropstat = false;
                // Properties count only once their propstat closes with a 2xx status, since the
                // status may follow them. With an etag under 200 and address-data under 404, the
                // entry gets the etag, status 200 and no card data.
                if (propstatStatus / 100 == 2) {
                    if (!found.etag.isEmpty())
                        entry.etag = found.etag;
                    if (!found.cardData.isEmpty())
                        entry.cardData = found.cardData;
                    entry.collection = entry.collection || found.collection;
                    // A status given directly in the response wins over this one, whichever comes
                    // first.
                    if (entry.status == 0)
                        entry.status = propstatStatus;
                }
                found = DavEntry();
            }
            continue;
        }
        if (t != QXmlStreamReader::StartElement)
            continue;
        const QStringView ns = xml.namespaceUri();
        const QStringView name = xml.name();
        // The depth check keeps an href nested inside a property from replacing the response's
        // path.
        if (ns == Dav && name == QLatin1String("href") && depth == 0) {
            entry.path = decodedPath(elementText(xml));
        } else if (ns == Dav && name == QLatin1String("status")) {
            const int code = statusCode(elementText(xml));
            if (inPropstat)
                propstatStatus = code;
            else
                entry.status = code;
        } else if (ns == Dav && name == QLatin1String("getetag")) {
            found.etag = elementText(xml).trimmed().toUtf8();
        } else if (ns == CardDav && name == QLatin1String("address-data")) {
            found.cardData = elementText(xml).toUtf8();
        } else if (ns == Dav && name == QLatin1String("collection")) {
            found.collection = true;
            // The end tag is still to come here, so it has to be counted.
            ++depth;
        } else {
            if (ns == Dav && name == QLatin1String("propstat")) {
                inPropstat = true;
                propstatStatus = 0;
            }
            ++depth;
        }
    }
}

QByteArray document(const std::function<void(QXmlStreamWriter&)>& write) {
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    // Written before any element, the declarations land on the root, and everything inside can use
    // the two prefixes.
    xml.writeNamespace(Dav, QStringLiteral("d"));
    xml.writeNamespace(CardDav, QStringLiteral("c"));
    write(xml);
    xml.writeEndDocument();
    return out;
}

} // namespace

DavMultistatus ParseMultistatus(const QByteArray& body) {
    DavMultistatus out;
    QXmlStreamReader xml(body);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Elements are matched by namespace URI, so the prefixes a server picks do not matter.
        if (xml.namespaceUri() != Dav)
            continue;
        if (xml.name() == QLatin1String("multistatus")) {
            out.valid = true;
        } else if (xml.name() == QLatin1String("response")) {
            DavEntry entry;
            readResponse(xml, entry);
            // An entry without a path could not be tied to a card, so it is dropped.
            if (!entry.path.isEmpty())
                out.entries << entry;
        } else if (xml.name() == QLatin1String("sync-token")) {
            out.syncToken = elementText(xml).trimmed();
        }
    }
    // Malformed or cut-off XML clears valid, but entries read before the error stay in the list;
    // check valid before using them.
    if (xml.hasError())
        out.valid = false;
    return out;
}

QByteArray SyncCollectionBody(const QString& token) {
    return document([&token](QXmlStreamWriter& xml) {
        xml.writeStartElement(Dav, QStringLiteral("sync-collection"));
        xml.writeTextElement(Dav, QStringLiteral("sync-token"), token);
        // Level 1 limits the report to the collection's direct members.
        xml.writeTextElement(Dav, QStringLiteral("sync-level"), QStringLiteral("1"));
        xml.writeStartElement(Dav, QStringLiteral("prop"));
        xml.writeEmptyElement(Dav, QStringLiteral("getetag"));
        xml.writeEndElement();
        xml.writeEndElement();
    });
}

QByteArray EtagPropfindBody() {
    return document([](QXmlStreamWriter& xml) {
        xml.writeStartElement(Dav, QStringLiteral("propfind"));
        xml.writeStartElement(Dav, QStringLiteral("prop"));
        xml.writeEmptyElement(Dav, QStringLiteral("getetag"));
        // The resource type fills DavEntry::collection, which tells collections, including the
        // address book itself, from cards.
        xml.writeEmptyElement(Dav, QStringLiteral("resourcetype"));
        xml.writeEndElement();
        xml.writeEndElement();
    });
}

QByteArray MultigetBody(const QStringList& paths) {
    return document([&paths](QXmlStreamWriter& xml) {
        xml.writeStartElement(CardDav, QStringLiteral("addressbook-multiget"));
        xml.writeStartElement(Dav, QStringLiteral("prop"));
        xml.writeEmptyElement(Dav, QStringLiteral("getetag"));
        xml.writeEmptyElement(CardDav, QStringLiteral("address-data"));
        xml.writeEndElement();
        for (const QString& path : paths) {
            // Undoes decodedPath(): "/book/a b.vcf" goes out as "/book/a%20b.vcf", and a literal
            // percent sign as "%25".
            QUrl url;
            url.setPath(path, QUrl::DecodedMode);
            xml.writeTextElement(Dav, QStringLiteral("href"), url.path(QUrl::FullyEncoded));
        }
        xml.writeEndElement();
    });
}

bool NamesInvalidSyncToken(const QByteArray& body) {
    // A plain byte search finds the element name under any prefix, even when the body does not
    // parse as XML.
    return body.contains("valid-sync-token");
}

} // namespace qb
