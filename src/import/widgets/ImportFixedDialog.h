#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace qb {

class RecordOperations;

// "Import From Fixed Length File" (Import_Fixed): the user types the record
// length, picks the target captions in record order by double-clicking them
// in List1, giving each its width in Field_Len, and runs the import of the
// file `path` (RunFixedImport). Layout entries in List2 are position, caption
// and width joined by tabs, shown as columns.
class ImportFixedDialog : public QDialog {
    Q_OBJECT
public:
    ImportFixedDialog(RecordOperations& ops, const QString& path, QWidget* parent = nullptr);

    QStringList layoutEntries() const;
    // Double click on a target caption (List1 row).
    void pickField(int row);

public slots:
    void reject() override; // Escape closes only while no import runs

private:
    void runImport();
    void setControlsEnabled(bool enabled);

    RecordOperations& ops_;
    QString path_;
    QLineEdit* text1_;
    QListWidget* list1_;
    QListWidget* list2_;
    QLabel* label4_;
    QList<QWidget*> controls_;
    bool running_ = false;
};

} // namespace qb
