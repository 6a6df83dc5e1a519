#include "faults/FaultVfs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // The failures come from the layer above the disk, so the disk itself
    // need not keep anything: memory spares the runs thousands of flushes.
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        qputenv("TMPDIR", "/dev/shm");
    // Before any database is opened, so that every connection goes through it.
    qb::test::faults::install();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
