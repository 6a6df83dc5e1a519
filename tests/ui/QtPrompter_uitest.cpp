#include "ui/QtPrompter.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qb;

// Message boxes stand over the window the user sees, not over a window that
// is still hidden (the main window during start-up).
class QtPrompterTest : public ::testing::Test {
protected:
    void SetUp() override {
        main.setGeometry(0, 0, 700, 500); // hidden, top left of the screen
        splash.setFixedSize(380, 233);
        splash.move(200, 180);
    }
    void TearDown() override {
        splash.hide();
        main.hide();
    }
    QWidget main;
    QDialog splash{nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::Tool};
};

TEST_F(QtPrompterTest, ChoosesTheWindowTheUserSees) {
    QtPrompter prompter(&main);
    EXPECT_EQ(prompter.windowShown(), nullptr); // nothing shown: the screen
    splash.show();
    EXPECT_EQ(prompter.windowShown(), &splash);
    main.show();
    EXPECT_EQ(prompter.windowShown(), &main);
}

TEST_F(QtPrompterTest, AStartUpMessageIsCentredOnTheIdentificationWindow) {
    splash.show();
    QtPrompter prompter(&main);
    QRect boxGeometry;
    QString title;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        boxGeometry = box->frameGeometry();
        title = box->windowTitle();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(prompter.ask("Database does not exist.", Buttons::Ok, Icon::Exclamation), Answer::Ok);
    EXPECT_EQ(title, "Quillbox");
    const QPoint offset = boxGeometry.center() - splash.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 4) << boxGeometry.x() << "," << boxGeometry.y();
}
