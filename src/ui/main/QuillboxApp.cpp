#include "ui/main/QuillboxApp.h"

#include "app/StartupSettings.h"
#include "app/UserName.h"
#include "app/WindowPlacement.h"
#include "app/widgets/IdentWindow.h"
#include "core/Hourglass.h"
#include "core/Twips.h"
#include "data/OpenAddressDatabase.h"
#include "data/RecordOperations.h"
#include "export/widgets/ExportDialog.h"
#include "import/widgets/ImportDialog.h"
#include "maintenance/BackupDatabase.h"
#include "maintenance/widgets/DuplicatesWindow.h"
#include "maintenance/widgets/TrashWindow.h"
#include "prefs/widgets/PrefDialog.h"
#include "print/RecordPrintout.h"
#include "print/ReportRun.h"
#include "print/widgets/MMergeDialog.h"
#include "print/widgets/QtPrintSurface.h"
#include "print/widgets/ReportDialog.h"
#include "search/widgets/LookupService.h"
#include "sync/widgets/CardDavSettingsDialog.h"
#include "sync/widgets/CardDavSyncCommand.h"
#include "ui/WidgetDialogHost.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MaintenanceCommands.h"
#include "ui/main/MiniWindow.h"
#include "ui/main/RecordListPanes.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLayout>
#include <QListWidget>
#include <QScreen>
#include <QStyle>
#include <QWindow>

namespace qb {

namespace {

// The main window's place in its design, in twips.
constexpr int DesignTopTwips = 1515;
constexpr int DesignLeftTwips = 4440;

// The free areas of the screens, the primary screen first.
QList<QRect> screenAreas() {
    QList<QRect> areas;
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        areas.append(primary->availableGeometry());
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            areas.append(screen->availableGeometry());
    }
    return areas;
}

// Puts the window's frame (title bar and border included, the place that
// storePositions() writes) at `at`. Qt takes a move() before the window
// exists as a frame position; once the window exists but has never been
// shown its frame is not known yet, so the window system is asked to place
// the frame itself.
void moveFrameTo(QWidget& window, const QPoint& at) {
    QWindow* handle = window.windowHandle();
    if (handle && window.testAttribute(Qt::WA_WState_Created) && !window.isVisible())
        handle->setFramePosition(at);
    else
        window.move(at);
}

// The title bar and border the window system adds around `window`: those of
// a window with a title bar it has framed already, or else the style's measures of a title
// bar and a window border.
QMargins expectedFrameMargins(const QWidget& window) {
    if (window.windowFlags() & Qt::FramelessWindowHint)
        return {};
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        const QRect f = w->frameGeometry(), g = w->geometry();
        if (w->isVisible() && !(w->windowFlags() & Qt::FramelessWindowHint) && f != g)
            return {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                    f.bottom() - g.bottom()};
    }
    const QStyle* style = window.style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
    const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    return {border, title + border, border, border};
}

// Moves window to a stored "top,left" position; only values above 0 apply.
// The whole window, title bar included, stays on a screen.
void applyPosition(QWidget& window, const QString& text) {
    QPoint at = window.pos();
    WindowPosition p;
    if (parseWindowPosition(text, &p)) {
        if (p.hasTop())
            at.setY(twipsToPixels(p.top));
        if (p.hasLeft())
            at.setX(twipsToPixels(p.left));
    }
    const QRect frame =
        windowFrame(window.frameGeometry(), window.geometry(), expectedFrameMargins(window));
    moveFrameTo(window, keepOnScreen(QRect(at, frame.size()), screenAreas()));
}

} // namespace

QuillboxApp::QuillboxApp(Prompter* prompter) : state_(prompter ? *prompter : qtPrompter_) {
    QtPrompter::installHourglass();
    state_.endProgram = [this](int code) { endProgram(code); };
}

QuillboxApp::~QuillboxApp() {
    lookup_.reset();
    if (ident_)
        delete ident_.data();
}

void QuillboxApp::endProgram(int code) {
    ended_ = true;
    exitCode_ = code;
    if (main_)
        main_->hide();
    if (mini_)
        mini_->hide();
    QCoreApplication::exit(code);
}

