// The list panes with the record list logic and the toolbar in a small
// window of their own, over a real database: building with the real font
// measuring, the list and record-details buttons, double clicks, the focus
// kept by List1, the refresh and delete buttons, and what the Find dialog
// uses.
#include "data/RecordList.h"
#include "data/RecordListWindow.h"
#include "data/RecordTestFixture.h"
#include "ui/main/MainToolbar.h"
#include "ui/main/RecordListPanes.h"
#include "ui/main/ToolbarButton.h"
#include "widgets/ProgressStrip.h"

#include <QAction>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

namespace qb::test {
namespace {

// The parts of a main window the list view needs, wired as the main window
// wires them.
class ListViewWindow : public RecordListWindow {
public:
    // The widget owns the whole tree through Qt parents, so the raw pointers below stay valid
    // exactly as long as it does. `card` and `panes` are made without a parent and get one from
    // `views->addWidget`. The order of those two calls matters: the card becomes page 0 and the
    // panes page 1, the indexes `showListView` switches between.
    explicit ListViewWindow(AppState& state) : state_(state) {
        widget = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(widget.get());
        toolbar = new MainToolbar(state, widget.get());
        views = new QStackedWidget(widget.get());
        auto* card = new QWidget;
        text2 = new QLineEdit(card);
        text2->setObjectName(QStringLiteral("Text2"));
        other = new QLineEdit(widget.get());
        other->setObjectName(QStringLiteral("other"));
        panes = new RecordListPanes;
        views->addWidget(card);
        views->addWidget(panes);
        strip = new ProgressStrip(widget.get());
        column->addWidget(toolbar);
        column->addWidget(views);
        column->addWidget(other);
        column->addWidget(strip);
        preferences = new QAction(QStringLiteral("&Preferences"), widget.get());
        for (const char* item :
             {"&Add A New Record", "&Save Current Record", "Move To &First Record",
              "Move To &Last Record", "Move To &Next Record", "Move To P&revious Record",
              "&Backup Database", "R&estore Database"})
            recordViewItems << new QAction(QString::fromLatin1(item), widget.get());
        widget->resize(700, 400);
    }

    // The hook runs before the waiting events are handled, so a test sees the window just as the
    // list code left it in the middle of its work. An empty `std::function` throws when called,
    // hence the check.
    void processEvents() override {
        if (onEvents)
            onEvents();
        QCoreApplication::processEvents();
    }
    void drawProgress(const QString& caption, qint64 done, qint64 total) override {
        DrawProgressStrip(*strip, caption, done, total);
        stripTexts << strip->text();
    }
    void clearProgress() override { strip->clear(); }
    bool isListView() const override { return listView; }
    // The page is switched before the focus moves, because a widget on a hidden page cannot take
    // the focus at once. List1 is looked up by its object name and used unchecked, so the panes
    // must contain a list view of that name.
    void showListView(bool on) override {
        listView = on;
        toolbar->setListView(on);
        views->setCurrentIndex(on ? 1 : 0);
        // Two conditions must hold: the record view is showing and no build is running.
        // `listBuildChanged` applies the same pair, so leaving the list in mid-build keeps the
        // action disabled until the build reports its end.
        preferences->setEnabled(!on && !state_.listBuilding);
        for (QAction* a : recordViewItems)
            a->setEnabled(!on);
        if (on)
            panes->findChild<QListView*>(QStringLiteral("List1"))->setFocus();
        else
            text2->setFocus();
    }
    void listBuildChanged(bool running) override {
        // The button is pressed only for a build reported while the list is showing, but it is
        // released in either view. Otherwise a build begun in the list view and finished in the
        // record view would leave the picture down.
        if (!running || listView)
            toolbar->setPressedPicture(ToolId::Refresh, running);
        preferences->setEnabled(!running && !listView);
    }

