#pragma once

#include "support/TestEnv.h"

#include <QProcess>
#include <QString>
#include <memory>

namespace qb::test {

// A real Secret Service (gnome-keyring's secrets component) on the test's own
// session bus, keeping its keyrings in `folder` so no keyring of the user's
// is touched. Stopped when destroyed.
class SecretServiceDaemon {
public:
    explicit SecretServiceDaemon(QString folder) : folder_(std::move(folder)) {}
    ~SecretServiceDaemon() { stop(); }

    // Why no daemon can run here ("" when one can): gnome-keyring not
    // installed, or no session bus (run the tests under dbus-run-session).
    static QString unavailable();

    // Starts it, replacing the one before (waiting first until no other
    // test on this bus has one of its own running); `unlock` creates and opens the
    // login keyring (the default collection) with `unlockPassword`. Empty
    // when it answers on the bus, else what went wrong.
    QString start(bool unlock);
    void stop();

    // Locks every collection, as a screen lock or the user's "Lock" would.
    bool lockAll();

    QString keyringsDir() const { return folder_ + QStringLiteral("/data/keyrings"); }

    static constexpr const char* unlockPassword = "keyring-unlock";

private:
    void endActivatedKeyring();
    // One try: the daemon started and waited for until it holds the name.
    QString startDaemon(bool unlock);
    QString folder_;
    std::unique_ptr<QProcess> daemon_;
    int lockFd_ = -1; // held while a daemon of ours runs
};

// Fixture: a test folder of its own and a Secret Service keeping its
// keyrings there. Skips when none can run.
class SecretServiceEnv : public TestEnv {
protected:
    void SetUp() override;
    void TearDown() override;

    QString startService(bool unlock) { return service_->start(unlock); }
    bool lockAll() { return service_->lockAll(); }
    QString keyringsDir() const { return service_->keyringsDir(); }

private:
    std::unique_ptr<SecretServiceDaemon> service_;
};

} // namespace qb::test
