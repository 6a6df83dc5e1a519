#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTreeWidget;
class QTreeWidgetItem;

namespace qb {

class AppState;

// The program's own file chooser. The caller puts the request into
// state.ReplyFlag: the list of file types ("Description(pattern)" entries
// joined by "|", may be empty), a tab, the folder to open first, a tab and the
// dialog's caption. When the dialog closes, state.ReplyFlag holds the chosen
// path (the folder, "/" and the file-name box's text, which may be empty), or
// the empty text when the user cancelled or closed the window. The dialog
// never checks that the chosen file exists.
class Filedlg : public QDialog {
    Q_OBJECT

public:
    explicit Filedlg(AppState& state, QWidget* parent = nullptr);

    // Reads the request from state.ReplyFlag, shows the dialog modally and
    // leaves the answer in state.ReplyFlag.
    static void run(AppState& state, QWidget* parent = nullptr);

    // The folder whose files the file list shows (no trailing "/" except for
    // the root) and the pattern it shows them by.
    QString folder() const { return folder_; }
    QString pattern() const { return pattern_; }

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void centreOnScreen();
    void parseRequest(const QString& request, QString& typeList, QString& start,
                      QString& caption) const;
    void openStartingFolder(const QString& start);
    void fillTypeCombo(const QString& typeList);
    void fillDrives();

    // Shows `path` in the directory list and the file list; false when the
    // folder cannot be listed (nothing is changed then).
    bool setFolder(const QString& path);
    void reloadFiles();
    void syncDriveToFolder();
    bool fileMatches(const QString& name) const;

    void applyFileType(const QString& text);
    void enterDirectory(QTreeWidgetItem* item);
    void driveChosen(int index);
    void fileSelected();
    void fileDoubleClicked(QListWidgetItem* item);
    void choose();

    AppState& state_;
    QString folder_;
    QString pattern_ = QStringLiteral("*.*");
    int driveIndex_ = -1;

    QLineEdit* text1_ = nullptr;
    QListWidget* file1_ = nullptr;
    QTreeWidget* dir1_ = nullptr;
    QComboBox* drive1_ = nullptr;
    QComboBox* combo1_ = nullptr;
};

} // namespace qb
