// The toolbar on its own: button names and tooltip texts, which buttons work
// in which view, held-down pictures, the refresh guard, and the pictures.
#include "core/AppState.h"
#include "support/ScriptedPrompter.h"
#include "ui/main/MainToolbar.h"
#include "ui/main/ToolbarButton.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace qb::test {
namespace {

// One row of the expectation table. The number is both the tooltip index and the mark that the
// button's command leaves in `ran`, so a click on the wrong button shows up by its number.
struct Expected {
    ToolId id;
    const char* hotArea;
    const char* pressed;
    int number;
    const char* text;
    bool record; // works in the record view
    bool list;   // works in the list view
    // True when the held-down picture stays until the mouse button comes up; false when it is
    // already hidden again once the press, and with it the command, has returned.
    bool heldUntilRelease;
};

// Rows stand in left-to-right order, which the tooltip test relies on when it compares positions.
// Names can't be derived from the suffix: Save and Minimise have _1 as the hot area, and Refresh
// is held down as Image18.
const Expected Buttons[] = {
    {ToolId::Save, "Image6_1", "Image6_0", 1, "Save Current Record", true, false, true},
    {ToolId::Delete, "Image5_0", "Image5_1", 2, "Delete Current Record", true, true, false},
    {ToolId::New, "Image8_0", "Image8_1", 3, "Create New Record", true, false, true},
    {ToolId::First, "Image9_0", "Image9_1", 4, "Move To First Record", true, false, true},
    {ToolId::Previous, "Image11_0", "Image11_1", 5, "Move To Previous Record", true, false, true},
    {ToolId::Next, "Image10_0", "Image10_1", 6, "Move To Next Record", true, false, true},
    {ToolId::Last, "Image12_0", "Image12_1", 7, "Move To Last Record", true, false, true},
    {ToolId::Find, "Image13_0", "Image13_1", 8, "Find A Record", true, true, false},
    {ToolId::Print, "Image7_0", "Image7_1", 9, "Print Record Details", true, true, false},
    {ToolId::Refresh, "Image17_0", "Image18", 10, "Refresh The List", false, true, true},
    {ToolId::Details, "Image14_0", "Image14_1", 11, "Display Record Details", false, true, false},
    {ToolId::List, "Image15_0", "Image15_1", 12, "Display Records As A List", true, false, false},
    {ToolId::Minimise, "Image16_1", "Image16_0", 13, "Minimise Main Window", true, true, false},
};

class MainToolbarTest : public ::testing::Test {
protected:
    // Gives every button a command that only notes its number and whether its picture is down at
    // that moment, so the tests can see both without any real record work.
    void SetUp() override {
        toolbar = std::make_unique<MainToolbar>(state);
        for (const Expected& e : Buttons) {
            toolbar->setCommand(e.id, [this, e] {
                ran << e.number;
                // What the user sees while the command runs.
                pressedDuring << toolbar->button(e.id)->pressedPicture()->isVisible();
            });
        }
        // The extra 200 pixels leave room for the stretch before Minimise, which must come out
        // wider than a plain gap.
        toolbar->resize(toolbar->sizeHint().width() + 200, toolbar->sizeHint().height());
        toolbar->show();
        // Child widgets report isVisible() as false until their window is shown, so the picture
        // checks need the toolbar on screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(toolbar.get()));
    }

