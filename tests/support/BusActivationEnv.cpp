/*
 * Redirects the programs that the session bus starts into a temporary folder, through one blocking
 * D-Bus call made in the constructor.
 */
#include "support/BusActivationEnv.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDir>
#include <QMap>

namespace qb::test {

BusActivationEnv::BusActivationEnv() {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || !dir_.isValid())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDir().mkpath(dir_.path() + QStringLiteral("/data"));
    QDir().mkpath(dir_.path() + QStringLiteral("/run"));
    // QtDBus can marshal the map as a{ss}, the argument type the bus method takes, only once it is
    // registered; this must precede the call.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    const QMap<QString, QString> env{
        {QStringLiteral("HOME"), dir_.path()},
        {QStringLiteral("XDG_DATA_HOME"), dir_.path() + QStringLiteral("/data")},
        {QStringLiteral("XDG_CONFIG_HOME"), dir_.path() + QStringLiteral("/config")},
        {QStringLiteral("XDG_RUNTIME_DIR"), dir_.path() + QStringLiteral("/run")}};
    // The bus merges these variables into the environment of services it starts later; one already
    // running keeps its own, so construct this before anything triggers activation.
    QDBusMessage update = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("UpdateActivationEnvironment"));
    update << QVariant::fromValue(env);
    bus.call(update);
}

} // namespace qb::test
