// The menu tree of the main window and the commands its items run.

#include "core/AppState.h"
#include "core/DialogHost.h"
#include "core/Hourglass.h"
#include "data/RecordOperations.h"
#include "data/duplicates/MergeRecords.h"
#include "engine/EngineError.h"
#include "engine/Recordset.h"
#include "help/widgets/HelpWindow.h"
#include "ui/main/MainToolbar.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MainWindowCard.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace qb {

// Builds the window's menus and runs what their items do. A chosen item triggers its QAction,
// whose slot either calls the record operations directly or emits a signal for a receiver to
// handle. Slots that leave the shown record typically settle it first and give up when that fails,
// then end by refreshing the header labels. Receivers hand results back through pointers to local
// variables, so those signals need direct connections: the slot reads the variable as soon as the
// emit returns. Enabling is worked out separately by object name, so an item's name in the menu
// and in the state update must match.
QAction* MainWindow::addCommand(QMenu* menu, const char* name, const QString& caption,
                                void (MainWindow::*slot)()) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, slot);
    return action;
}

// Menu items are named after their menu array and index ("addressmenu_7");
// separators take their index too, so every item keeps its name.
static void addSeparator(QMenu* menu, const char* name) {
    // QMenu makes the separator an action of its own and returns it, so it can carry a name like a
    // command does.
    menu->addSeparator()->setObjectName(QString::fromLatin1(name));
}

