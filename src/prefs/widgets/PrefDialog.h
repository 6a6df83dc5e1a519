#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace qb {

class AppState;
class DialogHost;
class HelpWindow;
class IniFile;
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
    void applySortSequence(IniFile& ini);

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

    std::array<QCheckBox*, 11> check_{}; // Check1 ... Check10 at their numbers
    std::array<QComboBox*, 6> combo_{};  // Combo1 ... Combo5
    // The texts Combo1 ... Combo4 showed at load: a choice left so is not
    // written.
    std::array<QString, 5> loadedChoice_;
    QList<QWidget*> startupControls_;
    HelpWindow* help_ = nullptr;
    std::array<QRadioButton*, 6> option_{};
    // The sample lines of the three address layouts, top to bottom; the
    // name line first, the country line last.
    std::array<QList<QLabel*>, 3> samples_;
    QLabel* label26_ = nullptr;
    QLabel* label39_ = nullptr;
    QLabel* label41_ = nullptr;
    QLabel* label37_ = nullptr;
    QLineEdit* text1_ = nullptr;
    QListWidget* list1_ = nullptr;
    QListWidget* list2_ = nullptr;
};

} // namespace qb
