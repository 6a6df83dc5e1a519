// Pictures of the main window for looking at its layout by eye. Runs only
// when QUILLBOX_SCREENSHOTS names a folder to write them into.

#include "data/RecordList.h"
#include "help/widgets/HelpWindow.h"
#include "ui/main/MainToolbar.h"
#include "ui/main/MainWindowFixture.h"
#include "ui/main/ToolTipController.h"
#include "ui/main/ToolTipWindow.h"
#include "ui/main/ToolbarButton.h"
#include "widgets/ProgressStrip.h"

#include <QCursor>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>

using namespace qb;
using qb::test::MainWindowTest;

// Fills the card with two sample contacts and then photographs one state of the window after
// another. Each block leaves the window ready for the next one, so their order matters.
TEST_F(MainWindowTest, Screenshots) {
    const QString dir = qEnvironmentVariable("QUILLBOX_SCREENSHOTS");
    if (dir.isEmpty())
        GTEST_SKIP() << "set QUILLBOX_SCREENSHOTS to a folder";
    // Saving a pixmap does not create folders. mkpath makes the missing parents too and accepts a
    // folder that already exists.
    QDir().mkpath(dir);
    state.settingsStore.setInMemory([](Settings& s) {
        s.DisplayField1 = QStringLiteral("Full Name");
        s.DisplayField2 = QStringLiteral("Company Name");
        s.DisplayField3 = QStringLiteral("Telephone");
    });
    // ASSERT_TRUE returns from the lambda only: a picture that cannot be written fails the test,
    // but the remaining pictures are still attempted.
    auto save = [&](const QPixmap& p, const char* name) {
        ASSERT_TRUE(p.save(dir + QLatin1Char('/') + QString::fromLatin1(name)));
    };

    struct Contact {
        const char *title, *first, *surname, *initials, *a1, *a2, *suburb, *state, *postcode,
            *country, *phone, *fax, *mobile, *companyPhone, *company;
    };
    for (const Contact& c :
         {Contact{"Mrs", "Margaret", "Okonkwo-Whitfield", "M.A.", "Flat 4, Harbour View",
                  "12 Wharf Street", "Portsmouth", "Hampshire", "PO1 3AB", "United Kingdom",
                  "023 9283 1144", "023 9283 1145", "07700 900123", "023 9200 0000",
                  "Whitfield Marine Surveyors Ltd"},
          Contact{"Mr", "Tom", "Adams", "T", "1 Main Road", "", "Springfield", "IL", "62701", "USA",
                  "217 555 0100", "", "", "", "Adams Hardware"}}) {
        trigger("addressmenu_2");
        // The position in this array is the index of the card's field, so the order must not
        // change. Index 6 has no member in Contact and stays empty.
        const std::array<const char*, 15> v{
            c.title,   c.first, c.surname, c.initials, c.a1,
            c.a2,      "",      c.suburb,  c.state,    c.postcode,
            c.country, c.phone, c.fax,     c.mobile,   c.companyPhone};
        for (int i = 0; i < 15; ++i)
            window->card().setText(i, QString::fromLatin1(v[i]));
        window->card().setText(15, QString::fromLatin1(c.company));
        window->card().setText(16, QStringLiteral("Met at the boat show.\nPrefers email."));
        window->card().setText(17, QStringLiteral("12/03/1961"));
        window->card().setText(26, QStringLiteral("AC-1042"));
        trigger("addressmenu_3");
    }
    window->setCountryCaptions(QStringLiteral("UK"));
    trigger("addressmenu_8");
    child("Text4")->setFocus();
    // Painted by a direct call to get a strip into the picture, then cleared so that it does not
    // show in the later ones.
    DrawProgressStrip(*child<ProgressStrip>("Picture1"), QStringLiteral("Rebuilding List ("), 2, 5);
    save(window->grab(), "quillbox-card.png");
    child<ProgressStrip>("Picture1")->clear();

    window->setSidePanel(MainWindow::SidePanel::ExtraFields);
    save(window->grab(), "quillbox-extra.png");
    window->setSidePanel(MainWindow::SidePanel::Comments);
    save(window->grab(), "quillbox-comments.png");
    window->setSidePanel(MainWindow::SidePanel::Address);

    // A popup menu is a window of its own and is not part of window->grab(), so each picture is
    // put together from two grabs.
    for (int m = 0; m < 4; ++m) {
        auto* menu = window->findChild<QMenu*>(QStringLiteral("menu_%1").arg(m));
        QAction* title = window->menuBar()->actions()[m];
        // Turns the lower left corner of the title from menu bar into window coordinates. The same
        // point places the real popup and the menu's picture.
        const QPoint at = window->menuBar()->mapTo(
            window.get(), window->menuBar()->actionGeometry(title).bottomLeft());
        menu->popup(window->mapToGlobal(at));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QPixmap canvas = window->grab();
        const QPixmap menuPicture = menu->grab();
        // Grows the picture when the menu reaches below the window: a window 400 high with a 450
        // high menu at y 20 gives a picture 470 high.
        QPixmap all(canvas.width(), std::max(canvas.height(), at.y() + menuPicture.height()));
        // A new pixmap has undefined contents, and the part below the window would otherwise show
        // them.
        all.fill(Qt::white);
        QPainter p(&all);
        p.drawPixmap(0, 0, canvas);
        p.drawPixmap(at, menuPicture);
        // The painter has to let go of the pixmap before it is saved.
        p.end();
        menu->hide();
        save(all, QStringLiteral("quillbox-menu%1.png").arg(m).toLatin1().constData());
    }

    // The list view as the toolbar's list button shows it.
    window->recordList().RebuildList();
    trigger("addressmenu_7");
    QTest::mouseClick(window->toolbar()->button(ToolId::List), Qt::LeftButton);
    save(window->grab(), "quillbox-list.png");
    QTest::mouseClick(window->toolbar()->button(ToolId::Details), Qt::LeftButton);

    // A tooltip over the find button, drawn where it shows on the screen.
    state.settingsStore.setInMemory([](Settings& s) { s.AddressFormat = QStringLiteral("1111"); });
    QWidget* find = window->toolbar()->button(ToolId::Find);
    // Moves the real pointer as well as sending a move event, because QCursor::pos() is read again
    // below to draw the arrow.
    QCursor::setPos(find->mapToGlobal(QPoint(8, 10)));
    QTest::mouseMove(find, QPoint(8, 10));
    ToolTipWindow* tip = child<ToolTipController>("tooltips")->window();
    // The tooltip does not have to appear at once, so up to five seconds are allowed before the
    // test gives up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tip->isVisible(); }, 5000));
    {
        QPixmap canvas = window->grab();
        const QPoint at = window->mapFromGlobal(tip->pos());
        QPainter p(&canvas);
        p.drawPixmap(at, tip->grab());
        // A grab holds no mouse pointer, so an arrow is drawn by hand.
        p.setPen(Qt::black); // the pointer
        const QPoint tipOfArrow = window->mapFromGlobal(QCursor::pos());
        p.setBrush(Qt::white);
        // The first point is the hot spot. With the pointer at (100, 50) the corners are (100,
        // 50), (100, 64), (104, 61) and (110, 60).
        p.drawPolygon(QPolygon({tipOfArrow, tipOfArrow + QPoint(0, 14), tipOfArrow + QPoint(4, 11),
                                tipOfArrow + QPoint(10, 10)}));
        p.end();
        // Keeps only the top of the window, down to 80 pixels below Image100: a bottom edge at 60
        // gives a picture 140 high.
        save(canvas.copy(0, 0, canvas.width(), child("Image100")->geometry().bottom() + 80),
             "quillbox-tooltip.png");
    }
    child<ToolTipController>("tooltips")->hideTooltip();

    menuAction(QStringLiteral("helpmenu_0"))->trigger();
    save(child<HelpWindow>("HelpWindow")->grab(), "quillbox-help.png");
    std::printf("window %dx%d\n", window->width(), window->height());
}
