#include "sync/DavXml.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace qb {
namespace {

// A sync-collection answer as servers other than Radicale write it: other
// prefixes, encoded hrefs, a deleted member with a response-level status, a
// member whose ETag sits in a 200 propstat beside a 404 one, the collection
// itself.
TEST(DavXml, MultistatusGivesEachMembersPathStatusAndEtag) {
    const QByteArray xml =
        "<?xml version=\"1.0\"?>\n"
        "<x:multistatus xmlns:x=\"DAV:\" xmlns:card=\"urn:ietf:params:xml:ns:carddav\">"
        "<x:response><x:href>/dav/ann/book/</x:href><x:propstat><x:prop><x:resourcetype>"
        "<x:collection/><card:addressbook/></x:resourcetype></x:prop>"
        "<x:status>HTTP/1.1 200 OK</x:status></x:propstat></x:response>"
        "<x:response><x:href>https://dav.example/dav/ann/book/J%C3%BCrgen%20M.vcf</x:href>"
        "<x:propstat><x:prop><x:getetag>\"abc\"</x:getetag></x:prop>"
        "<x:status>HTTP/1.1 200 OK</x:status></x:propstat>"
        "<x:propstat><x:prop><card:address-data/></x:prop>"
        "<x:status>HTTP/1.1 404 Not Found</x:status></x:propstat></x:response>"
        "<x:response><x:href>/dav/ann/book/gone.vcf</x:href>"
        "<x:status>HTTP/1.1 404 Not Found</x:status></x:response>"
        "<x:response><x:href>/dav/ann/book/b.vcf</x:href><x:propstat><x:prop>"
        "<x:getetag>W/\"7\"</x:getetag><card:address-data>BEGIN:VCARD\r\nEND:VCARD\r\n"
        "</card:address-data></x:prop><x:status>HTTP/1.1 200 OK</x:status></x:propstat>"
        "</x:response>"
        "<x:sync-token>http://example/sync/42</x:sync-token></x:multistatus>";
    const DavMultistatus ms = ParseMultistatus(xml);
    ASSERT_TRUE(ms.valid);
    EXPECT_EQ(ms.syncToken, QStringLiteral("http://example/sync/42"));
    ASSERT_EQ(ms.entries.size(), 4);
    EXPECT_EQ(ms.entries[0].path, QStringLiteral("/dav/ann/book/"));
    EXPECT_TRUE(ms.entries[0].collection);
    EXPECT_EQ(ms.entries[1].path, QStringLiteral("/dav/ann/book/Jürgen M.vcf"));
    EXPECT_EQ(ms.entries[1].status, 200);
    EXPECT_EQ(ms.entries[1].etag, QByteArray("\"abc\""));
    EXPECT_TRUE(ms.entries[1].cardData.isEmpty());
    EXPECT_FALSE(ms.entries[1].collection);
    EXPECT_EQ(ms.entries[2].path, QStringLiteral("/dav/ann/book/gone.vcf"));
    EXPECT_EQ(ms.entries[2].status, 404);
    EXPECT_EQ(ms.entries[3].etag, QByteArray("W/\"7\""));
    // (XML reads a bare CR LF as LF; the card's reader takes either.)
    EXPECT_EQ(ms.entries[3].cardData, QByteArray("BEGIN:VCARD\nEND:VCARD\n"));
}

TEST(DavXml, WhatIsNoMultistatusIsNotValid) {
    for (const char* body :
         {"", "<html><body>Login</body></html>", "<d:multistatus xmlns:d=\"DAV:\"><d:response>"})
        EXPECT_FALSE(ParseMultistatus(body).valid) << body;
}

// A token or path with XML's special characters goes in escaped.
TEST(DavXml, RequestBodiesEscapeWhatTheyCarry) {
    QXmlStreamReader token(SyncCollectionBody(QStringLiteral("a<b&\"c")));
    QString read;
    while (!token.atEnd())
        if (token.readNext() == QXmlStreamReader::StartElement &&
            token.name() == QLatin1String("sync-token"))
            read = token.readElementText();
    EXPECT_FALSE(token.hasError());
    EXPECT_EQ(read, QStringLiteral("a<b&\"c"));

    const QByteArray multiget = MultigetBody({QStringLiteral("/book/Jürgen M&Co.vcf")});
    EXPECT_TRUE(multiget.contains("/book/J%C3%BCrgen%20M&amp;Co.vcf")) << multiget.toStdString();
}

} // namespace
} // namespace qb