    std::unique_ptr<QWidget> widget;
    MainToolbar* toolbar;
    QStackedWidget* views;
    QLineEdit* text2;
    QLineEdit* other;
    RecordListPanes* panes;
    ProgressStrip* strip;
    QAction* preferences;
    QList<QAction*> recordViewItems;
    std::function<void()> onEvents;
    QStringList stripTexts;
    // Starts false to agree with the stack, which makes its first added page, the card, the
    // current one.
    bool listView = false;

private:
    AppState& state_;
};

class RecordListPanesTest : public RecordTest {
protected:
    // Adams, Baker and Clark are expected as rows 0, 1 and 2 of the list, and the tests pick lines
    // by those numbers. A failed assertion here keeps the test body from running, but `TearDown`
    // still runs.
    void SetUp() override {
        RecordTest::SetUp();
        // A skip in the base class only returns from the base `SetUp`, so it has to be noticed
        // here as well. `window` and `list` then stay null, which the resets in `TearDown` accept.
        if (IsSkipped())
            return;
        state.settingsStore.setInMemory([](Settings& s) {
            s.DisplayField1 = QStringLiteral("Full Name");
            s.DisplayField2 = QStringLiteral("Company Name");
            s.DisplayField3 = QStringLiteral("Telephone");
        });
        state.listBuildState = 0;
        window = std::make_unique<ListViewWindow>(state);
        // The list fits its cells with this function, and the tests measure with the same one, so
        // expected and actual widths cannot differ through the choice of font.
        width = RecordListPanes::textWidthInTwips(RecordListPanes::measuringFont());
        list = std::make_unique<RecordList>(*ops, *window->panes, *window, width);
        window->panes->setRecordList(list.get(), window.get());
        MainToolbar& t = *window->toolbar;
        t.setCommand(ToolId::List, [this] { list->EnterListView(); });
        t.setCommand(ToolId::Details, [this] {
            const int row = window->panes->selectedRow();
            // A negative row means nothing is selected and is passed on as no value. Row 0 is a
            // real line, so the test has to be `>= 0`.
            list->LeaveListView(row >= 0 ? std::optional<int>(row) : std::nullopt);
        });
        t.setCommand(ToolId::Refresh, [this] { list->refreshButton(); });
        // One button serves both views, so the view is asked for at each click and not when the
        // command is set.
        t.setCommand(ToolId::Delete, [this] {
            if (window->isListView())
                list->deleteSelectedLine();
            else
                ops->DeleteRecord();
        });
        t.setCommand(ToolId::Save, [this] { ops->SaveRecord(); });

        adams = addRecord(QStringLiteral("Adams"), QStringLiteral("Ann"));
        baker = addRecord(QStringLiteral("Baker"), QStringLiteral("Bob"));
        // Clark is entered through the card because this record also needs a telephone number and
        // a company name too wide for its column. Its number is read from the card after saving.
        ops->StartNewRecord();
        type(QStringLiteral("Surname"), QStringLiteral("Clark"));
        type(QStringLiteral("Company_Name"), QString(50, QLatin1Char('W')));
        type(QStringLiteral("Telephone"), QStringLiteral("555 0100"));
        ops->SaveRecord();
        clark = card.Label22().toInt();
        // Moves the card off Clark, so a test that later finds Clark's number there knows that the
        // list put it there.
        show(adams);

        window->widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->widget.get()));
        window->widget->activateWindow();
        // `hasFocus()` is true only inside the active window, so without this wait the focus
        // checks could fail for no fault of the list.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window->widget.get()));
        // Drops whatever the setup itself caused, so a test that expects no messages counts only
        // its own.
        prompter.messages.clear();
    }
    // The list works on the window's panes and the window refers to the fixture's state, so they
    // are taken down in the reverse order of their making.
    void TearDown() override {
        list.reset();
        window.reset();
        RecordTest::TearDown();
    }

    QListView* List1() { return window->panes->findChild<QListView*>(QStringLiteral("List1")); }
    QListWidget* List2() { return window->panes->findChild<QListWidget*>(QStringLiteral("List2")); }
    void click(ToolId id) { QTest::mouseClick(window->toolbar->button(id), Qt::LeftButton); }
    // Reads the model and not the painted view, so lines scrolled out of sight are included and
    // the cells keep their tabs.
    QStringList lineTexts() {
        QStringList out;
        for (int i = 0; i < List1()->model()->rowCount(); ++i)
            out << List1()->model()->index(i, 0).data().toString();
        return out;
    }

    std::unique_ptr<ListViewWindow> window;
    std::unique_ptr<RecordList> list;
    ListTextWidth width;
    int adams = 0, baker = 0, clark = 0;
};