void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("menu_0"));
    QMenu* prefs = file->addMenu(QStringLiteral("&Preferences"));
    prefs->setObjectName(QStringLiteral("fileprefmenu"));
    // A submenu appears in its parent through its menuAction. Naming that action lets
    // updateMenuStates find the Preferences entry and switch the whole submenu off at once.
    prefs->menuAction()->setObjectName(QStringLiteral("filemenu_1"));
    addCommand(prefs, "fileprefmenu_0", QStringLiteral("&Quillbox Preferences"),
               &MainWindow::showPreferencesCommand);
    addCommand(prefs, "fileprefmenu_1", QStringLiteral("&Modify Extra Fields"),
               &MainWindow::modifyExtraFieldsCommand);
    addCommand(file, "filemenu_2", QStringLiteral("&Import Data"), &MainWindow::importCommand);
    addCommand(file, "filemenu_3", QStringLiteral("&Export Data"), &MainWindow::exportCommand);
    addSeparator(file, "filemenu_4");
    addCommand(file, "filemenu_5", QStringLiteral("&Enhance Data"), &MainWindow::enhanceCommand);
    addSeparator(file, "filemenu_6");
    addCommand(file, "filemenu_7", QStringLiteral("E&xit"), &MainWindow::exitCommand);

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("menu_1"));
    // The returned actions are kept where another part of the window needs to trigger them, so
    // that a toolbar button and its menu item run the same slot and share one enabled state.
    actions_.find = addCommand(edit, "addressmenu_0", QStringLiteral("&Find A Record"),
                               &MainWindow::findCommand);
    addSeparator(edit, "addressmenu_1");
    actions_.add = addCommand(edit, "addressmenu_2", QStringLiteral("&Add A New Record"),
                              &MainWindow::addRecordCommand);
    actions_.save = addCommand(edit, "addressmenu_3", QStringLiteral("&Save Current Record"),
                               &MainWindow::saveRecordCommand);
    addCommand(edit, "addressmenu_4", QStringLiteral("&Delete Current Record"),
               &MainWindow::deleteRecordCommand);
    // This item is named by a word instead of an index, so the numbered names after it stay as
    // they are; updateMenuStates looks it up under exactly this name.
    addCommand(edit, "addressmenu_undo", QStringLiteral("&Undo Last Save Or Delete"),
               &MainWindow::undoCommand);
    actions_.print = addCommand(edit, "addressmenu_5", QStringLiteral("&Print Current Record"),
                                &MainWindow::printCommand);
    addSeparator(edit, "addressmenu_6");
    actions_.first = addCommand(edit, "addressmenu_7", QStringLiteral("Move To &First Record"),
                                &MainWindow::moveFirstCommand);
    actions_.last = addCommand(edit, "addressmenu_8", QStringLiteral("Move To &Last Record"),
                               &MainWindow::moveLastCommand);
    actions_.next = addCommand(edit, "addressmenu_9", QStringLiteral("Move To &Next Record"),
                               &MainWindow::moveNextCommand);
    actions_.previous =
        addCommand(edit, "addressmenu_10", QStringLiteral("Move To P&revious Record"),
                   &MainWindow::movePreviousCommand);
    // Ctrl+F moves to the first record and does not open Find, which has no shortcut here. The
    // array copies the action pointers, so it must come after the four move actions have been
    // created.
    const std::array<std::pair<QAction*, QKeySequence>, 4> shortcuts{{
        {actions_.first, QKeySequence(Qt::CTRL | Qt::Key_F)},
        {actions_.last, QKeySequence(Qt::CTRL | Qt::Key_L)},
        {actions_.next, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {actions_.previous, QKeySequence(Qt::CTRL | Qt::Key_P)},
    }};
    for (const auto& [action, keys] : shortcuts) {
        action->setShortcut(keys);
        // The keys work while this window is the active one, wherever the focus is inside it. A
        // disabled action ignores its shortcut, so the list view turns these keys off together
        // with the items.
        action->setShortcutContext(Qt::WindowShortcut);
    }

    QMenu* special = bar->addMenu(QStringLiteral("&Special"));
    special->setObjectName(QStringLiteral("menu_2"));
    addCommand(special, "Specialmenu_0", QStringLiteral("Create A &Mailmerge File"),
               &MainWindow::mailMergeCommand);
    addCommand(special, "Specialmenu_1", QStringLiteral("&Clear Lock(s)"),
               &MainWindow::clearLocksCommand);
    addCommand(special, "Specialmenu_2", QStringLiteral("&Report Generator"),
               &MainWindow::reportCommand);
    addSeparator(special, "Specialmenu_3");
    addCommand(special, "Specialmenu_4", QStringLiteral("&Backup Database"),
               &MainWindow::backupCommand);
    addCommand(special, "Specialmenu_5", QStringLiteral("R&estore Database"),
               &MainWindow::restoreCommand);
    addCommand(special, "Specialmenu_toserver", QStringLiteral("Copy To &Server..."),
               &MainWindow::copyToServerCommand);
    addCommand(special, "Specialmenu_tofile", QStringLiteral("Copy To &File..."),
               &MainWindow::copyToFileCommand);
    addSeparator(special, "Specialmenu_separator");
    addCommand(special, "Specialmenu_trash", QStringLiteral("&Trash"), &MainWindow::trashCommand);
    addCommand(special, "Specialmenu_duplicates", QStringLiteral("Find &Duplicates"),
               &MainWindow::findDuplicatesCommand);
    addSeparator(special, "Specialmenu_carddav_separator");
    addCommand(special, "Specialmenu_carddav", QStringLiteral("CardDAV S&ync"),
               &MainWindow::cardDavSyncCommand);
    addCommand(special, "Specialmenu_carddav_settings", QStringLiteral("CardDAV Sync Setti&ngs..."),
               &MainWindow::cardDavSettingsCommand);

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("menu_3"));
    addCommand(help, "helpmenu_0", QStringLiteral("&Contents"), &MainWindow::helpContentsCommand);
    addCommand(help, "helpmenu_1", QStringLiteral("&Search For Help On..."),
               &MainWindow::helpSearchCommand);
    addSeparator(help, "helpmenu_2");
    addCommand(help, "helpmenu_3", QStringLiteral("&About Quillbox"), &MainWindow::aboutCommand);

    // States are worked out each time one of these menus is about to open, so a change in the
    // view, the undo state or the database shows without a call from whoever made it. Shortcuts
    // open no menu: for them the states of the last update count.
    for (QMenu* menu : {file, prefs, edit, special, help})
        connect(menu, &QMenu::aboutToShow, this, &MainWindow::updateMenuStates);
}

QAction* MainWindow::menuAction(const QString& name) const {
    // The search goes down through all descendants, which is needed because each action belongs to
    // its menu and not directly to the window. A name used twice would make the result ambiguous.
    return findChild<QAction*>(name);
}

