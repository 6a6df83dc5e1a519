// The menu tree of the main window and the commands its items run.

#include "app/AppState.h"
#include "app/DialogHost.h"
#include "app/Hourglass.h"
#include "data/RecordOperations.h"
#include "data/engine/EngineError.h"
#include "data/engine/Recordset.h"
#include "ui/help/HelpWindow.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MainWindowCard.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace qb {

namespace {

const QString Separator = QStringLiteral("-");

} // namespace

QMenu* MainWindow::addMenuArray(QMenu* menu, const QString& array, int firstIndex,
                                const QStringList& captions, void (MainWindow::*click)(int)) {
    // Items of one menu array, from index firstIndex on: item n is named
    // array + "_" + n; "-" is a separator.
    for (int i = 0; i < captions.size(); ++i) {
        const int index = firstIndex + i;
        QAction* action = nullptr;
        if (captions[i] == Separator) {
            action = menu->addSeparator();
        } else {
            action = menu->addAction(captions[i]);
            connect(action, &QAction::triggered, this,
                    [this, click, index] { (this->*click)(index); });
        }
        action->setObjectName(QStringLiteral("%1_%2").arg(array).arg(index));
    }
    connect(menu, &QMenu::aboutToShow, this, &MainWindow::updateMenuStates);
    return menu;
}

void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));

    // menu(0) "&File", with the submenu "&Preferences" as its item 1.
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("menu_0"));
    QMenu* prefs = file->addMenu(QStringLiteral("&Preferences"));
    prefs->setObjectName(QStringLiteral("fileprefmenu"));
    prefs->menuAction()->setObjectName(QStringLiteral("filemenu_1"));
    addMenuArray(prefs, QStringLiteral("fileprefmenu"), 0,
                 {QStringLiteral("&Quillbox Preferences"), QStringLiteral("&Modify Extra Fields")},
                 &MainWindow::fileprefmenu_Click);
    addMenuArray(file, QStringLiteral("filemenu"), 2,
                 {QStringLiteral("&Import Data"), QStringLiteral("&Export Data"), Separator,
                  QStringLiteral("&Enhance Data"), Separator, QStringLiteral("E&xit")},
                 &MainWindow::filemenu_Click);

    // menu(1) "&Edit".
    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("menu_1"));
    addMenuArray(edit, QStringLiteral("addressmenu"), 0,
                 {QStringLiteral("&Find A Record"), Separator, QStringLiteral("&Add A New Record"),
                  QStringLiteral("&Save Current Record"), QStringLiteral("&Delete Current Record"),
                  QStringLiteral("&Print Current Record"), Separator,
                  QStringLiteral("Move To &First Record"), QStringLiteral("Move To &Last Record"),
                  QStringLiteral("Move To &Next Record"),
                  QStringLiteral("Move To P&revious Record")},
                 &MainWindow::addressmenu_Click);
    const std::array<std::pair<int, QKeySequence>, 4> shortcuts{{
        {7, QKeySequence(Qt::CTRL | Qt::Key_F)},
        {8, QKeySequence(Qt::CTRL | Qt::Key_L)},
        {9, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {10, QKeySequence(Qt::CTRL | Qt::Key_P)},
    }};
    for (const auto& [index, keys] : shortcuts) {
        QAction* a = menuAction(QStringLiteral("addressmenu_%1").arg(index));
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
    }

    // menu(2) "&Special".
    QMenu* special = bar->addMenu(QStringLiteral("&Special"));
    special->setObjectName(QStringLiteral("menu_2"));
    addMenuArray(special, QStringLiteral("Specialmenu"), 0,
                 {QStringLiteral("Create A &Mailmerge File"), QStringLiteral("&Clear Lock(s)"),
                  QStringLiteral("&Report Generator"), Separator,
                  QStringLiteral("&Backup Database"), QStringLiteral("R&estore Database")},
                 &MainWindow::Specialmenu_Click);

    // menu(3) "&Help".
    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("menu_3"));
    addMenuArray(help, QStringLiteral("helpmenu"), 0,
                 {QStringLiteral("&Contents"), QStringLiteral("&Search For Help On..."), Separator,
                  QStringLiteral("&About Quillbox")},
                 &MainWindow::helpmenu_Click);
}

