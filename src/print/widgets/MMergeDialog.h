#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qb {

class DialogHost;
class ProgressStrip;
class RecordOperations;

// The mail-merge dialog (MMerge, "Create A Mailmerge File"): the output file
// `Text1` with "&Browse..." (`Command3`), the kind of file ("Word For
// Windows" `Option1` with a header line, "Word Perfect/Comma Delimited"
// `Option2` without), the progress strip `Picture1`, "&Ok" (`Command1`) and
// "&Cancel" (`Command2`). Enter in the path box acts as "&Ok". While the file
// is written the dialog is disabled and cannot be closed.
class MMergeDialog : public QDialog {
    Q_OBJECT
public:
    MMergeDialog(RecordOperations& ops, DialogHost& dialogs, QWidget* parent = nullptr);

    static void run(RecordOperations& ops, DialogHost& dialogs, QWidget* parent = nullptr);

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void browse();
    void ok();

    RecordOperations& ops_;
    DialogHost& dialogs_;
    QLineEdit* text1_ = nullptr;
    QRadioButton* option1_ = nullptr;
    QRadioButton* option2_ = nullptr;
    ProgressStrip* picture1_ = nullptr;
    QPushButton* command1_ = nullptr;
    QPushButton* command2_ = nullptr;
    QPushButton* command3_ = nullptr;
    bool running_ = false;
};

} // namespace qb
