/*
 * Shows the records of one group in a grid and merges them with the values the user picks. The
 * constructor makes a row per field and, where values differ, a button group stored in choices_
 * under that field. A button's id is its record's index in records_, which is how chosen() gets
 * from the checked button back to the full value. merge() passes the result to mergeRecords and
 * leaves the kept record's number in kept_, where 0 tells the caller that nothing was merged.
 */
#include "maintenance/widgets/MergeDialog.h"

#include "core/AppState.h"
#include "core/Prompter.h"
#include "widgets/ScreenCentre.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qb {

namespace {

// A value on one line: line breaks shown as " / ", a long one cut short
// (the whole of it is in the tooltip).
QString oneLine(const QString& value) {
    // The limit includes the ellipsis: a text of 61 characters becomes its first 59 plus the
    // ellipsis, 60 in all.
    constexpr int Shown = 60;
    QString text = value;
    // The pair must be replaced before the lone "\n", or a stray "\r" would be left in the text.
    text.replace(QLatin1String("\r\n"), QLatin1String(" / "));
    text.replace(QLatin1Char('\n'), QLatin1String(" / "));
    if (text.size() > Shown)
        text = text.left(Shown - 1) + QChar(0x2026);
    return text;
}

} // namespace

// Relies on the order of `records`: the first is presented as the one kept, the others as going to
// the trash.
MergeDialog::MergeDialog(AppState& state, const QList<MergeRecord>& records, QWidget* parent)
    : QDialog(parent), state_(state), records_(records) {
    setObjectName(QStringLiteral("Merge"));
    setWindowTitle(QStringLiteral("Merge Records"));
    setModal(true);

    QStringList numbers;
    // mid(1) leaves out the kept record and is empty for an empty list, just as the 0 below stands
    // in for a missing first record.
    for (const MergeRecord& r : records_.mid(1))
        numbers << QString::number(r.number);
    auto* intro = new QLabel(
        QStringLiteral("Record %1 is kept and takes the values chosen below; record(s) %2 go to "
                       "the trash. A value not chosen is kept too: a telephone number in a free "
                       "telephone field, anything else at the end of Comments. Rows marked * "
                       "differ.")
            .arg(records_.isEmpty() ? 0 : records_.first().number)
            .arg(numbers.join(QStringLiteral(", "))),
        this);
    intro->setObjectName(QStringLiteral("Intro"));
    intro->setWordWrap(true);

    // Has no parent yet; the scroll area takes ownership in setWidget below.
    auto* table = new QWidget;
    auto* grid = new QGridLayout(table);
    for (int i = 0; i < records_.size(); ++i) {
        auto* heading =
            new QLabel(i == 0 ? QStringLiteral("Record %1 (kept)").arg(records_[i].number)
                              : QStringLiteral("Record %1").arg(records_[i].number),
                       table);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        grid->addWidget(heading, 0, i + 1);
    }
    const Contact defaults = defaultMergeChoice(records_);
    int row = 1;
    for (const Contact::Field f : mergeFields(records_, state_.header)) {
        const QString column = Contact::column(f);
        const bool differs = mergeFieldDiffers(records_, f);
        const QString caption = mergeFieldCaption(f, state_.settings.Country, state_.header);
        auto* label = new QLabel(differs ? caption + QStringLiteral(" *") : caption, table);
        label->setObjectName(QStringLiteral("Caption_") + column);
        label->setProperty("differs", differs);
        if (differs) {
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
        }
        grid->addWidget(label, row, 0);
        QButtonGroup* group = nullptr;
        if (differs) {
            // Radio buttons with the same parent exclude one another by default, and all rows
            // share `table`. A group of its own for each row lets every row keep its own choice.
            group = new QButtonGroup(this);
            group->setExclusive(true);
            choices_.insert(f, group);
        }
        bool checked = false;
        for (int i = 0; i < records_.size(); ++i) {
            const QString& value = records_[i].contact[f];
            QWidget* cell = nullptr;
            if (group && !value.isEmpty()) {
                auto* choice = new QRadioButton(table);
                // A "&" stands for itself, not for a shortcut key.
                choice->setText(oneLine(value).replace(QLatin1Char('&'), QLatin1String("&&")));
                choice->setObjectName(
                    QStringLiteral("Choice_%1_%2").arg(column).arg(records_[i].number));
                // The id is given explicitly because chosen() uses it as an index into records_.
                // Empty values get no button, so ids can have gaps.
                group->addButton(choice, i);
                // Several records can hold the default value; `checked` makes the first of them
                // win. With "A", "A" and "B" and default "A", the first record's button is
                // checked.
                if (!checked && value == defaults[f]) {
                    choice->setChecked(true);
                    checked = true;
                }
                if (!label->buddy())
                    label->setBuddy(choice);
                cell = choice;
            } else {
                auto* text = new QLabel(table);
                // QLabel would otherwise guess the format and could render a value containing tags
                // as rich text.
                text->setTextFormat(Qt::PlainText);
                text->setText(oneLine(value));
                cell = text;
            }
            // True when line breaks were replaced or the text was cut, so the tooltip appears just
            // where the cell does not show the value as stored.
            if (oneLine(value) != value)
                cell->setToolTip(value);
            grid->addWidget(cell, row, i + 1);
        }
        ++row;
    }
    // `row` is now one past the last field; this empty row takes the spare height and keeps the
    // fields together at the top.
    grid->setRowStretch(row, 1);
    for (int i = 1; i <= records_.size(); ++i)
        grid->setColumnStretch(i, 1);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("Fields"));
    scroll->setWidgetResizable(true);
    scroll->setWidget(table);

    auto* mergeButton = new QPushButton(QStringLiteral("&Merge"), this);
    mergeButton->setObjectName(QStringLiteral("Merge"));
    mergeButton->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    connect(mergeButton, &QPushButton::clicked, this, &MergeDialog::merge);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(mergeButton);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
    // The width grows with the records up to a cap: two give 260 + 440 = 700, three would give 920
    // and get 900.
    resize(qMin(900, 260 + 220 * int(records_.size())), 620);
    centreOnScreen(*this);

    // The first choice to make has the focus; without one, Merge.
    QWidget* first = mergeButton;
    if (!choices_.isEmpty())
        if (QAbstractButton* b = choices_.first()->checkedButton())
            first = b;
    first->setFocus();
}

