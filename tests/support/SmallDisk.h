#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

namespace qb::test {

// A small file system of its own (tmpfs of `bytes`) mounted at `folder`, for
// tests of a full disk. Mounting needs root: mounted() is false otherwise and
// the test skips. Unmounted (lazily) at the end.
class SmallDisk {
public:
    SmallDisk(const QString& folder, qint64 bytes) : folder_(folder) {
        QDir().mkpath(folder);
        if (::geteuid() != 0)
            return;
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
        mounted_ = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0,
                           options.constData()) == 0;
    }
    ~SmallDisk() {
        if (mounted_)
            ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    // The folder with a trailing "/".
    QString folder() const { return folder_.endsWith(QLatin1Char('/')) ? folder_ : folder_ + "/"; }

private:
    QString folder_;
    bool mounted_ = false;
};

#define QB_REQUIRE_SMALL_DISK(disk)                                                                \
    if (!(disk).mounted())                                                                         \
    GTEST_SKIP() << "a small tmpfs for the full-disk case needs root (mount)"

} // namespace qb::test
