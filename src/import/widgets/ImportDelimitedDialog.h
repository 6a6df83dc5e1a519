#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qb {

class RecordOperations;

// "Import From Text Delimited File" (Import_Delimited): the user builds the
// layout of a line (List2) from the target captions (List1) and runs the
// import of the file `path` (RunDelimitedImport). The dialog closes when the
// import has ended, or by "&Cancel".
class ImportDelimitedDialog : public QDialog {
    Q_OBJECT
public:
    ImportDelimitedDialog(RecordOperations& ops, const QString& path, QWidget* parent = nullptr);

    // Layout entries as listed ("Field 01 - Surname" ...).
    QStringList layoutEntries() const;

public slots:
    void reject() override; // Escape closes only while no import runs

private:
    void add();
    void remove();
    void removeAll();
    void runImport();
    void setControlsEnabled(bool enabled);

    RecordOperations& ops_;
    QString path_;
    QLineEdit* text1_;
    QLineEdit* text2_;
    QListWidget* list1_;
    QListWidget* list2_;
    QLabel* label4_;
    QList<QWidget*> controls_;
    bool running_ = false;
};

} // namespace qb