// Sets each item from current values and keeps no state of its own, so it can be called at any
// time and any number of times. An item that needs both the record view and a receiver is off as
// soon as either is lacking.
void MainWindow::updateMenuStates() {
    // A name that matches no action is passed over silently, so a misspelt name shows up as an
    // item whose state never changes, not as a crash.
    auto enable = [this](const char* name, bool on) {
        if (QAction* a = menuAction(QString::fromLatin1(name)))
            a->setEnabled(on);
    };
    const bool record = !listView_;
    // Disabling the submenu's entry blocks both preference items in the list view and during a
    // list build, whatever their own states set below.
    enable("filemenu_1", record && !state_.listBuilding);
    enable("fileprefmenu_0", hasReceiver(&MainWindow::preferencesRequested));
    enable("fileprefmenu_1", hasReceiver(&MainWindow::reserveRequested));
    enable("filemenu_2", hasReceiver(&MainWindow::importRequested));
    enable("filemenu_3", hasReceiver(&MainWindow::exportRequested));
    enable("filemenu_5", hasReceiver(&MainWindow::enhanceRequested));
    enable("filemenu_7", true);

    enable("addressmenu_0", true);
    enable("addressmenu_2", record);
    enable("addressmenu_3", record);
    // Delete stays on in both views, unlike add and save beside it, because a record can also be
    // deleted from the list.
    enable("addressmenu_4", true);
    enable("addressmenu_undo", record && ops_->canUndo());
    // The item stands for two commands, so the receiver checked must belong to the view shown.
    // With only the listing connected, it is on in the list view and off in the record view.
    // printCommand chooses by the same flag.
    enable("addressmenu_5", listView_ ? hasReceiver(&MainWindow::printListingRequested)
                                      : hasReceiver(&MainWindow::printRecordRequested));
    // In the list view this also silences the four Ctrl shortcuts, since they belong to these
    // actions.
    for (const char* move : {"addressmenu_7", "addressmenu_8", "addressmenu_9", "addressmenu_10"})
        enable(move, record);

    enable("Specialmenu_0", hasReceiver(&MainWindow::mailMergeRequested));
    enable("Specialmenu_1", hasReceiver(&MainWindow::locksClearRequested));
    enable("Specialmenu_2", hasReceiver(&MainWindow::reportRequested));
    enable("Specialmenu_4", record && hasReceiver(&MainWindow::backupRequested));
    enable("Specialmenu_5", record && hasReceiver(&MainWindow::restoreRequested));
    // Each copy applies to one form of the database: a file goes to a
    // server, a server's database to a file.
    enable("Specialmenu_toserver",
           record && !state_.onServer() && hasReceiver(&MainWindow::copyToServerRequested));
    // The onServer test is the reverse of the one for copying to a server, so at most one of the
    // two copy items is enabled at a time.
    enable("Specialmenu_tofile",
           record && state_.onServer() && hasReceiver(&MainWindow::copyToFileRequested));
    enable("Specialmenu_trash", record && hasReceiver(&MainWindow::trashRequested));
    enable("Specialmenu_duplicates", record && hasReceiver(&MainWindow::duplicatesRequested));
    enable("Specialmenu_carddav", hasReceiver(&MainWindow::cardDavSyncRequested));
    enable("Specialmenu_carddav_settings", hasReceiver(&MainWindow::cardDavSettingsRequested));

    enable("helpmenu_0", true);
    enable("helpmenu_1", true);
    enable("helpmenu_3", hasReceiver(&MainWindow::aboutRequested));
}

bool MainWindow::guardRecord(const QString& message) {
    // Text that is empty or not a number converts to 0 and counts as no record. For example, " 42
    // " is trimmed to 42 and passes, while "" gives 0, shows the message and returns false.
    if (card_->Label22().trimmed().toLongLong() != 0)
        return true;
    state_.prompter->notify(message);
    return false;
}

// --- "&File" ------------------------------------------------------------------

void MainWindow::importCommand() {
    // The receiver is tested first: without one the || ends there and the record is not settled
    // for a command that would do nothing.
    if (!hasReceiver(&MainWindow::importRequested) || !ops_->SettleCurrentRecord())
        return;
    emit importRequested();
    // The import may have added records, so the card moves to the first one before the labels are
    // refreshed from the Header.
    ops_->MoveToFirstRecord();
    refreshHeaderLabels();
}

void MainWindow::exportCommand() {
    // The guard comes before settling, so with no record shown the user gets the message and
    // nothing is saved or asked.
    if (!guardRecord(QStringLiteral("There Are No Records To Export")))
        return;
    if (!ops_->SettleCurrentRecord())
        return;
    emit exportRequested();
    refreshHeaderLabels();
}

void MainWindow::enhanceCommand() {
    // Settling comes before the state test, so a run put off until the list build stops also
    // starts from a settled record.
    if (!ops_->SettleCurrentRecord())
        return;
    if (state_.listBuildState == 2) {
        // The start-up list build runs the enhancement when it stops.
        state_.listBuildState = 99;
        return;
    }
    emit enhanceRequested();
    refreshHeaderLabels();
}

