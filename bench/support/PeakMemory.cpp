/*
 * Measures memory growth from the figures the kernel reports for this process: start() records the
 * present resident size and growthMiB() subtracts it from the peak, so start() has to come first.
 */
#include "support/PeakMemory.h"

#include <QByteArray>
#include <QFile>

namespace qb::bench {

namespace {

double statusMiB(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // A line "VmRSS: 2048 kB" gives 2048 / 1024 = 2 MiB.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

} // namespace

void PeakMemory::start() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    exact_ = f.open(QIODevice::WriteOnly) && f.write("5") == 1;
    f.close();
    startMiB_ = statusMiB("VmRSS:");
}

double PeakMemory::growthMiB() const {
    return statusMiB("VmHWM:") - startMiB_;
}

} // namespace qb::bench
