#pragma once

// The log a soak peer keeps (bench/soak.sh): one line per event, fields
// separated by tabs, each line written whole and flushed to the disk
// (fsync) before the peer goes on, so a line in the log survives a kill -9
// of the peer a moment later. A killed peer may leave its last line
// unfinished: readers drop a last line without its line end.
//
// Every value a save or an addition writes carries a token of its own in
// Comments (the peer's tag, a dot and a running number), so the checker can
// tell which write a stored record shows. Before it acts the peer writes an
// intent line ("I"); only after the program reported success a done line
// ("D"); messages the program showed on the way are "M" lines:
//   I save N TOKEN PREV     about to save TOKEN over record N, whose Comments
//                           (as the card shows it, claimed) hold PREV
//   I add TOKEN             about to add a record with TOKEN
//   I del N TOKEN           about to delete record N, shown with TOKEN
//   I imp TOKEN...          about to import records with these tokens
//   D save N TOKEN TEL FAX MOBILE   saved: record N now holds these values
//   D add N TOKEN TEL FAX MOBILE    added record N with these values
//   D del N                 deleted record N
//   D imp TOKEN...          imported the records with these tokens
//   D claim N               took the claim on record N
//   D release N             the claim on record N ended (a save ends it too)
//   D enhance | D backup | D refused KIND | D finished (the end of the run)
//   M TEXT                  a message box (line breaks as "\n")
//   E TEXT                  the program ended itself (its end routine ran)
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qb::peer {

class SoakLog {
public:
    explicit SoakLog(const QString& path) {
        fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                     0644);
    }
    ~SoakLog() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    SoakLog(const SoakLog&) = delete;
    SoakLog& operator=(const SoakLog&) = delete;

    bool ok() const { return fd_ >= 0; }

    // Writes the fields as one line and waits until it is on the disk.
    void write(const QStringList& fields) {
        const QByteArray line = fields.join(QLatin1Char('\t')).toUtf8() + '\n';
        qsizetype done = 0;
        while (done < line.size()) {
            const ssize_t n = ::write(fd_, line.constData() + done, size_t(line.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            done += n;
        }
        ::fsync(fd_);
    }

    // The whole lines of the log at `path`, each split into its fields.
    static QList<QStringList> read(const QString& path) {
        QFile file(path);
        QList<QStringList> lines;
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        const QByteArray all = file.readAll();
        qsizetype start = 0;
        for (qsizetype end = all.indexOf('\n'); end >= 0; end = all.indexOf('\n', start)) {
            lines << QString::fromUtf8(all.mid(start, end - start)).split(QLatin1Char('\t'));
            start = end + 1;
        }
        return lines;
    }

private:
    int fd_ = -1;
};

} // namespace qb::peer