void MainWindow::exitCommand() {
    // Set before anything else, because settling or the receiver may let events through, and code
    // that runs then, such as the duplicate search's callback, reads this flag to know the program
    // is ending.
    exiting_ = true;
    if (hasReceiver(&MainWindow::exitRequested)) {
        emit exitRequested();
    } else if (ops_->SettleCurrentRecord() || !ops_->unsavedCardKept()) {
        // Reached when the record was settled, or when settling failed but left no unsaved card
        // behind. If settling fails and the typed card is kept, quit is not called.
        QCoreApplication::quit();
    }
    // Asked again after both branches, because the receiver's own settling can keep the card too.
    // Left set, the flag would make later code believe the program is still ending: a duplicate
    // search would stop at its first progress step.
    if (ops_->unsavedCardKept())
        exiting_ = false; // the typed record could not be saved: the program stays
}

void MainWindow::showPreferencesCommand() {
    if (!hasReceiver(&MainWindow::preferencesRequested))
        return;
    emit preferencesRequested();
    refreshHeaderLabels();
}

void MainWindow::modifyExtraFieldsCommand() {
    // The work sits in a function of its own so that its early returns still lead to the label
    // refresh below.
    modifyExtraFields();
    refreshHeaderLabels();
}

void MainWindow::modifyExtraFields() {
    if (!hasReceiver(&MainWindow::reserveRequested))
        return;
    // The database is closed and reopened below, which refills the card:
    // the shown record is settled first so that typed changes are not lost.
    if (!ops_->SettleCurrentRecord())
        return;
    // Copied before the database is closed, because reopening refills the card and Label22 may
    // then show another record.
    const QString number = card_->Label22();
    // Starts as false, so a receiver that fails or leaves it alone means no exclusive hold, and
    // the dialog is not opened.
    bool reserved = false;
    emit reserveRequested(QString(), &reserved);
    if (reserved)
        dialogs_.showCreateDialog(state_, ExtraFieldsMode::Modify);
    // Runs whether or not the reservation succeeded, since the attempt itself may have closed the
    // database; the card returns to the number noted above.
    ops_->ReopenAndFind(number);
    // Override cursors form a stack and each restore takes off one. With two set, the loop runs
    // twice and then finds null. It clears pointers set by callers as well, so nothing further out
    // may count on its own still being there.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// --- "&Edit" ------------------------------------------------------------------

void MainWindow::findCommand() {
    // When the search ends without a choice, the card is filled again from the current record;
    // other answers leave the card as FindRecordCommand left it.
    if (ops_->FindRecordCommand() == FindAnswer::NoChoice)
        ops_->ShowCurrentRecord();
    refreshHeaderLabels();
}

void MainWindow::addRecordCommand() {
    ops_->StartNewRecord();
    // Follows StartNewRecord so that the focus lands in the new card, in the first box of
    // whichever side panel is showing.
    focusFirstBox();
    refreshHeaderLabels();
}

void MainWindow::saveRecordCommand() {
    // The operation runs while the argument is evaluated, so its outcome is known before the
    // button's picture is dealt with. Delete and the four moves follow the same pattern.
    letGoUnlessDone(ToolId::Save, ops_->save());
    refreshHeaderLabels();
}

void MainWindow::deleteRecordCommand() {
    letGoUnlessDone(ToolId::Delete, ops_->DeleteRecord());
    refreshHeaderLabels();
}

void MainWindow::undoCommand() {
    ops_->undoLastChange();
    refreshHeaderLabels();
}

void MainWindow::printCommand() {
    // Emitting with no receiver does nothing, so this needs no check of its own; updateMenuStates
    // disables the item by the same view test.
    if (listView_)
        emit printListingRequested();
    else
        emit printRecordRequested();
    refreshHeaderLabels();
}

void MainWindow::moveFirstCommand() {
    letGoUnlessDone(ToolId::First, ops_->MoveToFirstRecord());
    refreshHeaderLabels();
}

void MainWindow::moveLastCommand() {
    letGoUnlessDone(ToolId::Last, ops_->MoveToLastRecord());
    refreshHeaderLabels();
}

void MainWindow::moveNextCommand() {
    letGoUnlessDone(ToolId::Next, ops_->MoveToNextRecord());
    refreshHeaderLabels();
}

void MainWindow::movePreviousCommand() {
    letGoUnlessDone(ToolId::Previous, ops_->MoveToPreviousRecord());
    refreshHeaderLabels();
}

void MainWindow::letGoUnlessDone(ToolId button, RecordOutcome outcome) {
    // A button held down keeps its picture until the mouse lets go, unless
    // its command stopped short: then the picture goes at once.
    if (stoppedShort(outcome))
        toolbar_->hidePressedPicture(button);
}

// --- "&Special" ---------------------------------------------------------------

void MainWindow::mailMergeCommand() {
    if (!guardRecord(QStringLiteral("There Are No Records With Which To Create A Mailmerge File")))
        return;
    emit mailMergeRequested();
    refreshHeaderLabels();
}

void MainWindow::reportCommand() {
    if (!guardRecord(QStringLiteral("There Are No Records To Report On")))
        return;
    emit reportRequested();
    refreshHeaderLabels();
}

void MainWindow::backupCommand() {
    // The number is passed as the label's text, without the zero test of guardRecord, so a
    // receiver can be given an empty text or "0". Restore and the two copy commands do the same.
    emit backupRequested(card_->Label22());
    refreshHeaderLabels();
}

void MainWindow::restoreCommand() {
    emit restoreRequested(card_->Label22());
    refreshHeaderLabels();
}

void MainWindow::copyToServerCommand() {
    emit copyToServerRequested(card_->Label22());
    refreshHeaderLabels();
}

void MainWindow::copyToFileCommand() {
    emit copyToFileRequested(card_->Label22());
    refreshHeaderLabels();
}

void MainWindow::trashCommand() {
    if (!hasReceiver(&MainWindow::trashRequested) || !ops_->SettleCurrentRecord())
        return;
    // Zero stands for no restored record. showAfterChange is called even then, because the Trash
    // window may have changed the set without restoring anything.
    int restored = 0;
    emit trashRequested(&restored);
    ops_->showAfterChange(restored);
    refreshHeaderLabels();
}

void MainWindow::findDuplicatesCommand() {
    // The database is tested before the record is settled and before it is dereferenced below; the
    // order of the || operands matters.
    if (!hasReceiver(&MainWindow::duplicatesRequested) || !state_.db ||
        !ops_->SettleCurrentRecord())
        return;
    // The search reads every record; the window keeps answering meanwhile
    // (disabled, as in other long runs) and closing it stops the search.
    std::optional<QList<DuplicateGroup>> groups;
    {
        // The inner block ends the pacing and the wait pointer before any result is shown.
        EventPacer events;
        setEnabled(false);
        Hourglass hourglass;
        try {
            groups = findDuplicates(*state_.db, state_.header, [&](qint64 done, qint64 total) {
                // The progress is drawn before events are offered, so that the repaint can happen
                // in the same step.
                drawProgress(QStringLiteral("Finding Duplicates ("), done, total);
                events.offer();
                // True goes on and false stops the search. The flag is read after the offer, so an
                // exit handled by those events takes effect at this step and not one later.
                return !exiting_;
            });
        } catch (const EngineError& e) {
            state_.prompter->ask(QStringLiteral("The duplicates could not be searched for:\n") +
                                     e.description(),
                                 Buttons::Ok, Icon::Exclamation);
        }
        clearProgress();
        // The catch above brings an engine error here too, so the window is enabled again after a
        // failed search as after a finished one, and before the Duplicates window opens.
        setEnabled(true);
    }
    // No value and an empty list mean different things. After an engine error there is no value
    // and the user has already been told; an empty list is a finished search that found nothing
    // and gets its own message.
    if (!groups)
        return;
    if (groups->isEmpty()) {
        state_.prompter->ask(NoDuplicateRecords, Buttons::Ok, Icon::Information);
        return;
    }
    // Zero means no merge was made; otherwise it becomes the number of the record kept, which is
    // the one shown next.
    int kept = 0;
    emit duplicatesRequested(*groups, &kept);
    ops_->showAfterChange(kept);
    refreshHeaderLabels();
}

void MainWindow::cardDavSyncCommand() {
    if (!hasReceiver(&MainWindow::cardDavSyncRequested) || !ops_->SettleCurrentRecord())
        return;
    // The set is read again only when the receiver reports written records. Settling beforehand
    // matters because that reading refills the card; the 0 passed on names no particular record.
    bool changed = false;
    emit cardDavSyncRequested(true, &changed);
    if (changed)
        ops_->showAfterChange(0);
    refreshHeaderLabels();
}

void MainWindow::timedCardDavSync() {
    // Not under a dialog either: what it shows may be the records'.
    if (!hasReceiver(&MainWindow::cardDavSyncRequested) || state_.RecordClaimed ||
        QApplication::activeModalWidget())
        return;
    // Nothing is settled on this path: the tests above give up while a record is claimed, so the
    // timer never saves or questions what the user is typing. The next run simply tries again.
    bool changed = false;
    emit cardDavSyncRequested(false, &changed);
    // A record typed into meanwhile stays as it is on the card.
    if (changed && !state_.RecordClaimed)
        ops_->showAfterChange(0);
    refreshHeaderLabels();
}

void MainWindow::cardDavSettingsCommand() {
    if (hasReceiver(&MainWindow::cardDavSettingsRequested))
        emit cardDavSettingsRequested();
}

void MainWindow::clearLocksCommand() {
    clearLocks();
    refreshHeaderLabels();
}

void MainWindow::clearLocks() {
    if (!hasReceiver(&MainWindow::locksClearRequested))
        return;
    if (!ops_->SettleCurrentRecord())
        return;

    // The record to come back to.
    const QString number = card_->Label22();
    // May be null when no set is open; found then stays false and the later code treats it as no
    // locks.
    Recordset* rs = state_.mainRs.get();

    // The first lock. The set is read afresh, so that records other
    // users added since it was last read are searched too.
    bool found = false;
    if (rs) {
        try {
            rs->Requery();
            // FindFirst moves the set's position and NoMatch tells whether it hit. The position is
            // therefore no longer the shown record, even when no lock is found, which is why the
            // end of the function goes back to it.
            rs->FindFirst(QStringLiteral(" Locked_Flag <> ''"));
            found = !rs->NoMatch();
        } catch (const EngineError&) {
            found = false;
        }
    }
    if (!found) {
        state_.prompter->notify(QStringLiteral("There Are No Record Locks Set At Present"));
    } else {
        // Every lock: the holder, a tab and the record number.
        QStringList lines;
        try {
            // rs cannot be null here, since found is set only inside the test for it. The set
            // already stands on the first lock, so the line is read before moving on: locks on
            // records 12 and 40 give two lines, ending in a tab and 12, and a tab and 40.
            while (!rs->NoMatch()) {
                lines << rs->text(QStringLiteral("Locked_Flag")) + QLatin1Char('\t') +
                             rs->text(QStringLiteral("Record_Number"));
                rs->FindNext(QStringLiteral("Locked_Flag <> ''"));
            }
        } catch (const EngineError&) {
            // A failure part way drops the lines gathered so far, so the dialog is never offered
            // an incomplete list of locks.
            state_.prompter->ask(QStringLiteral("Unable to read lock"), Buttons::Ok, Icon::None);
            try {
                rs->MoveFirst();
            } catch (const EngineError&) {
            }
            refreshHeaderLabels();
            return;
        }
        emit locksClearRequested(lines);
        // Fetched again because the receiver may have replaced the set, which would leave the old
        // plain pointer dangling. It may also be null now, so it is tested again below.
        rs = state_.mainRs.get();
    }

    // Back to the record that was shown, or to a new card.
    const qlonglong n = number.trimmed().toLongLong();
    // For example, "42" looks for record 42 and shows it, while an empty label gives 0 and starts
    // a new card, as does a set that is gone.
    if (n > 0 && rs) {
        try {
            rs->FindFirst(QStringLiteral("Record_Number = ?"), {n});
        } catch (const EngineError&) {
        }
        ops_->ShowCurrentRecord();
    } else {
        ops_->StartNewRecord();
    }
}

// --- "&Help" ------------------------------------------------------------------

void MainWindow::helpContentsCommand() {
    // The help commands touch neither the record nor the Header, so they settle nothing and
    // refresh no labels.
    helpWindow()->showContents();
}

void MainWindow::helpSearchCommand() {
    helpWindow()->showSearch();
}

void MainWindow::aboutCommand() {
    // The flag has to be set before the emit, since the receiver reads it while it runs, and is
    // cleared once the emit returns so that later users of ReplyFlag do not find the "1".
    state_.ReplyFlag = QStringLiteral("1");
    emit aboutRequested();
    state_.ReplyFlag.clear();
}

} // namespace qb
