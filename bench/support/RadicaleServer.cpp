/*
 * Runs a private Radicale process and prepares an address book on it. The constructor picks a port
 * and writes the user and config files, start() launches the program and polls until the port
 * answers, and makeBook() then creates the book over HTTP, so it needs a started server. Port and
 * folder are fixed at construction, which lets kill() followed by start() bring back the same
 * server with its stored collections. Failures leave their reason in why_.
 */
#include "support/RadicaleServer.h"

#include "sync/DavClient.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace qb::bench {

namespace {

// Listening on port 0 makes the system choose a free port. The probe closes on return, which
// leaves the port for radicale to bind. 0 means that none was found, and start() reports it.
int freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// True only when the file opened and took all the bytes; an existing file is replaced.
bool writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

} // namespace

bool RadicaleServer::installed() {
    return !QStandardPaths::findExecutable(QStringLiteral("radicale")).isEmpty();
}

RadicaleServer::RadicaleServer(const QString& folder) : folder_(folder) {
    QDir().mkpath(folder_ + QStringLiteral("/collections"));
    port_ = freePort();
    // One htpasswd line, name and password parted by a colon. The password is in clear, which the
    // "plain" encryption in the config below has to match.
    writeFile(folder_ + QStringLiteral("/users"),
              QByteArray(User) + ':' + QByteArray(Password) + '\n');
    const QByteArray config =
        "[server]\nhosts = 127.0.0.1:" + QByteArray::number(port_) +
        "\n[auth]\ntype = htpasswd\nhtpasswd_filename = " + QFile::encodeName(folder_) +
        "/users\nhtpasswd_encryption = plain\ndelay = 0\n"
        "[rights]\ntype = owner_only\n"
        "[storage]\nfilesystem_folder = " +
        QFile::encodeName(folder_) + "/collections\n[logging]\nlevel = warning\n";
    writeFile(folder_ + QStringLiteral("/config"), config);
}

RadicaleServer::~RadicaleServer() {
    kill();
}

bool RadicaleServer::start() {
    if (port_ == 0) {
        why_ = QStringLiteral("no free port on 127.0.0.1");
        return false;
    }
    process_.setProgram(QStringLiteral("radicale"));
    process_.setArguments({QStringLiteral("--config"), folder_ + QStringLiteral("/config")});
    // The server's output goes straight to this process's own output, so no pipe has to be read
    // here.
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    process_.start();
    if (!process_.waitForStarted(30000)) {
        why_ = QStringLiteral("radicale did not start: ") + process_.errorString();
        return false;
    }
    // Up to 30 s for it to take connections: only keeps a broken server
    // from hanging the caller.
    for (int attempt = 0; attempt < 300; ++attempt) {
        // A fresh socket for each attempt; it closes again at once. A connection shows only that
        // the port is open, not that the sign-in works.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port_));
        if (socket.waitForConnected(100))
            return true;
        if (process_.state() == QProcess::NotRunning) {
            why_ = QStringLiteral("radicale ended at once");
            return false;
        }
        QThread::msleep(100);
    }
    why_ = QStringLiteral("radicale took no connections");
    return false;
}

// Waiting for the end lets start() be called again afterwards. Does nothing when no process runs,
// so the destructor may follow an earlier kill().
void RadicaleServer::kill() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(30000);
    }
}

// The book lies under the user's own name because the owner_only rights give a user access to that
// path alone.
QUrl RadicaleServer::bookUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/%2/book/").arg(port_).arg(QLatin1String(User)));
}

bool RadicaleServer::makeBook() {
    DavClient client(bookUrl(), QString::fromLatin1(User), QString::fromLatin1(Password));
    // Naming both collection and addressbook as the resource type makes a CardDAV book in one
    // request; a MKCOL without a body would make an ordinary collection.
    const QByteArray body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<D:mkcol xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:carddav\"><D:set><D:prop>"
        "<D:resourcetype><D:collection/><C:addressbook/></D:resourcetype>"
        "<D:displayname>Book</D:displayname></D:prop></D:set></D:mkcol>";
    const DavReply reply =
        client.send("MKCOL", bookUrl(), body, {{"Content-Type", "application/xml; charset=utf-8"}});
    // Only 201 (Created) counts, so any other answer is reported as a failure.
    if (reply.status == 201)
        return true;
    why_ = QStringLiteral("MKCOL answered %1 %2").arg(reply.status).arg(reply.error);
    return false;
}

} // namespace qb::bench
