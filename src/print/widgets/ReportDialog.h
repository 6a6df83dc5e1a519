#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace qb {

class ProgressStrip;
class RecordOperations;

// The "Report Generator" form (Report): the user picks the columns (List1 ->
// List2), a heading (Text2), a sort field (Combo1) and double spacing
// (Check1); "&Run Report" prints through RunReport on a fresh print surface
// (state.openPrintSurface) with the progress in Picture1, and closes the form
// whatever the outcome.
class ReportDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReportDialog(RecordOperations& ops, QWidget* parent = nullptr);

    // Shows the form modally.
    static void run(RecordOperations& ops, QWidget* parent = nullptr);

    // The "Report Width" (Text3) for the entries of List2.
    int reportWidth() const;

private:
    void addSelected();
    void removeSelected();
    void removeAll();
    void refreshWidth();
    void runReport();

    RecordOperations& ops_;
    QLineEdit* text2_;
    QComboBox* combo1_;
    QCheckBox* check1_;
    QListWidget* list1_;
    QListWidget* list2_;
    QLineEdit* text3_;
    QLabel* label4_;
    ProgressStrip* picture1_;
};

} // namespace qb
