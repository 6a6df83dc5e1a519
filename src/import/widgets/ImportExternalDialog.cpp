/*
 * Builds the window that maps columns of an external table to record fields, then runs the copy.
 * Choosing a table, by the user through tableChosen or by a caller through chooseTable, opens it
 * in source_ and refills the mapping combos; runImport reads their texts and passes source and
 * mapping to ImportExternalRows. While table_ is empty no import starts. filling_ mutes the table
 * combo's signal while code changes that combo, and running_ keeps the window open during a copy.
 */
#include "import/widgets/ImportExternalDialog.h"

#include "core/AppState.h"
#include "core/Hourglass.h"
#include "data/FieldCaptions.h"
#include "data/RecordOperations.h"
#include "engine/EngineError.h"
#include "import/ExternalSource.h"
#include "import/widgets/ImportDialogParts.h"
#include "widgets/ScreenCentre.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

namespace qb {

using namespace importui;

namespace {

// A combo box from whose list the user picks; typed characters are discarded.
QComboBox* pickCombo(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(false);
    return c;
}

} // namespace

ImportExternalDialog::ImportExternalDialog(RecordOperations& ops,
                                           std::unique_ptr<ExternalSource> source,
                                           const QString& path, Mode mode, QWidget* parent)
    : QDialog(parent), ops_(ops), source_(std::move(source)), path_(path) {
    setUpDialog(this, "Import_External", QStringLiteral("Import From External Database"), false);

    QLabel* label18 = label(this, "Label18",
                            QStringLiteral("Select the table to import records from"), 12, 12, 260);
    combo1_ = pickCombo(this, "Combo1");
    combo1_->setGeometry(272, 9, 250, 24);
    QLabel* label22 =
        label(this, "Label22", QStringLiteral("Table to import data from"), 12, 12, 260);
    text1_ = new QLineEdit(this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setGeometry(272, 9, 250, 24);
    text1_->setReadOnly(true);
    // Both pairs sit on the same spot, so just one may show. The hidden one still exists, which
    // lets chooseTable write to Combo1 and Text1 in either mode.
    const bool choice = mode == Mode::TableChoice;
    label18->setVisible(choice);
    combo1_->setVisible(choice);
    label22->setVisible(!choice);
    text1_->setVisible(!choice);
    connect(combo1_, &QComboBox::currentTextChanged, this, &ImportExternalDialog::tableChosen);

    const CountryCaptions cc = countryCaptions(ops.state().settings.Country, CaptionUse::Dialogs);
    const auto& targets = externalTargets();
    for (int t = 0; t < ExternalTargetCount; ++t) {
        QString caption = QLatin1String(targets[t].caption);
        if (t == 8)
            caption = cc.suburb;
        else if (t == 9)
            caption = cc.state;
        else if (t == 10)
            caption = cc.postcode;
        // Nine rows to a column: target 8 lands at the foot of the left one at y 48 + 8 * 30 =
        // 288, and target 9 starts the right one at x 274, y 48.
        const int column = t < 9 ? 0 : 1;
        const int y = 48 + (t % 9) * 30;
        const int x = 12 + column * 262;
        // Label1 ... Label17, and Label21 for "Comments" (Label18 to Label20
        // and Label22 are the table and count labels).
        const int labelNumber = t < 17 ? t + 1 : 21;
        label(this, QStringLiteral("Label%1").arg(labelNumber).toLatin1().constData(), caption, x,
              y + 3, 110);
        QComboBox* combo = pickCombo(this, targets[t].combo);
        // From "Suburb" on a column name may also be typed.
        combo->setEditable(t >= 8);
        combo->setGeometry(x + 112, y, 140, 24);
        combos_[t] = combo;
    }

    label(this, "Label20", QStringLiteral("Number Of Records Imported To Database"), 12, 336, 240);
    label19_ = label(this, "Label19", QStringLiteral("0"), 256, 336, 60);
    QPushButton* ok = button(this, "Command1", QStringLiteral("&Ok"), 318, 330);
    QPushButton* cancel = button(this, "Command2", QStringLiteral("&Cancel"), 426, 330);
    connect(ok, &QPushButton::clicked, this, &ImportExternalDialog::runImport);
    connect(cancel, &QPushButton::clicked, this, &ImportExternalDialog::reject);

    setFixedSize(536, 370);
    centreOnScreen(*this);
}

ImportExternalDialog::~ImportExternalDialog() = default;

// Adding items to an empty combo selects the first and emits currentTextChanged. Without filling_
// that would open a table nobody picked; index -1 then leaves the choice to the user.
void ImportExternalDialog::setTables(const QStringList& tables) {
    filling_ = true;
    combo1_->clear();
    combo1_->addItems(tables);
    combo1_->setCurrentIndex(-1);
    filling_ = false;
}

void ImportExternalDialog::chooseTable(const QString& table) {
    Hourglass hourglass;
    // The old columns go before the open, so a table that fails to open leaves no column names of
    // the previous one behind.
    for (QComboBox* combo : combos_)
        combo->clear();
    table_ = table;
    text1_->setText(table);
    // After a pick by the user the combo already shows the table. For a call from code it is
    // brought into line without setting off tableChosen; a name missing from the list leaves the
    // combo as it is.
    if (combo1_->currentText() != table) {
        filling_ = true;
        const int index = combo1_->findText(table);
        if (index >= 0)
            combo1_->setCurrentIndex(index);
        filling_ = false;
    }
    source_->openTable(table);
    const QStringList columns = source_->columnNames();
    for (QComboBox* combo : combos_) {
        // The blank entry comes first and is selected, so a target stays unmapped until a column
        // is picked.
        combo->addItem(QString());
        combo->addItems(columns);
        combo->setCurrentIndex(0);
    }
}

void ImportExternalDialog::tableChosen(const QString& table) {
    if (filling_ || table.isEmpty() || table == table_)
        return;
    try {
        chooseTable(table);
    } catch (const EngineError& e) {
        // With table_ empty, runImport asks for a table instead of reading one that did not open.
        table_.clear();
        ops_.state().prompter->notify(e.description());
    }
}

void ImportExternalDialog::reject() {
    if (!running_)
        QDialog::reject();
}

void ImportExternalDialog::runImport() {
    AppState& state = ops_.state();
    Prompter& prompter = *state.prompter;
    ExternalMapping mapping;
    for (int t = 0; t < ExternalTargetCount; ++t)
        mapping[t] = combos_[t]->currentText().trimmed();
    if (table_.isEmpty()) {
        prompter.notify(QStringLiteral("Select The Table To Import Records From"));
        return;
    }
    // Targets from 8 on accept typed names, which the table may not have. They are checked before
    // any row is copied, and the window stays open for correction.
    const QString missing = MissingExternalColumn(*source_, mapping);
    if (!missing.isEmpty()) {
        prompter.notify(QStringLiteral("The Table ") + table_ + QStringLiteral(" Of ") + path_ +
                        QStringLiteral("\nHas No Column Named ") + missing);
        return;
    }

    running_ = true;
    setEnabled(false);
    std::optional<Hourglass> hourglass(std::in_place);
    qint64 committed = 0;
    qint64 controlRecords = 0;
    std::optional<EngineError> failure;
    try {
        ImportExternalRows(
            state, *source_, mapping,
            [this](qint64 count) {
                label19_->setText(QString::number(count));
                label19_->repaint();
            },
            &committed, &controlRecords);
    } catch (const EngineError& e) {
        failure = e;
    }
    // The count arrives through a pointer, not a return value, so it is still at hand when the
    // import has thrown.
    label19_->setText(QString::number(committed));
    try {
        // Needed after a failure too, as rows committed before it are already in the database. An
        // error here is dropped so that the import's own result still gets reported.
        ops_.RequeryAndRefind();
    } catch (const EngineError&) {
    }
    hourglass.reset();
    setEnabled(true);
    running_ = false;
    if (failure) {
        QString why = failure->description();
        if (failure->number() == err::DiskFull || failure->number() == err::OsDiskFull)
            why = QStringLiteral("There Is Insufficient Disk Space\nTo Perform This Operation");
        prompter.notify(QStringLiteral("The Import From ") + path_ + QStringLiteral(" Stopped:\n") +
                        why + QLatin1Char('\n') + QString::number(committed) +
                        QStringLiteral(" Records Imported OK"));
    } else {
        prompter.ask(QString::number(committed) + QStringLiteral(" Records Imported OK") +
                         ExternalImportNotes(*source_, controlRecords),
                     Buttons::Ok, Icon::Information);
    }
    // A failed import closes the window as well; only the early returns above leave it open for
    // another try.
    accept();
}

} // namespace qb