bool QuillboxApp::start() {
    // Identification window, program-wide state.
    state_.ReplyFlag = QStringLiteral("0");
    ident_ = new IdentWindow(state_);
    ident_->show();
    state_.listBuildState = 1;
    state_.FontListReady = false;
    state_.listBuilding = false;
    state_.versionMajor = 1;
    state_.versionMinor = QStringLiteral("4c");

    // One program per user.
    if (!instance_.acquire()) {
        state_.prompter->ask(
            QStringLiteral("Only One Instance Of Quillbox Can\nBe Running At A Time."), Buttons::Ok,
            Icon::Exclamation);
        delete ident_.data();
        ended_ = true;
        return false;
    }

    // The name this user's claims carry.
    state_.UserLockName = lockNameFor(GetNetworkUserName());

    dialogs_ = std::make_unique<WidgetDialogHost>();
    main_ = std::make_unique<MainWindow>(state_, *dialogs_);
    // The Find dialog picks lines of the list view.
    dialogs_->setRecordListView(main_->listPanes());
    qtPrompter_.setParent(main_.get());
    MainWindow* window = main_.get();
    connect(window, &MainWindow::exitRequested, this, [this] { exitCommand(); });
    connect(window, &MainWindow::closeRequested, this, [this] { shutdown(); });
    connect(window, &MainWindow::aboutRequested, this,
            [this] { IdentWindow::showAbout(state_, main_.get()); });
    installMaintenanceCommands(*main_, *dialogs_);
    mini_ = std::make_unique<MiniWindow>(state_);
    connect(mini_.get(), &MiniWindow::restoreRequested, this, [this] {
        main_->show();
        main_->raise();
        main_->activateWindow();
    });
    connect(mini_.get(), &MiniWindow::closeRequested, this, [this] { main_->close(); });
    installCommands();
    connect(window, &MainWindow::minimiseRequested, this, [this] {
        mini_->show();
        main_->hide();
    });

    // Settings, captions, help file, tooltip switch, positions. The
    // main window stands at its design place and has its real size (its
    // layout fixes it) before the positions are worked out.
    main_->move(twipsToPixels(DesignLeftTwips), twipsToPixels(DesignTopTwips));
    main_->ensurePolished();
    if (QLayout* layout = main_->layout())
        layout->activate();
    StartupGeometry g;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        g.screenLeft = pixelsToTwips(free.x());
        g.screenTop = pixelsToTwips(free.y());
        g.screenWidth = pixelsToTwips(free.width());
        g.screenHeight = pixelsToTwips(free.height());
    }
    g.windowWidth = pixelsToTwips(main_->frameGeometry().width());
    g.windowHeight = pixelsToTwips(main_->frameGeometry().height());
    g.windowTop = pixelsToTwips(main_->y());
    g.windowLeft = pixelsToTwips(main_->x());
    // The main window takes the country's captions and the tooltip switch
    // from the store's change.
    readStartupSettings(state_, QDir::currentPath(), g);
    main_->setWindowTitle(QStringLiteral("Quillbox v%1.%2 (32 Bit)")
                              .arg(state_.versionMajor)
                              .arg(state_.versionMinor));
    mini_->applyAlwaysOnTop();

    // Positions.
    applyPositions();

    // The database.
    const bool opened = OpenAddressDatabase(state_, *dialogs_);
    Hourglass::set(false);
    if (!opened) {
        delete ident_.data();
        ended_ = true;
        return false;
    }

    // The first record, and a trial claim that shows at once a lock
    // another user holds on it and proves the file can be written.
    RecordOperations& ops = main_->recordOperations();
    ops.ShowCurrentRecord();
    ops.ClaimRecordLock(1, Contact::column(Contact::Title));
    if (state_.RecordClaimed)
        ops.ReleaseRecordLock();

    // The identification window stays at least until its timer ran.
    while (!state_.SplashDone)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

    // Main window or mini window.
    if (state_.settings.StartMinimized == 1) {
        mini_->show();
        main_->hide();
    } else {
        mini_->hide();
        main_->show();
        main_->repaint();
    }

    // The main window answers lookups from other programs from now on.
    lookup_ = std::make_unique<LookupService>(state_, main_->Text19());
    if (!lookup_->registerOnSessionBus())
        qWarning("Quillbox: no lookup service: %s", qPrintable(lookup_->lastError()));

    // Normal pointer, the first list build one second from now.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    main_->startListBuildTimer();
    delete ident_.data();

    // Fixed-pitch fonts for the report settings.
    buildFixedPitchFontList();
    state_.FontListReady = true;
    return true;
}

