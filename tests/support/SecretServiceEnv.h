#pragma once

#include "support/TestEnv.h"

#include <QProcess>
#include <QString>
#include <memory>

namespace qb::test {

// A real Secret Service (gnome-keyring's secrets component) on the test's own
// session bus, keeping its keyrings in the test's temporary folder so no
// keyring of the user's is touched. Tests skip when gnome-keyring-daemon is
// not installed or there is no session bus (run them under dbus-run-session).
class SecretServiceEnv : public TestEnv {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the daemon on keyrings under root(); `unlock` creates and opens
    // the login keyring (the default collection) with `unlockPassword`.
    // Empty `problem` when it answers on the bus.
    QString startService(bool unlock);
    void stopService();

    // Locks every collection, as a screen lock or the user's "Lock" would.
    bool lockAll();

    QString keyringsDir() const { return root() + QStringLiteral("/data/keyrings"); }

    static constexpr const char* unlockPassword = "keyring-unlock";

private:
    std::unique_ptr<QProcess> daemon_;
    QByteArray oldHome_, oldDataHome_;
};

} // namespace qb::test
