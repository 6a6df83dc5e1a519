#pragma once

#include <QDBusContext>
#include <QObject>
#include <QPointer>
#include <QString>

class QLineEdit;

namespace qb {

class AppState;

// The main window as a lookup source for other programs (a word processor's
// macro, the quillbox-lookup command): on the user's session bus under the
// program's executable name, object "/Form1". Execute(command) looks up the
// records whose surname or company name begins with the command text and
// leaves the reply and a tab in the item "Text19" (mirrored into the main
// window's hidden box of that name); Request("Text19") hands it out.
//
// Calls arrive through the event loop, so they are answered while a modal
// dialog is open or a long operation lets events run; the main recordset and
// the shown record are never touched.
class LookupService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quillbox.Form1")
public:
    LookupService(AppState& state, QLineEdit* text19, QObject* parent = nullptr);
    ~LookupService() override;

    // Registers the object and the service name for `applicationName` (the
    // executable's name when empty). False, with the reason in lastError(),
    // when there is no session bus or the name is taken.
    bool registerOnSessionBus(const QString& applicationName = QString());
    void unregister();
    bool isRegistered() const { return !serviceName_.isEmpty(); }
    const QString& serviceName() const { return serviceName_; }
    const QString& lastError() const { return lastError_; }

    // The item's text.
    const QString& text19() const { return text19Text_; }

public slots:
    // The execute command: always accepted.
    Q_SCRIPTABLE void Execute(const QString& command);
    // The text of `item` ("Text19"); any other item is an error to the caller.
    Q_SCRIPTABLE QString Request(const QString& item);

private:
    AppState& state_;
    QPointer<QLineEdit> text19_;
    QString text19Text_;
    QString lastCommand_;
    QString serviceName_;
    QString lastError_;
};

} // namespace qb
