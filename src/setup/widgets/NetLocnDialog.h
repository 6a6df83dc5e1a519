#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace qb {

class AppState;
class DialogHost;

// The "Network Drive Location" dialog (Net_Locn): the user types or browses
// to the folder that holds QUILLBOX.MDB. Shown by the open-failure dialogue.
// It ends when the user quits ("&Quit", the close box or Escape), or when a
// database was created or found in the folder typed and opened ("&Create
// New"); the folder is then state.DatabaseFolder and the setting
// NetworkPath32.
class NetLocnDialog : public QDialog {
    Q_OBJECT
public:
    NetLocnDialog(AppState& state, DialogHost& dialogs, QWidget* parent = nullptr);

    // Shows the dialog modally: true when it opened a database.
    static bool run(AppState& state, DialogHost& dialogs, QWidget* parent = nullptr);

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void quit();
    void browse();
    void createNew();
    void restoreFolder(const QString& folder);

    AppState& state_;
    DialogHost& dialogs_;
    QLineEdit* text1_ = nullptr;
};

} // namespace qb
