// "Copy To Server..." as a user reaches it: the Special menu and the address
// dialog by keyboard, on the real main window and a database of the test
// cluster.
#include "engine/postgres/ServerLocation.h"
#include "support/ModalDriver.h"
#include "support/ServerDatabase.h"
#include "ui/main/MainWindowFixture.h"
#include "ui/main/MaintenanceCommands.h"

#include <QLineEdit>
#include <QMenu>

namespace qb::test {
namespace {

class MoveWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        if (IsSkipped())
            return;
        target.emplace();
        if (!target->ok())
            GTEST_SKIP() << ServerDatabase::SkipReason;
        installMaintenanceCommands(*window, dialogs);
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        target.reset();
    }
    bool enabled(const char* item) {
        window->updateMenuStates();
        return menuAction(QString::fromLatin1(item))->isEnabled();
    }
    std::optional<ServerDatabase> target;
};

TEST_F(MoveWindowTest, CopyToServerByKeyboardThenWorkOnTheServer) {
    addRecord(QStringLiteral("Adams"));
    const int brown = addRecord(QStringLiteral("Brown"));
    EXPECT_TRUE(enabled("Specialmenu_toserver"));
    EXPECT_FALSE(enabled("Specialmenu_tofile"));
    prompter.messages.clear();

    QString placeholder;
    QStringList refusedWhileOpen;
    whenModal(QStringLiteral("Server_Address"), [&](QWidget* d) {
        auto* text1 = d->findChild<QLineEdit*>(QStringLiteral("Text1"));
        ASSERT_NE(text1, nullptr);
        placeholder = text1->placeholderText();
        EXPECT_EQ(d->focusWidget(), text1);
        // An address with a password: the engine's reason, the dialog stays.
        QTest::keyClicks(text1, QStringLiteral("postgresql://bob:secret@server/quillbox"));
        QTest::keyClick(text1, Qt::Key_Return);
        refusedWhileOpen = prompter.texts();
        EXPECT_TRUE(d->isVisible());
        QTest::keyClick(text1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(text1, target->uri());
        QTest::keyClick(text1, Qt::Key_Return);
    });
    QTest::keyClick(window.get(), Qt::Key_S, Qt::AltModifier);
    QMenu* special = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(special, nullptr);
    EXPECT_EQ(special->objectName(), QStringLiteral("menu_2"));
    QTest::keyClick(special, Qt::Key_S);

    EXPECT_EQ(placeholder, QStringLiteral("postgresql://server/quillbox"));
    ASSERT_EQ(refusedWhileOpen.size(), 1);
    EXPECT_TRUE(refusedWhileOpen.first().startsWith(
        QStringLiteral("The server address in NetworkPath32 holds a password.")))
        << refusedWhileOpen.first().toStdString();
    EXPECT_FALSE(refusedWhileOpen.first().contains(QLatin1String("secret")));
    EXPECT_EQ(prompter.texts().mid(1),
              (QStringList{QStringLiteral("2 records were copied to ") +
                               ServerLocation::parse(target->uri()).describe() + QLatin1Char('.'),
                           QStringLiteral("Do you wish to use the database on the server from "
                                          "now on?")}));

    // Yes: the window works on the server's database now.
    EXPECT_TRUE(state.onServer());
    EXPECT_EQ(state.settings.NetworkPath32, target->uri());
    EXPECT_EQ(window->card().Label22().toInt(), brown);
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("Brown"));
    EXPECT_FALSE(enabled("Specialmenu_toserver"));
    EXPECT_TRUE(enabled("Specialmenu_tofile"));
    EXPECT_EQ(addRecord(QStringLiteral("Clark")), 3);
    auto book = Database::open(target->uri());
    EXPECT_EQ(book->scalar(QStringLiteral("SELECT COUNT(*) FROM Records")).toInt(), 3);
    EXPECT_EQ(otherConnection()->scalar(QStringLiteral("SELECT COUNT(*) FROM Records")).toInt(), 2);
}

} // namespace
} // namespace qb::test