TEST_F(RecordListPanesTest, BuildFillsBothPanesWithCellsFittedInTheWindowFont) {
    QStringList stripDuring;
    window->onEvents = [&] {
        // Samples the strip only while List1 has its updates switched off, which ties the progress
        // text found below to the frozen stretch of the build.
        if (!List1()->updatesEnabled())
            stripDuring << window->strip->text();
    };
    list->RebuildList();

    ASSERT_EQ(List2()->count(), 1);
    EXPECT_EQ(window->panes->headerLine(),
              ListHeaderLine({QStringLiteral("Full Name"), QStringLiteral("Company Name"),
                              QStringLiteral("Telephone")},
                             state.header, width));
    const QStringList lines = lineTexts();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Adams,  Ann")));
    // The record number closes the line after two tabs. The loop below therefore measures only the
    // first three pieces of each split line, which are the display fields.
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("\t\t") + QString::number(clark)));

    const QFontMetricsF listFont(List1()->font());
    for (const QString& line : lines + QStringList{window->panes->headerLine()}) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        for (int i = 0; i < 3; ++i) {
            const QString& cell = cells[i];
            const int w = width(cell);
            // A cell may run past 2100 twips but not past 2450. A narrower one must come within
            // one space of 2100: if a space measured 50, a cell of 2060 would pass (2110) and one
            // of 2040 would fail (2090).
            if (w > 2100)
                EXPECT_LE(w, 2450) << cell.toStdString();
            else
                EXPECT_GE(width(cell + QLatin1Char(' ')), 2100) << cell.toStdString();
            // Drawn in the list's smaller font, every cell ends before the
            // next tab stop, so the columns line up.
            EXPECT_LT(listFont.horizontalAdvance(cell), window->panes->tabStop());
        }
    }
    // The 50-character company name was cut; the strip showed the progress
    // while List1 was frozen, and is empty again.
    EXPECT_LT(lines[2].section(QLatin1Char('\t'), 1, 1).size(), 50);
    // Two of the three records done is 66.7 percent, shown rounded as 67.
    EXPECT_TRUE(stripDuring.contains(QStringLiteral("Rebuilding List (67%)")));
    EXPECT_EQ(window->strip->text(), QString());
    EXPECT_TRUE(List1()->updatesEnabled());
}

TEST_F(RecordListPanesTest, ListAndDetailsButtonsSwitchTheView) {
    list->RebuildList();
    // Puts the card on Baker first, so that finding row 1 selected shows that entering the list
    // picks the line of the card's record.
    show(baker);
    click(ToolId::List);
    EXPECT_TRUE(window->listView);
    EXPECT_EQ(window->views->currentWidget(), window->panes);
    EXPECT_EQ(window->panes->selectedRow(), 1);
    EXPECT_TRUE(List1()->hasFocus());
    EXPECT_FALSE(window->preferences->isEnabled());
    for (QAction* a : window->recordViewItems)
        EXPECT_FALSE(a->isEnabled());
    EXPECT_FALSE(window->toolbar->button(ToolId::List)->pressedPicture()->isVisible());

    // Record-view buttons do nothing in the list view.
    click(ToolId::Save);
    click(ToolId::List);
    EXPECT_TRUE(window->listView);

    // Row 2 is Clark while the card still shows Baker, so the number checked below can only come
    // from the selected line.
    List1()->setCurrentIndex(List1()->model()->index(2, 0));
    click(ToolId::Details);
    EXPECT_FALSE(window->listView);
    EXPECT_EQ(card.Label22(), QString::number(clark));
    EXPECT_TRUE(window->text2->hasFocus());
    EXPECT_TRUE(window->preferences->isEnabled());
    EXPECT_FALSE(window->toolbar->button(ToolId::Details)->pressedPicture()->isVisible());
    EXPECT_TRUE(prompter.messages.isEmpty());

    // While a build runs the list button only beeps.
    state.listBuilding = true;
    // Only the flag is set and no build really runs. The beep count is not cleared in `SetUp`, so
    // a total of 1 also shows that nothing earlier in the test beeped.
    click(ToolId::List);
    EXPECT_FALSE(window->listView);
    EXPECT_EQ(prompter.beeps, 1);
    state.listBuilding = false;
}

