#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <grp.h>
#include <unistd.h>

namespace qb::test {

// A peer program (quillbox_peer, QUILLBOX_PEER_PATH) spoken to line by line:
// another user on the same database file. The waits only keep a broken peer
// from hanging a test.
class PeerProcess {
public:
    // With a uid other than -1 the peer runs under that account (the test
    // must be root to start it so).
    PeerProcess(const QString& program, const QStringList& args, int uid = -1, int gid = -1) {
        if (uid >= 0) {
            process_.setChildProcessModifier([uid, gid] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(gid_t(gid)) != 0 ||
                    ::setuid(uid_t(uid)) != 0)
                    ::_exit(126);
            });
        }
        process_.setProgram(program);
        process_.setArguments(args);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        process_.waitForStarted(30000);
    }
    ~PeerProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(30000);
        }
    }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // The next line the peer prints ("" when it ended).
    QString line() {
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(60000))
                return QString::fromUtf8(process_.readAll()).trimmed();
        }
        return QString::fromUtf8(process_.readLine()).trimmed();
    }
    // Lines up to and including the first one that is not a message.
    QStringList untilOutcome() {
        QStringList lines;
        do
            lines << line();
        while (lines.last().startsWith(QStringLiteral("message: ")));
        return lines;
    }
    void send(const QString& text = QStringLiteral("go")) {
        process_.write((text + QLatin1Char('\n')).toUtf8());
        process_.waitForBytesWritten(30000);
    }
    // Ends it as a crash would.
    void killHard() {
        process_.kill();
        process_.waitForFinished(30000);
    }
    bool running() const { return process_.state() != QProcess::NotRunning; }
    // Waits for the end and returns the exit code.
    int finish() {
        process_.closeWriteChannel();
        process_.waitForFinished(120000);
        return process_.exitCode();
    }

private:
    QProcess process_;
};

} // namespace qb::test
