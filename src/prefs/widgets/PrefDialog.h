#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSpinBox;

namespace qb {

class AppState;
class DialogHost;
class HelpWindow;
class PreferencesWindow;
class PrintSurface;

// The preferences dialog (form `Pref`, caption "Quillbox Preferences"): five
// pages "Startup", "Mailmerge", "List", "Network" and "Report" under a row of
// tab captions. "&Ok" stores every page's values in memory and in the
// settings file and applies them to the main window; "&Cancel" changes
// nothing.
//
// Object names: tab captions `Label1` ... `Label5` with their click areas
// `Image1` ... `Image5` and lines `Line1` ... `Line5`; pages `Picture1`
// (Mailmerge) ... `Picture4` (Report), the Startup controls on the dialog;
// `Check1` ... `Check10`, `Combo1` ... `Combo5`, `Option1` ... `Option5`,
// `Text1`, `List1`, `List2`, `Label26` (name example), `Label39` (font),
// `Label41` (size), `Label37` (sample), `Command1` "&Ok", `Command2`
// "&Cancel", `Command3` "&Browse...".
//
// From the keyboard: the tab captions' access keys ("&Startup" ...), Ctrl+Tab
// or Ctrl+PgDn to the next page and Ctrl+Shift+Tab or Ctrl+PgUp to the one
// before (disabled pages are passed over), F1 for the help on preferences.
class PrefDialog : public QDialog {
    Q_OBJECT
public:
    // The size list offers the sizes at which the height of the text "A"
    // changes, measured on the print surface the printouts use
    // (state.openPrintSurface); without one it lists the printer's size.
    PrefDialog(AppState& state, DialogHost& dialogs, PreferencesWindow& main,
               QWidget* parent = nullptr);
    ~PrefDialog() override;

    // Loads the dialog afresh and shows it modally.
    static void run(AppState& state, DialogHost& dialogs, PreferencesWindow& main, QWidget* parent);

    enum Page { Startup = 0, Mailmerge, List, Network, Report };
    void selectPage(int page);
    int page() const { return page_; }

public slots:
    void ok();

private:
    void buildTabs();
    void buildStartup();
    void buildMailmerge();
    void buildList();
    void buildNetwork();
    void buildReport();
    void loadValues();

    void stepPage(int step);
    void focusPage();
    void showHelp();
    void updateNameExample();
    void chooseLayout(int layout);
    // `keep`: the size to show chosen (the stored one at load); empty: 12
    // when listed, else the first size.
    void fillSizeList(const QString& keep = QString());
    void sizeChosen(const QString& text);
    void browse();
    bool changeDatabaseFolder();
    void stayOnNetworkPage(const QString& oldFolder);
    // The sort sequence chosen when it is a change to a column of the
    // records (`columns` then holds them), "" otherwise; a choice that names
    // no column is told and keeps the present order.
    QString chosenSortSequence(QStringList* columns);
    // Reads the main recordset afresh in the new order, the shown record
    // shown again.
    void reorderRecords(const QString& sortSequence, const QStringList& columns);

    AppState& state_;
    DialogHost& dialogs_;
    PreferencesWindow& main_;
    // Opened at the first measuring; it never prints.
    std::unique_ptr<PrintSurface> measuring_;
    int page_ = Startup;
    QString loadedFolder_;
    bool displayChanged_ = false;

    std::array<QLabel*, 5> tabCaptions_{};
    std::array<QFrame*, 5> tabLines_{};
    std::array<QWidget*, 5> tabAreas_{};
    std::array<QWidget*, 4> pages_{};

    // Startup page.
    QCheckBox* tooltips_ = nullptr;       // Check7
    QCheckBox* backupPrompt_ = nullptr;   // Check10
    QCheckBox* startMinimized_ = nullptr; // Check8
    QCheckBox* alwaysOnTop_ = nullptr;    // Check9
    QSpinBox* trashDays_ = nullptr;       // TrashDays
    QComboBox* sortSequence_ = nullptr;   // Combo1
    QComboBox* country_ = nullptr;        // Combo5
    QList<QWidget*> startupControls_;
    // Mailmerge page: the name parts, the name example (Label26), the address
    // layouts (Option1 ... Option3) and their samples, country and company.
    QCheckBox* nameTitle_ = nullptr;    // Check1
    QCheckBox* nameForename_ = nullptr; // Check2
    QCheckBox* nameInitials_ = nullptr; // Check3
    QCheckBox* nameSurname_ = nullptr;  // Check4
    QLabel* nameExample_ = nullptr;     // Label26
    std::array<QRadioButton*, 3> layouts_{};
    // The sample lines of the three address layouts, top to bottom; the
    // name line first, the country line last.
    std::array<QList<QLabel*>, 3> samples_;
    QCheckBox* addressCountry_ = nullptr; // Check5
    QCheckBox* addressCompany_ = nullptr; // Check6
    // List page: output fields 1 to 3 (Combo2 ... Combo4).
    std::array<QComboBox*, 3> displayFields_{};
    // The texts the sort and output field choices showed at load: a choice
    // left so is not written.
    QString loadedSort_;
    std::array<QString, 3> loadedDisplay_;
    // Network page.
    QLineEdit* databaseFolder_ = nullptr; // Text1
    // Report page: the font list (List1) and the one chosen (Label39), the
    // size list (List2) and the one chosen (Label41), the sample (Label37)
    // and the paper orientation (Option4, Option5).
    QListWidget* fontList_ = nullptr;
    QLabel* fontName_ = nullptr;
    QListWidget* sizeList_ = nullptr;
    QLabel* fontSize_ = nullptr;
    QLabel* fontSample_ = nullptr;
    QRadioButton* portrait_ = nullptr;
    QRadioButton* landscape_ = nullptr;
    HelpWindow* help_ = nullptr;
};

} // namespace qb
