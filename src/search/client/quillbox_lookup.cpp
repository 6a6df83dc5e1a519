// quillbox-lookup: asks the Quillbox program running in this desktop session
// for the records whose surname or company name begins with TEXT, and prints
// its reply exactly as the program gives it (the count, each record after an
// escape character with its fields separated by tabs, an escape character
// and a tab; "[NO MATCHES]" and a tab when nothing matches).
//
//   quillbox-lookup [--application NAME] TEXT...
//
// Several words are joined by single blanks. Exit status 0 with a reply, 1
// when no Quillbox is running or the lookup failed, 2 for a wrong command.
#include "search/LookupBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QStringList>
#include <cstdio>
#include <unistd.h>

namespace {

int fail(const QString& message, int status = 1) {
    std::fprintf(stderr, "quillbox-lookup: %s\n", qPrintable(message));
    return status;
}

// The service of the running program: the one named for `application`, or
// without a name the program "quillbox" or else any Quillbox on the bus.
QString findService(QDBusConnection& bus, const QString& application) {
    QDBusConnectionInterface* names = bus.interface();
    if (!names)
        return {};
    if (!application.isEmpty()) {
        const QString name = qb::lookupbus::serviceName(application);
        return names->isServiceRegistered(name) ? name : QString();
    }
    const QString preferred = qb::lookupbus::serviceName(qb::lookupbus::DefaultApplication);
    if (names->isServiceRegistered(preferred))
        return preferred;
    const QDBusReply<QStringList> all = names->registeredServiceNames();
    if (!all.isValid())
        return {};
    for (const QString& name : all.value()) {
        if (name.startsWith(qb::lookupbus::ServicePrefix))
            return name;
    }
    return {};
}

QDBusMessage call(QDBusConnection& bus, const QString& service, const QString& method,
                  const QString& argument) {
    QDBusMessage m = QDBusMessage::createMethodCall(service, qb::lookupbus::ObjectPath,
                                                    qb::lookupbus::Interface, method);
    m << argument;
    return bus.call(m, QDBus::Block, 60000);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString application;
    if (!args.isEmpty() && (args.first() == QLatin1String("--help") || args.first() == "-h")) {
        std::printf("usage: quillbox-lookup [--application NAME] TEXT...\n"
                    "Prints the running Quillbox program's lookup reply for the records whose\n"
                    "surname or company name begins with TEXT.\n");
        return 0;
    }
    if (args.size() >= 2 && args.first() == QLatin1String("--application")) {
        application = args.at(1);
        args = args.mid(2);
    }
    if (args.isEmpty())
        return fail(QStringLiteral("usage: quillbox-lookup [--application NAME] TEXT..."), 2);
    const QString text = args.join(QLatin1Char(' '));

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return fail(QStringLiteral("no Quillbox is running (no session bus: %1)")
                        .arg(bus.lastError().message()));
    const QString service = findService(bus, application);
    if (service.isEmpty())
        return fail(application.isEmpty()
                        ? QStringLiteral("no Quillbox is running in this session")
                        : QStringLiteral("no Quillbox named \"%1\" is running in this session")
                              .arg(application));

    const QDBusMessage executed = call(bus, service, QStringLiteral("Execute"), text);
    if (executed.type() == QDBusMessage::ErrorMessage)
        return fail(QStringLiteral("the lookup failed: ") + executed.errorMessage());
    const QDBusReply<QString> reply =
        call(bus, service, QStringLiteral("Request"), qb::lookupbus::Item);
    if (!reply.isValid())
        return fail(QStringLiteral("the reply could not be read: ") + reply.error().message());

    const QByteArray out = reply.value().toUtf8();
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    if (::isatty(STDOUT_FILENO))
        std::fputc('\n', stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