TEST_F(RecordListPanesTest, DoubleClickOnALineShowsItsRecord) {
    list->RebuildList();
    click(ToolId::List);
    // Lets the newly shown page finish its layout, since the line's rectangle is read next. That
    // rectangle is in viewport coordinates, so the clicks are sent to the viewport and not to
    // List1.
    QCoreApplication::processEvents();
    const QRect rect = List1()->visualRect(List1()->model()->index(1, 0));
    ASSERT_TRUE(List1()->viewport()->rect().contains(rect.center()));
    // A double click: the first click, then the second that makes it double.
    QTest::mouseClick(List1()->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(List1()->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_FALSE(window->listView);
    EXPECT_EQ(card.Label22(), QString::number(baker));
}

TEST_F(RecordListPanesTest, List1KeepsTheFocusWhileShown) {
    list->RebuildList();
    click(ToolId::List);
    ASSERT_TRUE(List1()->hasFocus());
    window->other->setFocus(Qt::MouseFocusReason);
    // The focus need not come back at once, so this handles events until it does, for up to five
    // seconds. After the details button has left the list, the other field must be able to keep
    // it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return List1()->hasFocus(); }, 5000));

    click(ToolId::Details);
    window->other->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->other->hasFocus());
}

TEST_F(RecordListPanesTest, RefreshAndDeleteButtonsInTheListView) {
    list->RebuildList();
    click(ToolId::List);
    // The row is added over another connection, without the list being told, so it is the refresh
    // that has to bring it in. Dunn sorts after Clark and is therefore expected last.
    otherConnection()->Execute(
        QStringLiteral("INSERT INTO Records (Record_Number, Surname) VALUES (99, 'Dunn')"));

    bool image18During = false;
    window->onEvents = [&] {
        // The hook runs many times and the picture is up again by the end, so one sighting has to
        // be remembered across the calls.
        image18During = image18During ||
                        window->toolbar->button(ToolId::Refresh)->pressedPicture()->isVisible();
    };
    click(ToolId::Refresh);
    EXPECT_TRUE(image18During);
    EXPECT_FALSE(window->toolbar->button(ToolId::Refresh)->pressedPicture()->isVisible());
    ASSERT_EQ(List1()->model()->rowCount(), 4);
    EXPECT_TRUE(lineTexts().last().endsWith(QStringLiteral("\t\t99")));

    // No line selected: nothing; a selected line goes with its record.
    List1()->clearSelection();
    // `clearSelection` leaves the view's current index where it was. Delete must therefore go by
    // the selection, or this click would remove a record.
    click(ToolId::Delete);
    EXPECT_EQ(rowCount(), 4);
    List1()->setCurrentIndex(List1()->model()->index(1, 0));
    click(ToolId::Delete);
    EXPECT_EQ(rowCount(), 3);
    // An invalid value means that Baker's record is gone from the database. The two counts around
    // it check that the table and the list both dropped from 4 to 3.
    EXPECT_FALSE(stored(baker, QStringLiteral("Surname")).isValid());
    EXPECT_EQ(List1()->model()->rowCount(), 3);
    EXPECT_FALSE(window->toolbar->button(ToolId::Delete)->pressedPicture()->isVisible());
}

TEST_F(RecordListPanesTest, WhatTheFindDialogUses) {
    // The calls go through the `RecordListView` interface and not the concrete panes. The searches
    // use "ba" for Baker and "CLARK" for Clark, so matching must ignore case.
    RecordListView& view = *window->panes;
    list->RebuildList();
    EXPECT_FALSE(view.isListViewShown());
    click(ToolId::List);
    EXPECT_TRUE(view.isListViewShown());

    view.selectFirstStartingWith(QStringLiteral("ba"));
    ASSERT_TRUE(view.selectedLine().has_value());
    EXPECT_TRUE(view.selectedLine()->startsWith(QStringLiteral("Baker")));
    view.selectFirstStartingWith(QStringLiteral("zz")); // no line: stays
    EXPECT_TRUE(view.selectedLine()->startsWith(QStringLiteral("Baker")));
    view.clearSelection();
    EXPECT_FALSE(view.selectedLine().has_value());

    view.selectFirstStartingWith(QStringLiteral("CLARK"));
    // No row is passed here, unlike the details button's command, so the view itself has to hand
    // over the selected line.
    view.LeaveListView();
    EXPECT_FALSE(window->listView);
    EXPECT_EQ(card.Label22(), QString::number(clark));
}

} // namespace
} // namespace qb::test

namespace qb {
namespace {

// Text widths and twips use the same dots per inch: a header that fits on a
// 96-dpi screen fits on any other, and measures the same in twips.
TEST(RecordListHeaderAtScreenDpiTest, HeadersAreWholeAtEveryDpi) {
    const HeaderRow header;
    const std::array<QString, 3> fields = {QStringLiteral("Full Name"),
                                           QStringLiteral("Company Telephone"),
                                           QStringLiteral("Company Name")};
    const auto at96 = RecordListPanes::textWidthInTwips(RecordListPanes::measuringFont(), 96);
    for (const int dpi : {96, 100, 120, 144}) {
        SCOPED_TRACE(dpi);
        const auto width = RecordListPanes::textWidthInTwips(RecordListPanes::measuringFont(), dpi);
        const QStringList cells = ListHeaderLine(fields, header, width).split(QLatin1Char('\t'));
        ASSERT_GE(cells.size(), 3);
        // Trimming removes the padding that brings a short cell up to its column, so the
        // comparison fails only if letters were cut off.
        EXPECT_EQ(cells[0].trimmed(), "Full Name");
        EXPECT_EQ(cells[1].trimmed(), "Company Telephone");
        EXPECT_EQ(cells[2].trimmed(), "Company Name");
        const int twips = width(QStringLiteral("Company Telephone"));
        const int twips96 = at96(QStringLiteral("Company Telephone"));
        // Glyph widths are fitted to pixels, and a pixel is 15 twips at 96 dpi but 10 at 144, so
        // exact equality cannot be asked for. A text of 2000 twips may differ by up to 120.
        EXPECT_NEAR(twips, twips96, twips96 * 0.06);
    }
}

} // namespace
} // namespace qb