// Starts from the defaults, which also supply the fields without buttons, and overwrites each
// differing field with the checked record's value. The value comes from records_, not from the
// button's text, which may be shortened and has its "&" doubled.
Contact MergeDialog::chosen() const {
    Contact values = defaultMergeChoice(records_);
    for (auto it = choices_.cbegin(); it != choices_.cend(); ++it) {
        const int index = it.value()->checkedId();
        // checkedId() is -1 when no button of the row is checked; the default then stands.
        if (index >= 0)
            values[Contact::Field(it.key())] = records_[index].contact[Contact::Field(it.key())];
    }
    return values;
}

// Without an open database nothing happens and the dialog stays open. Otherwise it closes whatever
// the outcome.
void MergeDialog::merge() {
    if (!state_.db)
        return;
    const MergeOutcome outcome =
        mergeRecords(*state_.db, records_, chosen(), state_.settings.Country, state_.header,
                     state_.UserLockName);
    switch (outcome.kind) {
    case MergeOutcome::Kind::Merged:
        // Set before accept(), so the number is in place when exec() returns to the caller.
        kept_ = outcome.kept;
        accept();
        return;
    case MergeOutcome::Kind::Refused:
        state_.prompter->notify(outcome.message);
        break;
    case MergeOutcome::Kind::Failed:
        state_.prompter->ask(outcome.message, Buttons::Ok, Icon::Critical);
        break;
    }
    // Reached after a refusal or a failure has been told; kept_ is still 0, so DuplicatesWindow
    // leaves the group in its list.
    reject();
}

} // namespace qb
