#pragma once

#include "core/FileChoice.h"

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

// The program's own file chooser, asked for a FileChoiceRequest: the list of
// file types ("Description(pattern)" entries joined by "|", may be empty), the
// folder to open first (blanks before it are dropped) and the dialog's caption
// (without blanks around it). Its answer is the chosen path (the folder, "/"
// and the file-name box's text, which may be empty), or the empty text when
// the user cancelled or closed the window. The dialog never checks that the
// chosen file exists.
class Filedlg : public QDialog {
    Q_OBJECT

public:
    Filedlg(AppState& state, const FileChoiceRequest& request, QWidget* parent = nullptr);

    // Shows the dialog modally and returns its answer.
    static QString run(AppState& state, const FileChoiceRequest& request,
                       QWidget* parent = nullptr);

    // The chosen path; "" until "&Ok" (or a double click on a file) chose
    // one, and again once the dialog was cancelled.
    QString answer() const { return answer_; }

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
    QString answer_;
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
