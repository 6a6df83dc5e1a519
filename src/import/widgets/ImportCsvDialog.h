#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

namespace qb {

class LayoutListEditor;
class RecordOperations;

// "Import From Comma Separated Values With Headings" (Import_Csv): the
// headings of the file `path` (List3, "01 Given Name" ...) beside the field
// list (List1) and the layout (List2) with "Add ->" (Command1), "<- Remove"
// (Command2) and "Remove All" (Command3), as in the delimited import. The
// layout starts as the mapping ProposeCsvCaptions proposes, one entry per
// heading; the user may change it. A "{Discard Field}" entry for a column
// with data in some row is marked in the layout ("(Street: Data
// Discarded)"). "&Ok" (Command4) runs RunCsvImport with
// the layout's captions, "&Cancel" (Command5) closes. The dialog closes when
// the import has ended.
class ImportCsvDialog : public QDialog {
    Q_OBJECT
public:
    ImportCsvDialog(RecordOperations& ops, const QString& path, QWidget* parent = nullptr);

    LayoutListEditor* layoutEditor() const { return editor_; }
    const QStringList& headings() const { return headings_; }

public slots:
    void reject() override; // Escape closes only while no import runs

private:
    void runImport();

    RecordOperations& ops_;
    QString path_;
    QStringList headings_;
    LayoutListEditor* editor_ = nullptr;
    QListWidget* list3_ = nullptr;
    QLabel* label4_ = nullptr;
    bool running_ = false;
};

} // namespace qb
