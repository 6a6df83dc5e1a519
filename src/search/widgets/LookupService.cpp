/*
 * Answers record lookups from other programs over the D-Bus session bus. Registration exports this
 * object's scriptable slots and then claims a service name; a caller sends Execute, which stores a
 * reply, and fetches it with Request. There is one stored reply, so a later Execute replaces it
 * whoever sent the first.
 */
#include "search/widgets/LookupService.h"

#include "search/DdeLookup.h"
#include "search/LookupBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QFileInfo>
#include <QLineEdit>

namespace qb {

LookupService::LookupService(AppState& state, QLineEdit* text19, QObject* parent)
    : QObject(parent), state_(state), text19_(text19) {
    if (text19_) {
        // A reply for many records is long; the box must hold all of it.
        text19_->setMaxLength(std::numeric_limits<int>::max());
        // The stored text starts as the box's content, which a Request before the first Execute
        // returns.
        text19Text_ = text19_->text();
    }
}

LookupService::~LookupService() {
    unregister();
}

bool LookupService::registerOnSessionBus(const QString& applicationName) {
    unregister();
    QString app = applicationName;
    if (app.isEmpty())
        app = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        lastError_ = QStringLiteral("No session bus: ") + bus.lastError().message();
        return false;
    }
    const QString name = lookupbus::serviceName(app);
    // The object goes up before the name, so a caller who sees the name finds the object already
    // there.
    if (!bus.registerObject(lookupbus::ObjectPath, this, QDBusConnection::ExportScriptableSlots)) {
        lastError_ = QStringLiteral("The object ") + lookupbus::ObjectPath +
                     QStringLiteral(" is already registered.");
        return false;
    }
    if (!bus.registerService(name)) {
        // serviceName_ is not set yet, so unregister() would return early and leave the object
        // exported; it is removed here instead.
        bus.unregisterObject(lookupbus::ObjectPath);
        lastError_ = QStringLiteral("The name ") + name +
                     QStringLiteral(" is taken on the session bus: ") + bus.lastError().message();
        return false;
    }
    serviceName_ = name;
    lastError_.clear();
    return true;
}

void LookupService::unregister() {
    if (serviceName_.isEmpty())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(serviceName_);
    bus.unregisterObject(lookupbus::ObjectPath);
    serviceName_.clear();
}

void LookupService::Execute(const QString& command) {
    lastCommand_ = command;
    text19Text_ = DdeLookup(state_, command) + lookuptext::Tab;
    if (text19_)
        text19_->setText(text19Text_);
}

QString LookupService::Request(const QString& item) {
    if (item.compare(lookupbus::Item, Qt::CaseInsensitive) != 0) {
        // An error reply needs a D-Bus message to answer; a direct C++ call just gets the empty
        // string.
        if (calledFromDBus())
            sendErrorReply(
                QDBusError::InvalidArgs,
                QStringLiteral("No item \"%1\"; the item is \"%2\".").arg(item, lookupbus::Item));
        return QString();
    }
    // Taken from the member, so edits in the box or its destruction do not change the answer.
    return text19Text_;
}

} // namespace qb
