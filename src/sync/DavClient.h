#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>
#include <utility>

namespace qb {

// What a WebDAV server answered to one request.
struct DavReply {
    int status = 0; // the HTTP status; 0 when no answer came
    QByteArray body;
    QByteArray etag; // the ETag header, when it sent one
    QString error;   // why no answer came (the server gone, a timeout, TLS)

    bool ok() const { return status >= 200 && status < 300; }
};

using DavHeaders = QList<std::pair<QByteArray, QByteArray>>;

// HTTP requests to one CardDAV address book, one at a time, each waiting in
// a local event loop that takes no user input. Every request gives up after
// `timeoutMs` without data, so a server that goes away never hangs the
// program; TLS certificates are checked as Qt checks them. The user name and
// password go in a Basic authorization header of every request.
class DavClient {
public:
    DavClient(const QUrl& collection, const QString& user, const QString& password,
              int timeoutMs = 30000);

    const QUrl& collection() const { return collection_; }
    // The URL of a resource path on the server ("/book/a.vcf").
    QUrl urlOf(const QString& path) const;

    DavReply send(const QByteArray& method, const QUrl& url, const QByteArray& body = {},
                  const DavHeaders& headers = {});

private:
    QUrl collection_;
    QByteArray authorization_;
    int timeoutMs_;
    QNetworkAccessManager network_;
};

} // namespace qb