void QuillboxApp::installCommands() {
    MainWindow* window = main_.get();
    connect(window, &MainWindow::importRequested, this,
            [this] { ImportDialog::run(main_->recordOperations(), *dialogs_, main_.get()); });
    connect(window, &MainWindow::preferencesRequested, this,
            [this] { PrefDialog::run(state_, *dialogs_, *main_, main_.get()); });
    connect(window, &MainWindow::exportRequested, this,
            [this] { ExportDialog::run(main_->recordOperations(), *dialogs_, main_.get()); });
    connect(window, &MainWindow::mailMergeRequested, this,
            [this] { MMergeDialog::run(main_->recordOperations(), *dialogs_, main_.get()); });
    // Printouts go through the print preview to the default printer, or to a
    // PDF in the documents folder when there is none.
    state_.openPrintSurface = [this](const QString& documentName) -> std::unique_ptr<PrintSurface> {
        return std::make_unique<QtPrintSurface>(documentName, QtPrintSurface::Mode::Preview,
                                                main_.get());
    };
    connect(window, &MainWindow::printRecordRequested, this, [this] {
        std::unique_ptr<PrintSurface> surface = state_.openPrintSurface(QStringLiteral("Record"));
        PrintCurrentRecord(main_->recordOperations(), *surface);
    });
    // The report shows the record again from the file afterwards, so an edit
    // on the card is settled first.
    connect(window, &MainWindow::printListingRequested, this, [this] {
        RecordOperations& ops = main_->recordOperations();
        if (!ops.SettleCurrentRecord())
            return;
        std::unique_ptr<PrintSurface> surface =
            state_.openPrintSurface(QStringLiteral("Record Listing"));
        RunReport(ops, *surface, recordListingRequest(ops));
    });
    connect(window, &MainWindow::trashRequested, this,
            [this](int* restored) { *restored = TrashWindow::run(state_, main_.get()); });
    connect(window, &MainWindow::duplicatesRequested, this,
            [this](const QList<DuplicateGroup>& groups, int* kept) {
                *kept = DuplicatesWindow::run(state_, groups, main_.get());
            });
    connect(window, &MainWindow::cardDavSyncRequested, this, [this](bool byHand, bool* changed) {
        const std::optional<SyncReport> report = CardDavSyncCommand::run(
            state_, main_.get(),
            byHand ? CardDavSyncCommand::Start::ByHand : CardDavSyncCommand::Start::Timed);
        *changed = report && (report->received > 0 || report->deletedHere > 0 ||
                              !report->conflicts.isEmpty());
    });
    connect(window, &MainWindow::cardDavSettingsRequested, this,
            [this] { CardDavSettingsDialog::run(state_, main_.get()); });
    connect(&cardDavTimer_, &QTimer::timeout, window, &MainWindow::timedCardDavSync);
    connect(&state_.settingsStore, &SettingsStore::changed, this, [this](SettingKeys keys) {
        if (keys & (SettingKey::CardDavInterval | SettingKey::CardDavUrl))
            scheduleCardDavSync();
    });
    scheduleCardDavSync();
    connect(window, &MainWindow::reportRequested, this, [this] {
        if (!main_->recordOperations().SettleCurrentRecord())
            return;
        ReportDialog::run(main_->recordOperations(), main_.get());
    });
    main_->updateMenuStates();
}

void QuillboxApp::scheduleCardDavSync() {
    const int minutes = state_.settings.CardDavInterval;
    if (minutes > 0 && !state_.settings.CardDavUrl.isEmpty())
        cardDavTimer_.start(minutes * 60 * 1000);
    else
        cardDavTimer_.stop();
}

void QuillboxApp::applyPositions() {
    applyPosition(*main_, state_.settings.QuillboxPos);
    applyPosition(*mini_, state_.settings.AbookPos);
}

void QuillboxApp::storePositions() {
    state_.settingsStore.write(SettingKey::QuillboxPos | SettingKey::AbookPos, [this](Settings& s) {
        s.QuillboxPos = formatWindowPosition(pixelsToTwips(main_->y()), pixelsToTwips(main_->x()));
        s.AbookPos = formatWindowPosition(mini_->topTwips(), mini_->leftTwips());
    });
}

void QuillboxApp::buildFixedPitchFontList() {
    list3_ = new QListWidget(main_.get());
    list3_->setObjectName(QStringLiteral("List3"));
    list3_->setSortingEnabled(true);
    list3_->hide();
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families) {
        if (QFontDatabase::isFixedPitch(family))
            list3_->addItem(family);
        QCoreApplication::processEvents();
    }
}

void QuillboxApp::shutdown() {
    if (shutdownRun_ || ended_)
        return;
    shutdownRun_ = true;
    // A typed record whose save failed keeps the program open, so the user
    // can save it once the cause is mended (or leave it by answering No).
    RecordOperations& ops = main_->recordOperations();
    if (!ops.SettleCurrentRecord() && ops.unsavedCardKept()) {
        shutdownRun_ = false;
        state_.prompter->notify(NotClosedWhileUnsaved);
        return;
    }
    if (state_.settings.AutoBackup == 1) {
        const Answer a =
            state_.prompter->ask(QStringLiteral("Do you wish to back up the Quillbox database?"),
                                 Buttons::YesNo, Icon::Question);
        if (a == Answer::Yes)
            BackupDatabase(main_->recordOperations(), *dialogs_, QStringLiteral("0"));
    }
    state_.mainRs.reset();
    state_.db.reset();
    storePositions();
    endProgram(0);
}

void QuillboxApp::exitCommand() {
    if (ended_)
        return;
    RecordOperations& ops = main_->recordOperations();
    if (!ops.SettleCurrentRecord() && ops.unsavedCardKept()) {
        // The typed record could not be saved: the program stays.
        state_.prompter->notify(NotClosedWhileUnsaved);
        return;
    }
    storePositions();
    shutdownRun_ = true;
    endProgram(0);
}

} // namespace qb