QAction* MainWindow::menuAction(const QString& name) const {
    return findChild<QAction*>(name);
}

void MainWindow::updateMenuStates() {
    auto enable = [this](const char* name, bool on) {
        if (QAction* a = menuAction(QString::fromLatin1(name)))
            a->setEnabled(on);
    };
    const bool record = !listView_;
    enable("filemenu_1", record && !state_.listBuilding);
    enable("fileprefmenu_0", bool(commands.showPreferences));
    enable("fileprefmenu_1", bool(commands.ReserveDatabase));
    enable("filemenu_2", bool(commands.showImport));
    enable("filemenu_3", bool(commands.showExport));
    enable("filemenu_5", bool(commands.EnhanceAllRecords));
    enable("filemenu_7", true);

    enable("addressmenu_0", true);
    enable("addressmenu_2", record);
    enable("addressmenu_3", record);
    enable("addressmenu_4", true);
    enable("addressmenu_5",
           listView_ ? bool(commands.printRecordListing) : bool(commands.PrintCurrentRecord));
    for (const char* move : {"addressmenu_7", "addressmenu_8", "addressmenu_9", "addressmenu_10"})
        enable(move, record);

    enable("Specialmenu_0", bool(commands.showMailMerge));
    enable("Specialmenu_1", bool(commands.showLocksClear));
    enable("Specialmenu_2", bool(commands.showReport));
    enable("Specialmenu_4", record && bool(commands.BackupDatabase));
    enable("Specialmenu_5", record && bool(commands.RestoreDatabase));

    enable("helpmenu_0", true);
    enable("helpmenu_1", true);
    enable("helpmenu_3", bool(onAbout));
}

bool MainWindow::guardRecord(const QString& message) {
    if (card_->Label22().trimmed().toLongLong() != 0)
        return true;
    state_.prompter->notify(message);
    return false;
}

// --- "&File" ------------------------------------------------------------------

void MainWindow::filemenu_Click(int index) {
    switch (index) {
    case 2: // "&Import Data"
        if (!commands.showImport)
            return;
        if (!ops_->SettleCurrentRecord())
            return;
        commands.showImport();
        ops_->MoveToFirstRecord();
        break;
    case 3: // "&Export Data"
        if (!guardRecord(QStringLiteral("There Are No Records To Export")))
            return;
        if (!ops_->SettleCurrentRecord())
            return;
        if (commands.showExport)
            commands.showExport();
        break;
    case 5: // "&Enhance Data"
        if (!ops_->SettleCurrentRecord())
            return;
        if (state_.listBuildState == 2) {
            // The start-up list build runs the enhancement when it stops.
            state_.listBuildState = 99;
            return;
        }
        if (commands.EnhanceAllRecords)
            commands.EnhanceAllRecords();
        break;
    case 7: // "E&xit"
        exiting_ = true;
        if (onExit) {
            onExit();
        } else if (ops_->SettleCurrentRecord() || !ops_->unsavedCardKept()) {
            QCoreApplication::quit();
        }
        if (ops_->unsavedCardKept())
            exiting_ = false; // the typed record could not be saved: the program stays
        return;
    default:
        return;
    }
    refreshHeaderLabels();
}

void MainWindow::fileprefmenu_Click(int index) {
    switch (index) {
    case 0: // "&Quillbox Preferences"
        if (!commands.showPreferences)
            return;
        state_.ReplyFlag = QStringLiteral("0");
        commands.showPreferences();
        break;
    case 1: // "&Modify Extra Fields"
        modifyExtraFieldsCommand();
        break;
    default:
        return;
    }
    refreshHeaderLabels();
}

