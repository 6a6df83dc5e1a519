#include "support/BusActivationEnv.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A test that ends the program calls QCoreApplication::exit() with no main
// loop running; Qt then keeps every later event loop of the thread from
// starting, so the modal dialogs of the following tests would return at
// once. Running the main loop for a moment clears that before each test.
class QuitFlagReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qb::test::BusActivationEnv busActivations;
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new QuitFlagReset);
    return RUN_ALL_TESTS();
}
