#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace qb::test {

// A tiny tmpfs mounted on a folder for the life of the object, to run out of
// disk space on purpose. Mounting needs root; mounted() tells whether it
// worked (tests GTEST_SKIP otherwise).
class SmallTmpfs {
public:
    SmallTmpfs(const QString& folder, int kilobytes) : folder_(folder) {
        QDir().mkpath(folder);
        if (::geteuid() != 0)
            return;
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
        mounted_ = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0,
                           options.constData()) == 0;
    }
    ~SmallTmpfs() {
        if (mounted_)
            ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool mounted() const { return mounted_; }

    // Fills the free space with a file named ".filler" until a write fails
    // for want of space. Returns false when the disk never filled.
    bool fill() {
        const int fd = ::open(QFile::encodeName(folder_ + QStringLiteral("/.filler")).constData(),
                              O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(512, 'x');
        bool full = false;
        for (int i = 0; i < 1 << 20 && !full; ++i) {
            if (::write(fd, block.constData(), size_t(block.size())) < 0)
                full = errno == ENOSPC;
        }
        ::close(fd);
        return full;
    }

private:
    QString folder_;
    bool mounted_ = false;
};

} // namespace qb::test