void MainWindow::modifyExtraFieldsCommand() {
    if (!commands.ReserveDatabase)
        return;
    // The database is closed and reopened below, which refills the card:
    // the shown record is settled first so that typed changes are not lost.
    if (!ops_->SettleCurrentRecord())
        return;
    const QString number = card_->Label22();
    if (commands.ReserveDatabase(QString())) {
        state_.ReplyFlag = QStringLiteral("1");
        dialogs_.showCreateDialog(state_);
        state_.ReplyFlag.clear();
    }
    ops_->ReopenAndFind(number);
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// --- "&Edit" ------------------------------------------------------------------

void MainWindow::addressmenu_Click(int index) {
    switch (index) {
    case 0: // "&Find A Record"
        ops_->FindRecordCommand();
        if (state_.ReplyFlag == QLatin1String("1"))
            ops_->ShowCurrentRecord();
        break;
    case 2: // "&Add A New Record"
        ops_->StartNewRecord();
        focusFirstBox();
        break;
    case 3: // "&Save Current Record"
        ops_->SaveRecord();
        break;
    case 4: // "&Delete Current Record"
        ops_->DeleteRecord();
        break;
    case 5: // "&Print Current Record"
        if (listView_) {
            if (commands.printRecordListing)
                commands.printRecordListing();
        } else if (commands.PrintCurrentRecord) {
            commands.PrintCurrentRecord();
        }
        break;
    case 7: // "Move To &First Record"
        ops_->MoveToFirstRecord();
        break;
    case 8: // "Move To &Last Record"
        ops_->MoveToLastRecord();
        break;
    case 9: // "Move To &Next Record"
        ops_->MoveToNextRecord();
        break;
    case 10: // "Move To P&revious Record"
        ops_->MoveToPreviousRecord();
        break;
    default:
        return;
    }
    refreshHeaderLabels();
}

// --- "&Special" ---------------------------------------------------------------

void MainWindow::Specialmenu_Click(int index) {
    switch (index) {
    case 0: // "Create A &Mailmerge File"
        if (!guardRecord(
                QStringLiteral("There Are No Records With Which To Create A Mailmerge File")))
            return;
        if (commands.showMailMerge)
            commands.showMailMerge();
        break;
    case 1: // "&Clear Lock(s)"
        clearLocksCommand();
        break;
    case 2: // "&Report Generator"
        if (!guardRecord(QStringLiteral("There Are No Records To Report On")))
            return;
        if (commands.showReport)
            commands.showReport();
        break;
    case 4: // "&Backup Database"
        if (commands.BackupDatabase)
            commands.BackupDatabase(card_->Label22());
        break;
    case 5: // "R&estore Database"
        if (commands.RestoreDatabase)
            commands.RestoreDatabase(card_->Label22());
        break;
    default:
        return;
    }
    refreshHeaderLabels();
}

void MainWindow::clearLocksCommand() {
    if (!commands.showLocksClear)
        return;
    if (!ops_->SettleCurrentRecord())
        return;

    // 1. The record to come back to.
    const QString number = card_->Label22();
    Recordset* rs = state_.mainRs.get();

    // 2-3. The first lock. The set is read afresh, so that records other
    // users added since it was last read are searched too.
    bool found = false;
    if (rs) {
        try {
            rs->Requery();
            rs->FindFirst(QStringLiteral(" Locked_Flag <> ''"));
            found = !rs->NoMatch();
        } catch (const EngineError&) {
            found = false;
        }
    }
    if (!found) {
        state_.prompter->notify(QStringLiteral("There Are No Record Locks Set At Present"));
    } else {
        // 4-5. Every lock: the holder, a tab and the record number.
        QStringList lines;
        try {
            while (!rs->NoMatch()) {
                lines << rs->text(QStringLiteral("Locked_Flag")) + QLatin1Char('\t') +
                             rs->text(QStringLiteral("Record_Number"));
                rs->FindNext(QStringLiteral("Locked_Flag <> ''"));
            }
        } catch (const EngineError&) {
            state_.prompter->ask(QStringLiteral("Unable to read lock"), Buttons::Ok, Icon::None);
            try {
                rs->MoveFirst();
            } catch (const EngineError&) {
            }
            refreshHeaderLabels();
            return;
        }
        commands.showLocksClear(lines);
        rs = state_.mainRs.get();
    }

    // 6. Back to the record that was shown, or to a new card.
    const qlonglong n = number.trimmed().toLongLong();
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

void MainWindow::helpmenu_Click(int index) {
    switch (index) {
    case 0: // "&Contents"
        helpWindow()->showContents();
        break;
    case 1: // "&Search For Help On..."
        helpWindow()->showSearch();
        break;
    case 3: // "&About Quillbox"
        if (!onAbout)
            return;
        state_.ReplyFlag = QStringLiteral("1");
        onAbout();
        state_.ReplyFlag.clear();
        break;
    default:
        break;
    }
}

} // namespace qb
