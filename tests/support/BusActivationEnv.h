#pragma once

#include <QTemporaryDir>

namespace qb::test {

// Programs the test's session bus starts on demand (the desktop's secret
// store, when a test asks for a password and no store runs yet) get a home
// and data folder in a temporary folder of the test program's, so that no
// keyring or other file of the user's is touched. Held for the program's
// run; does nothing without a session bus.
class BusActivationEnv {
public:
    BusActivationEnv();

private:
    QTemporaryDir dir_;
};

} // namespace qb::test
