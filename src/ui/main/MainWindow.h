#pragma once

#include "core/EventPacer.h"
#include "core/Settings.h"
#include "data/Card.h"
#include "data/FieldCaptions.h"
#include "data/RecordListWindow.h"
#include "data/RecordOutcome.h"
#include "data/duplicates/FindDuplicates.h"
#include "prefs/PreferencesWindow.h"
#include "ui/main/CardKeys.h"
#include "ui/main/ToolId.h"

#include <QMainWindow>
#include <QMetaMethod>
#include <array>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QMenu;
class QStackedWidget;
class QTimer;

namespace qb {

class AlphabetTabController;
class AlphabetTabStrip;
class AppState;
class CardBox;
class CommentsBox;
class DialogHost;
class HelpWindow;
class ListSearchBox;
class MainToolbar;
class MainWindowCard;
class ProgressStrip;
class RecordList;
class RecordListPanes;
class RecordOperations;
class SideTab;
class ToolTipController;

// The main window (form `Quillbox`): the record card with its 27 boxes, the
// side tabs and their panels, the alphabet tab row, the toolbar area, the
// record list area, the status strip, and the menu tree with its commands.
//
// Widgets carry their names as objectName: the boxes `Text2` ... `Text18`,
// `Text23` ... `Text32`; captions `Label5_0` ... `Label5_15` (element n of the
// caption array), `Label6`, `Label21` (record count), `Label20` (next record
// number, hidden), `Label22` (shown record number, hidden), `Label23` ...
// `Label32` (extra-field captions); side tabs `Label2`, `Label3`, `Label4`;
// panels `Frame1` (extra fields) and `Frame2` (comments); `List1`, `List2`;
// `Text19`; `Picture1` (status strip); `Image100` (toolbar area, holding the
// MainToolbar `toolbar`); `Image1` (the card); `listPanes` (the RecordListPanes
// holding `List2` and `List1`); `alphabetTabs`; `tooltips` (the
// ToolTipController); timer `Timer2`; `HelpWindow` once it is opened. Menu
// items are QActions named after their menu array and index: `filemenu_2`,
// `fileprefmenu_0`, `addressmenu_7`, `Specialmenu_1`, `helpmenu_3` ...; the
// top-level menus are `menu_0` ... `menu_3`.
//
// It is the record list's window (RecordListWindow): the list build draws on
// the status strip, switches the views and hands "&Enhance Data" back to it.
class MainWindow : public QMainWindow,
                   public PreferencesWindow,
                   private CardKeyGate,
                   private RecordListWindow {
    Q_OBJECT
public:
    MainWindow(AppState& state, DialogHost& dialogs, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The record operations over this window's card.
    RecordOperations& recordOperations() override { return *ops_; }
    Card& card();

    // --- Commands that other windows provide ----------------------------
    // Each is a signal of this window (see "Commands" under signals): its
    // menu item stays disabled while nothing is connected to it. The menu
    // command applies its guards and settling before emitting it.
    //
    // Enables each menu item by its view and whether its command has a
    // receiver; call it after connecting commands.
    void updateMenuStates();

    // --- Captions ---------------------------------------------------------
    // Sets Label5 elements 7, 8 and 9 (suburb, state, postcode).
    void setCountryCaptions(const CountryCaptions& captions);
    void setCountryCaptions(const QString& country);
    // Shows the Header working copy: Label21 (record count), Label20 (next
    // number), Label23 ... Label32 and the extra boxes Text23 ... Text32
    // (shown only where the caption is not "#NOT USED#", with the field's
    // length as their limit). Installed as state.headerChanged, and run
    // after every menu command.
    void refreshHeaderLabels();
    // The sync every few minutes (cardDavSyncRequested): left for the next
    // time while this user edits a record or a dialog is open.
    void timedCardDavSync();

    // --- Card -------------------------------------------------------------
    // Focuses the first box of the visible panel: Text18 on the comments
    // panel, the first shown extra box on the extra-field panel (Text2 when
    // none is shown), otherwise Text2.
    void focusFirstBox();

    // --- Side tabs and panels --------------------------------------------
    enum class SidePanel { Address, ExtraFields, Comments };
    // The side tab click: Label2 Address, Label3 ExtraFields (Frame1),
    // Label4 Comments (Frame2).
    void setSidePanel(SidePanel panel);
    SidePanel sidePanel() const { return sidePanel_; }

    // --- Alphabet tabs ----------------------------------------------------
    void HighlightAlphabetTab(int tab);

    // --- Views and the list area -----------------------------------------
    // The list view shows List2 and List1 over the card and disables the
    // menu items that need the record view; the record view shows the card.
    // The side panel choice survives a change of view.
    void setListView(bool listView);
    bool isListView() const override { return listView_; }
    // After a delete: in the list view, selects the first line of List1
    // (none when it is empty).
    void selectFirstListLine();

    // --- Toolbar, list panes, hidden controls -----------------------------
    MainToolbar* toolbar() const { return toolbar_; }
    // The list panes (List2 over List1) and the record list logic over them;
    // the preferences dialog calls recordList().RebuildList().
    RecordListPanes* listPanes() const { return listPanes_; }
    RecordList& recordList() override { return *recordList_; }
    // The progress strip Picture1 for a long run of a command the program
    // connects (DrawProgressStrip), and emptying it.
    void showProgressStep(const QString& caption, qint64 done, qint64 total) {
        drawProgress(caption, done, total);
    }
    void clearProgressStrip() { clearProgress(); }
    // The hidden box the lookup service answers through.
    QLineEdit* Text19() const { return text19_; }
    QString shownRecordNumber() const override;
    // The fixed-pitch fonts of the hidden list `List3`, once it is filled.
    QStringList fixedPitchFonts() const override;
    // Starts Timer2 (the first list build, 1000 ms, stopped until start-up
    // starts it).
    void startListBuildTimer();

signals:
    // --- Commands ---------------------------------------------------------
    // "&Import Data": the Import dialog.
    void importRequested();
    // "&Export Data": the Export dialog.
    void exportRequested();
    // "&Enhance Data": connected to the window's own Enhance Data run.
    void enhanceRequested();
    // "&Quillbox Preferences": the Pref dialog.
    void preferencesRequested();
    // "&Modify Extra Fields" first reopens the database for this user alone
    // for `purpose` ("" is "Modify"); the receiver sets *reserved to true
    // when it is now held exclusively.
    void reserveRequested(const QString& purpose, bool* reserved);
    // "&Print Current Record" in the record view: the record's printout.
    void printRecordRequested();
    // "&Print Current Record" in the list view: the record listing (RunReport).
    void printListingRequested();
    // "Create A &Mailmerge File": the MMerge dialog.
    void mailMergeRequested();
    // "&Clear Lock(s)": the Locks_Clear dialog with its list lines (lock
    // name, tab, number).
    void locksClearRequested(const QStringList& lockLines);
    // "&Report Generator": the Report dialog.
    void reportRequested();
    // "&Trash": the Trash window; the receiver sets *restored to the number
    // of the last record it restored (left 0 when none).
    void trashRequested(int* restored);
    // "Find &Duplicates", once the search found `groups`: the Duplicates
    // window; the receiver sets *kept to the number of the record the last
    // merge kept (left 0 when none was made).
    void duplicatesRequested(const QList<qb::DuplicateGroup>& groups, int* kept);
    // "CardDAV S&ync" (byHand) and the timed sync: the receiver syncs with
    // the address book and sets *changed when records were written, so the
    // window reads the set again.
    void cardDavSyncRequested(bool byHand, bool* changed);
    // "CardDAV Sync Setti&ngs...": the CardDAV Sync Settings dialog.
    void cardDavSettingsRequested();
    // "&Backup Database" and "R&estore Database"; the argument is the record
    // to come back to (the text of Label22).
    void backupRequested(const QString& number);
    void restoreRequested(const QString& number);
    // "Copy To &Server..." (while a file is open) and "Copy To &File..."
    // (while a server's database is): the argument is the record to come
    // back to (the text of Label22).
    void copyToServerRequested(const QString& number);
    void copyToFileRequested(const QString& number);

    // What the program shell does for the window; each is emitted only to a
    // connected receiver.
    // "E&xit": the whole command (settle the record, store the window
    // positions, end at once). Without a receiver the window settles the
    // record and quits the application's event loop.
    void exitRequested();
    // "&About Quillbox": the identification window in its about mode, with
    // ReplyFlag "1" while it is shown. The item is disabled without a
    // receiver.
    void aboutRequested();
    // Closing the window: the shutdown sequence (settle, backup question,
    // close the database, store positions, end). Without a receiver the
    // window settles the record. Not emitted when "E&xit" is ending the
    // program.
    void closeRequested();
    // The toolbar's minimise button: show the mini window, hide this one.
    void minimiseRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // CardKeyGate
    bool cardKeyPress(int index, QKeyEvent* event) override;
    bool cardEdit(int index, int keyCode) override;

    // RecordListWindow
    void processEvents() override;
    void drawProgress(const QString& caption, qint64 done, qint64 total) override;
    void clearProgress() override;
    void setDefaultPointer() override;
    void showListView(bool listView) override;
    void listBuildChanged(bool running) override;
    void EnhanceAllRecords() override;

    CardBox* cardBox(int index) const;
    // A menu item by its name ("addressmenu_9"), null if none.
    QAction* menuAction(const QString& name) const;
    // The help window `HelpWindow` (created on first use).
    HelpWindow* helpWindow();

    void wireToolbar();
    void wireListAndTabs();
    // The toolbar's search box and the list it narrows (MainWindowSearch.cpp).
    void wireSearchBox();
    void showSearchResults(const QVector<qint64>& numbers, bool complete);
    void chooseSearchResult();
    void searchListAgain();

    void buildWindow();
    QWidget* buildCard();
    QWidget* buildNameRow();
    QWidget* buildAddressPanel();
    QWidget* buildExtraFieldPanel();
    QWidget* buildCommentsPanel();
    QWidget* buildListPanes();
    QLabel* makeCaption(int label5Index, const QString& text);
    CardBox* makeBox(int index);
    void setTabOrder();
    void buildMenus();
    QAction* addCommand(QMenu* menu, const char* name, const QString& caption,
                        void (MainWindow::*slot)());
    void moveOnFrom(int index);
    QWidget* firstShownExtraBox() const;
    // The no-record guard: false (and `message` shown) when Label22 reads
    // as 0.
    bool guardRecord(const QString& message);
    // Whether anything is connected to one of this window's signals.
    template <typename Signal> bool hasReceiver(Signal signal) const {
        return isSignalConnected(QMetaMethod::fromSignal(signal));
    }
    void modifyExtraFields();
    void clearLocks();

private slots:
    // The menu commands. Each item is a QAction named after its menu array
    // and index, connected to one of these; the toolbar's buttons trigger
    // the same actions.
    // "&File"
    void importCommand();
    void exportCommand();
    void enhanceCommand();
    void exitCommand();
    void showPreferencesCommand();
    void modifyExtraFieldsCommand();
    // "&Edit"
    void findCommand();
    void addRecordCommand();
    void saveRecordCommand();
    void letGoUnlessDone(ToolId button, RecordOutcome outcome);
    void deleteRecordCommand();
    void undoCommand();
    void printCommand();
    void moveFirstCommand();
    void moveLastCommand();
    void moveNextCommand();
    void movePreviousCommand();
    // "&Special"
    void mailMergeCommand();
    void clearLocksCommand();
    void reportCommand();
    void backupCommand();
    void restoreCommand();
    void copyToServerCommand();
    void copyToFileCommand();
    void trashCommand();
    void findDuplicatesCommand();
    void cardDavSyncCommand();
    void cardDavSettingsCommand();
    // "&Help"
    void helpContentsCommand();
    void helpSearchCommand();
    void aboutCommand();

private:
    AppState& state_;
    DialogHost& dialogs_;
    std::array<QWidget*, CardFieldCount> boxes_{};
    std::array<QLabel*, 16> label5_{};
    std::array<QLabel*, 10> extraCaptions_{};
    QLabel* label6_ = nullptr;
    QLabel* label20_ = nullptr;
    QLabel* label21_ = nullptr;
    QLabel* label22_ = nullptr;
    QLineEdit* text19_ = nullptr;
    QWidget* toolbarArea_ = nullptr;
    MainToolbar* toolbar_ = nullptr;
    ListSearchBox* searchBox_ = nullptr;
    // The search text the list was last built again for.
    QString rebuiltForSearch_;
    ToolTipController* tooltips_ = nullptr;
    AlphabetTabStrip* alphabetTabs_ = nullptr;
    AlphabetTabController* alphabetController_ = nullptr;
    RecordListPanes* listPanes_ = nullptr;
    QStackedWidget* views_ = nullptr;
    QStackedWidget* panels_ = nullptr;
    std::array<SideTab*, 3> sideTabs_{};
    QWidget* frame1_ = nullptr;
    QWidget* frame2_ = nullptr;
    QListView* list1_ = nullptr;
    ProgressStrip* picture1_ = nullptr;
    QTimer* timer2_ = nullptr;
    HelpWindow* help_ = nullptr;
    SidePanel sidePanel_ = SidePanel::Address;
    bool listView_ = false;
    bool exiting_ = false;
    // The "&Edit" actions the toolbar's buttons trigger.
    struct {
        QAction* find = nullptr;
        QAction* add = nullptr;
        QAction* save = nullptr;
        QAction* print = nullptr;
        QAction* first = nullptr;
        QAction* last = nullptr;
        QAction* next = nullptr;
        QAction* previous = nullptr;
    } actions_;

    std::unique_ptr<MainWindowCard> card_;
    std::unique_ptr<RecordOperations> ops_;
    std::unique_ptr<RecordList> recordList_;
    // Paces the window events a list build offers after every record.
    EventPacer listBuildEvents_;
};

} // namespace qb
