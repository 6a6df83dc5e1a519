#pragma once

#include <QProcess>
#include <QString>
#include <QUrl>

namespace qb::bench {

// A Radicale CardDAV server of its own for tests and benchmarks: on a free
// port of 127.0.0.1 only, its collections in `folder`, one user signing in
// by htpasswd. Started by start(), stopped (killed) by stop() or the
// destructor.
class RadicaleServer {
public:
    static constexpr const char* User = "tester";
    static constexpr const char* Password = "s3cret pass";

    // Whether the radicale program is installed.
    static bool installed();

    explicit RadicaleServer(const QString& folder);
    ~RadicaleServer();
    RadicaleServer(const RadicaleServer&) = delete;
    RadicaleServer& operator=(const RadicaleServer&) = delete;

    // Starts the server (again, on the same port and storage) and waits
    // until it takes connections; false, with why(), when it does not.
    bool start();
    // Kills the server at once, as a server that goes away.
    void kill();
    bool running() const { return process_.state() != QProcess::NotRunning; }
    const QString& why() const { return why_; }

    int port() const { return port_; }
    // The user's address book "book", made by makeBook().
    QUrl bookUrl() const;
    // Makes the address book (an extended MKCOL); false, with why(), when the
    // server refuses it.
    bool makeBook();

private:
    QString folder_;
    int port_ = 0;
    QProcess process_;
    QString why_;
};

} // namespace qb::bench
