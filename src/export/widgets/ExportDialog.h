#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qb {

class DialogHost;
class LayoutListEditor;
class ProgressStrip;
class RecordOperations;

// The export dialog (Export, "Export Data"): the output file `Text1` with
// "&Browse..." (`Command1`), the field list `List1` and the layout `List2`
// with "&Add ->" (`Command2`), "<- &Remove" (`Command3`) and "Remove A&ll"
// (`Command4`), "Text &Delimited" (`Option2`, chosen at first) or "&Fixed
// Length" (`Option1`), "&vCard 4.0" (`Option3`) or "Comma &Separated Values
// with Headings" (`Option4`) - these two write whole records, so the layout
// lists are disabled while one is chosen - the progress bar `Picture1`, "&OK" (`Command6`) and
// "&Cancel" (`Command5`). The field list offers the fields by the country
// setting and the extra fields in use. While the file is written the dialog is
// disabled and cannot be closed.
class ExportDialog : public QDialog {
    Q_OBJECT
public:
    ExportDialog(RecordOperations& ops, DialogHost& dialogs, QWidget* parent = nullptr);

    static void run(RecordOperations& ops, DialogHost& dialogs, QWidget* parent = nullptr);

    LayoutListEditor* layoutEditor() const { return editor_; }

public slots:
    void reject() override;

private:
    void browse();
    void ok();

    RecordOperations& ops_;
    DialogHost& dialogs_;
    QLineEdit* text1_ = nullptr;
    LayoutListEditor* editor_ = nullptr;
    QRadioButton* option1_ = nullptr;
    QRadioButton* option2_ = nullptr;
    QRadioButton* option3_ = nullptr;
    QRadioButton* option4_ = nullptr;
    ProgressStrip* picture1_ = nullptr;
    QPushButton* command1_ = nullptr;
    QPushButton* command5_ = nullptr;
    QPushButton* command6_ = nullptr;
    bool running_ = false;
};

} // namespace qb