    QWidget* named(const char* name) {
        auto* w = toolbar->findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QImage picture(QWidget* w) { return w->grab().toImage(); }

    // The prompter comes before the state that is built on it, and the toolbar after both, so
    // destruction in reverse order takes the toolbar down first.
    ScriptedPrompter prompter;
    AppState state{prompter};
    std::unique_ptr<MainToolbar> toolbar;
    QList<int> ran;
    QList<bool> pressedDuring;
};

TEST_F(MainToolbarTest, ButtonsAndGapsCarryTheirNamesAndTooltips) {
    // Starts below zero so that a first button placed at x 0 still counts as further right.
    int x = -1;
    for (const Expected& e : Buttons) {
        ToolbarButton* b = toolbar->button(e.id);
        EXPECT_EQ(b->objectName(), QString::fromLatin1(e.hotArea));
        EXPECT_EQ(b->pressedPicture()->objectName(), QString::fromLatin1(e.pressed));
        EXPECT_EQ(named(e.hotArea), b);
        EXPECT_FALSE(b->pressedPicture()->isVisible()) << e.hotArea;
        EXPECT_EQ(MainToolbar::tooltipText(e.number), QString::fromLatin1(e.text));
        EXPECT_GT(b->x(), x) << e.hotArea; // left to right
        x = b->x();
    }
    // 0 and 14 lie just outside the table's 1 to 13 and must give an empty text.
    EXPECT_EQ(MainToolbar::tooltipText(0), QString());
    EXPECT_EQ(MainToolbar::tooltipText(14), QString());
    // The gaps between the groups, and the stretch before minimise.
    const std::pair<const char*, ToolId> gaps[] = {
        {"Image20", ToolId::New},   {"Image21", ToolId::Last},    {"Image22", ToolId::Find},
        {"Image23", ToolId::Print}, {"Image24", ToolId::Refresh}, {"Image19", ToolId::List}};
    for (const auto& [name, before] : gaps) {
        QWidget* gap = named(name);
        // `before` is the button to the left of the gap. QRect::right() is the last pixel inside,
        // so a button at x 10 with width 20 ends at 29 and its gap must start at 30.
        EXPECT_EQ(gap->x(), toolbar->button(before)->geometry().right() + 1) << name;
    }
    EXPECT_GT(named("Image19")->width(), named("Image20")->width());
}

TEST_F(MainToolbarTest, EachViewPressesOnlyItsButtons) {
    for (const bool listView : {false, true}) {
        toolbar->setListView(listView);
        for (const Expected& e : Buttons) {
            // Emptied for each button, so that a command run by the previous one can't satisfy the
            // checks.
            ran.clear();
            pressedDuring.clear();
            ToolbarButton* b = toolbar->button(e.id);
            const bool works = listView ? e.list : e.record;
            EXPECT_EQ(toolbar->worksInView(e.id), works);
            EXPECT_EQ(b->isAvailable(), works);

            QTest::mousePress(b, Qt::LeftButton);
            // Checked between press and release: a command runs on the press, and just once.
            EXPECT_EQ(ran, works ? QList<int>{e.number} : QList<int>{}) << e.hotArea;
            if (!works) {
                // Nothing at all, not even the held-down picture.
                EXPECT_FALSE(b->pressedPicture()->isVisible()) << e.hotArea;
                QTest::mouseRelease(b, Qt::LeftButton);
                continue;
            }
            // The picture is down while the command runs for every working button, also for those
            // that don't hold it until release.
            EXPECT_EQ(pressedDuring, QList<bool>{true}) << e.hotArea;
            // With the press handled but the mouse still down, Save's picture is still visible and
            // Delete's is already gone.
            EXPECT_EQ(b->pressedPicture()->isVisible(), e.heldUntilRelease) << e.hotArea;
            QTest::mouseRelease(b, Qt::LeftButton);
            EXPECT_FALSE(b->pressedPicture()->isVisible()) << e.hotArea;
        }
    }
}

TEST_F(MainToolbarTest, OnlyTheLeftButtonPresses) {
    ToolbarButton* save = toolbar->button(ToolId::Save);
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mousePress(save, button);
        QTest::mouseRelease(save, button);
    }
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_FALSE(save->pressedPicture()->isVisible());
}

TEST_F(MainToolbarTest, RefreshDoesNothingWhileAListBuildRuns) {
    // Refresh works only in the list view; in the record view the click would do nothing anyway
    // and the guard would go untested.
    toolbar->setListView(true);
    ToolbarButton* refresh = toolbar->button(ToolId::Refresh);
    // The flag alone must stop the click, before the picture is even shown.
    state.listBuilding = true;
    QTest::mouseClick(refresh, Qt::LeftButton);
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_FALSE(refresh->pressedPicture()->isVisible());

    // A build shows Image18 itself; a click meanwhile neither runs nor hides it.
    state.listBuilding = false;
    // Now the flag is off and the visible picture alone must stop the click. The release must not
    // hide it either; only hidePressedPicture does.
    toolbar->setPressedPicture(ToolId::Refresh, true);
    QTest::mouseClick(refresh, Qt::LeftButton);
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_TRUE(refresh->pressedPicture()->isVisible());
    toolbar->hidePressedPicture(ToolId::Refresh);
    EXPECT_FALSE(refresh->pressedPicture()->isVisible());
}

TEST_F(MainToolbarTest, HeldDownPicturesByButton) {
    // Each button's held-down picture keeps its name and is shown and hidden
    // alone, as the record commands ask when they refuse.
    const std::pair<ToolId, const char*> pictures[] = {{ToolId::Save, "Image6_0"},
                                                       {ToolId::Delete, "Image5_1"},
                                                       {ToolId::Refresh, "Image18"},
                                                       {ToolId::Minimise, "Image16_0"}};
    for (const auto& [id, name] : pictures) {
        toolbar->setPressedPicture(id, true);
        for (int other = 0; other < ToolCount; ++other) {
            QWidget* picture = toolbar->button(ToolId(other))->pressedPicture();
            EXPECT_EQ(picture->isVisible(), ToolId(other) == id) << name << " / " << other;
        }
        EXPECT_EQ(toolbar->button(id)->pressedPicture()->objectName(), QLatin1String(name));
        // Hidden before the next round, where a picture left visible would fail the check on the
        // others.
        toolbar->hidePressedPicture(id);
        EXPECT_FALSE(toolbar->button(id)->pressedPicture()->isVisible()) << name;
    }
}

TEST_F(MainToolbarTest, PicturesShowUpHeldDownAndGreyed) {
    QList<QImage> faces;
    for (const Expected& e : Buttons) {
        ToolbarButton* b = toolbar->button(e.id);
        toolbar->setListView(false);
        const QImage up = picture(b);
        b->setPressed(true);
        const QImage down = picture(b->pressedPicture());
        // Let up before the view changes, so that both grabs show the button in its raised state.
        b->setPressed(false);
        EXPECT_NE(up, down) << e.hotArea;
        toolbar->setListView(true);
        const QImage other = picture(b);
        // Delete works in both views, so its two pictures must be equal; Save works in the record
        // view alone, so its list view picture must differ.
        EXPECT_EQ(up == other, e.record == e.list) << e.hotArea; // greyed in one view only
        EXPECT_FALSE(faces.contains(up)) << e.hotArea;           // every picture its own
        faces << up;
    }
}

} // namespace
} // namespace qb::test
