/*
 * Turns Qt's asynchronous network calls into plain blocking ones: send() builds a request, runs a
 * nested event loop until the reply finishes and copies the outcome into a DavReply. Timers and
 * other non-input events still run during that wait, so other code may execute before send()
 * returns.
 */
#include "sync/DavClient.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace qb {

DavClient::DavClient(const QUrl& collection, const QString& user, const QString& password,
                     int timeoutMs)
    : collection_(collection), timeoutMs_(timeoutMs) {
    authorization_ = "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
    // Requests wait in a loop of their own; nothing is cached between runs.
    network_.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QUrl DavClient::urlOf(const QString& path) const {
    QUrl url = collection_;
    // DecodedMode takes a percent sign literally, so paths must come in decoded, as "/book/a
    // b.vcf".
    url.setPath(path, QUrl::DecodedMode);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

DavReply DavClient::send(const QByteArray& method, const QUrl& url, const QByteArray& body,
                         const DavHeaders& headers) {
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs_);
    request.setRawHeader("Authorization", authorization_);
    request.setRawHeader("User-Agent", "Quillbox");
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply* reply = network_.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished would never signal again, and the loop would not end.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    DavReply out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    out.etag = reply->rawHeader("ETag");
    // An HTTP refusal such as 412 has a status, so error stays empty and callers must check ok().
    if (out.status == 0)
        out.error = reply->error() == QNetworkReply::OperationCanceledError
                        ? QStringLiteral("the server did not answer in time")
                        : reply->errorString();
    delete reply; // finished, and no signal of it is being handled
    return out;
}

} // namespace qb
