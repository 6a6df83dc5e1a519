#pragma once

#include "import/ExternalImport.h"

#include <QDialog>
#include <array>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;

namespace qb {

class ExternalSource;
class RecordOperations;

// "Import From External Database" (Import_External): the user picks a source
// column for each of the eighteen targets (Combo2 ... Combo19) and copies
// every row of the source's table into Records (ImportExternalRows).
//
// Two modes, set by the import dialog before it shows this one:
//  TableChoice (Access): the table combo Combo1 with its label Label18 lists
//    the database's tables; choosing one opens it and fills the mapping combos.
//  SingleTable (dBASE, FoxPro, Paradox): the read-only box Text1 with its
//    label Label22 names the one table.
class ImportExternalDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { TableChoice, SingleTable };

    // `source` is the opened external database; `path` its file, for messages.
    ImportExternalDialog(RecordOperations& ops, std::unique_ptr<ExternalSource> source,
                         const QString& path, Mode mode, QWidget* parent = nullptr);
    ~ImportExternalDialog() override;

    // Fills the table combo's list (TableChoice mode).
    void setTables(const QStringList& tables);
    // Makes `table` the table combo's text (and Text1's): the source opens it
    // and its column names fill every mapping combo's list. Throws EngineError
    // when the table cannot be opened.
    void chooseTable(const QString& table);

    QComboBox* mappingCombo(int target) const { return combos_[target]; }

public slots:
    void reject() override; // Escape closes only while no import runs

private:
    void tableChosen(const QString& table);
    void runImport();

    RecordOperations& ops_;
    std::unique_ptr<ExternalSource> source_;
    QString path_;
    QString table_;
    QComboBox* combo1_;
    QLineEdit* text1_;
    QLabel* label19_;
    std::array<QComboBox*, ExternalTargetCount> combos_{};
    bool filling_ = false;
    bool running_ = false;
};

} // namespace qb
