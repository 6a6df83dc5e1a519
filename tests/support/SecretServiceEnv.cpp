#include "support/SecretServiceEnv.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qb::test {

namespace {

const QString service = QStringLiteral("org.freedesktop.secrets");
const QString servicePath = QStringLiteral("/org/freedesktop/secrets");
const QString serviceInterface = QStringLiteral("org.freedesktop.Secret.Service");

// The pid owning the Secret Service name, 0 when nobody does.
uint servicePid() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(service))
        return 0;
    return bus.interface()->servicePid(service).value();
}

} // namespace

QString SecretServiceDaemon::unavailable() {
    if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
        return QStringLiteral("gnome-keyring is not installed (apt-get install gnome-keyring)");
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
        !QDBusConnection::sessionBus().isConnected())
        return QStringLiteral("no session bus: run the tests under dbus-run-session");
    // A daemon of the tests replaces the one on the bus: never a desktop's.
    if (qEnvironmentVariableIsEmpty("QUILLBOX_PRIVATE_TEST_BUS"))
        return QStringLiteral("the Secret Service tests run only on a session bus of their own "
                              "(the test command's dbus-run-session sets "
                              "QUILLBOX_PRIVATE_TEST_BUS)");
    return QString();
}

void SecretServiceEnv::SetUp() {
    TestEnv::SetUp();
    const QString why = SecretServiceDaemon::unavailable();
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    service_ = std::make_unique<SecretServiceDaemon>(root());
}

void SecretServiceEnv::TearDown() {
    service_.reset();
    TestEnv::TearDown();
}

QString SecretServiceDaemon::start(bool unlock) {
    stop();
    // The test command runs tests side by side on one bus, where each new
    // daemon would replace the one another test is using: one at a time.
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QString lockPath =
        QDir::tempPath() + QStringLiteral("/quillbox-secret-service-") +
        QString::fromLatin1(
            QCryptographicHash::hash(bus, QCryptographicHash::Sha1).toHex().left(16)) +
        QStringLiteral(".lock");
    lockFd_ = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0 || ::flock(lockFd_, LOCK_EX) != 0)
        return QStringLiteral("could not take the lock %1").arg(lockPath);
    // A keyring another test's look-up started on this private bus (D-Bus
    // activation) holds the name where --replace cannot reach it: it goes,
    // and the start is tried again when one was activated meanwhile.
    QString why;
    for (int attempt = 0; attempt < 3; ++attempt) {
        endActivatedKeyring();
        why = startDaemon(unlock);
        if (why.isEmpty())
            return why;
        if (daemon_) {
            daemon_->kill();
            daemon_->waitForFinished(10000);
            daemon_.reset();
        }
    }
    return why;
}

// A gnome-keyring that is not this daemon and holds the name is ended.
void SecretServiceDaemon::endActivatedKeyring() {
    if (const uint other = servicePid(); other != 0) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(other));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("gnome-keyring")) {
            ::kill(pid_t(other), SIGTERM);
            for (int i = 0; i < 100 && servicePid() == other; ++i)
                QThread::msleep(50);
        }
    }
}

QString SecretServiceDaemon::startDaemon(bool unlock) {
    QDir().mkpath(folder_ + QStringLiteral("/data"));
    daemon_ = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), folder_);
    env.insert(QStringLiteral("XDG_DATA_HOME"), folder_ + QStringLiteral("/data"));
    // Its control socket too: never beside a real one.
    QDir().mkpath(folder_ + QStringLiteral("/keyring-run"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_ + QStringLiteral("/keyring-run"));
    daemon_->setProcessEnvironment(env);
    daemon_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{QStringLiteral("--replace"), QStringLiteral("--foreground"),
                     QStringLiteral("--components=secrets")};
    if (unlock)
        args << QStringLiteral("--unlock");
    daemon_->start(QStringLiteral("gnome-keyring-daemon"), args);
    if (!daemon_->waitForStarted(10000))
        return QStringLiteral("gnome-keyring-daemon did not start: ") + daemon_->errorString();
    // The daemon reads the unlock password up to the end of its input. (No
    // event loop runs here to flush the pipe: written out before closing.)
    if (unlock) {
        daemon_->write(unlockPassword);
        daemon_->waitForBytesWritten(10000);
    }
    daemon_->closeWriteChannel();
    // Ready once the Secret Service name on the bus is this daemon's.
    const uint pid = static_cast<uint>(daemon_->processId());
    for (int i = 0; i < 200; ++i) {
        const uint owner = servicePid();
        if (owner == pid)
            return QString();
        if (daemon_->state() != QProcess::Running)
            return QStringLiteral("gnome-keyring-daemon ended: ") +
                   QString::fromLocal8Bit(daemon_->readAllStandardOutput());
        // Still another's after two seconds: one activated meanwhile won.
        if (i >= 40 && owner != 0)
            break;
        QThread::msleep(50);
    }
    return QStringLiteral(
               "gnome-keyring-daemon (pid %1) never took the Secret Service name (owned by pid %2)")
        .arg(pid)
        .arg(servicePid());
}

void SecretServiceDaemon::stop() {
    if (daemon_) {
        daemon_->terminate();
        if (!daemon_->waitForFinished(10000)) {
            daemon_->kill();
            daemon_->waitForFinished(10000);
        }
        daemon_.reset();
    }
    if (lockFd_ >= 0)
        ::close(lockFd_); // and with it the lock
    lockFd_ = -1;
}

bool SecretServiceDaemon::lockAll() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, servicePath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << serviceInterface << QStringLiteral("Collections");
    const QDBusMessage got = bus.call(get);
    if (got.type() != QDBusMessage::ReplyMessage)
        return false;
    const auto paths = qdbus_cast<QList<QDBusObjectPath>>(
        qvariant_cast<QDBusVariant>(got.arguments().value(0)).variant());
    QDBusMessage lock = QDBusMessage::createMethodCall(service, servicePath, serviceInterface,
                                                       QStringLiteral("Lock"));
    lock << QVariant::fromValue(paths);
    return bus.call(lock).type() == QDBusMessage::ReplyMessage && !paths.isEmpty();
}

} // namespace qb::test
