/*
 * Runs the modal dialog that picks a record in one of two ways, fixed when it is built. In search
 * mode, Enter or Command1 starts runSearch(), which gathers result lines, offers them in
 * SelectRecordsDialog when there are several, and moves the main recordset to the pick. In list
 * mode, typing moves the selection in the main window's list and pickFromList() takes the selected
 * line. Events can arrive during a search, so searching_ blocks a second one and closeRequested_
 * postpones closing. The caller gets answer_, not the dialog's result code.
 */
#include "search/widgets/FindDialog.h"

#include "core/AppState.h"
#include "core/EventPacer.h"
#include "data/RecordOperations.h"
#include "data/ReportError.h"
#include "engine/EngineError.h"
#include "search/RecordListView.h"
#include "search/widgets/SelectRecordsDialog.h"
#include "widgets/ScreenCentre.h"
#include "widgets/ScreenTwips.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

namespace qb {

namespace {

const QString SearchPrompt = QStringLiteral("Enter either a Surname or Company name");
const QString ListPrompt = QStringLiteral("Enter text you wish to search for");
const QString AnywherePrompt =
    QStringLiteral("Enter any part of a name, address, telephone number or note");

} // namespace

// The dialog's widgets and the measurements in textWidth() share this font, so a change here also
// changes how names are fitted in the result lines. 8.25 points are 11 pixels at 96 dpi.
QFont FindDialog::dialogFont() {
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(8.25);
    f.setBold(true);
    return f;
}

TextWidthFn FindDialog::textWidth() {
    // Texts are measured as the record list measures its lines: by the
    // widths of their characters, each taken from the font once and kept
    // for every later search.
    // (Kept to the end of the program: the font data must outlive it.)
    static const auto* width = new TextWidthFn(twipsTextWidth(dialogFont(), screenDpi()));
    return *width;
}

// The mode is decided once, here: listMode_ stays as it is even if the list view is shown or
// hidden later. A null list always means search mode, so listMode_ implies that list_ is set.
FindDialog::FindDialog(AppState& state, std::function<void()> showCurrentRecord,
                       RecordListView* list, QWidget* parent)
    : QDialog(parent), state_(state), showCurrentRecord_(std::move(showCurrentRecord)), list_(list),
      listMode_(list != nullptr && list->isListViewShown()) {
    setObjectName(QStringLiteral("Findrec"));
    setWindowTitle(QStringLiteral("Find An Address"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    setFont(dialogFont());

    constexpr int Width = 372;
    label1_ = new QLabel(SearchPrompt, this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setGeometry(12, 12, Width - 24, 18);

    // Both boxes get the same place, because the mode chosen below hides one of them. The event
    // filter lets the dialog see Enter before the box does.
    auto textBox = [&](const char* name) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(12, 34, Width - 24, 24);
        box->installEventFilter(this);
        return box;
    };
    text1_ = textBox("Text1");
    text2_ = textBox("Text2");

    option2_ = new QRadioButton(QStringLiteral("Containing"), this);
    option2_->setObjectName(QStringLiteral("Option2"));
    option2_->setGeometry(16, 74, 120, 22);
    option2_->setChecked(true);
    option1_ = new QRadioButton(QStringLiteral("Matching"), this);
    option1_->setObjectName(QStringLiteral("Option1"));
    option1_->setGeometry(16, 100, 120, 22);
    option5_ = new QRadioButton(QStringLiteral("Anywhere"), this);
    option5_->setObjectName(QStringLiteral("Option5"));
    option5_->setGeometry(16, 126, 120, 22);
    option5_->setToolTip(QStringLiteral("Every field: any part of a word, accents and letter case "
                                        "ignored, telephone numbers by their digits"));

    frame2_ = new QGroupBox(QStringLiteral("Search Result Display"), this);
    frame2_->setObjectName(QStringLiteral("Frame2"));
    frame2_->setGeometry(150, 66, Width - 162, 58);
    option3_ = new QRadioButton(QStringLiteral("Address"), frame2_);
    option3_->setObjectName(QStringLiteral("Option3"));
    option3_->setGeometry(12, 26, 90, 22);
    option3_->setChecked(true);
    option4_ = new QRadioButton(QStringLiteral("Telephone"), frame2_);
    option4_->setObjectName(QStringLiteral("Option4"));
    option4_->setGeometry(106, 26, 96, 22);

    // Each pair is one exclusive choice: a click on the chosen option keeps
    // it chosen (left to themselves, options of the dialog and of the frame
    // would count as one group).
    auto* searchChoice = new QButtonGroup(this);
    searchChoice->addButton(option2_);
    searchChoice->addButton(option1_);
    searchChoice->addButton(option5_);
    auto* displayChoice = new QButtonGroup(this);
    displayChoice->addButton(option3_);
    displayChoice->addButton(option4_);

    // The top is 0 for now, since it depends on the mode; both buttons are moved down once
    // buttonTop is known. With Width 372 they start at 148 and 260, leaving gaps of 12 between
    // them and at the right edge.
    auto button = [&](const char* name, int left) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(true); // Enter on a button with the focus presses it
        b->setGeometry(left, 0, 100, 26);
        return b;
    };
    command1_ = button("Command1", Width - 224);
    command2_ = button("Command2", Width - 112);
    // Enter anywhere else in the dialog presses Command1 (the text boxes
    // handle their own Enter first).
    command1_->setDefault(true);
    connect(command1_, &QPushButton::clicked, this, &FindDialog::command1Clicked);
    connect(command2_, &QPushButton::clicked, this, &FindDialog::reject);
    connect(option1_, &QRadioButton::clicked, this, [this] { text1_->setFocus(); });
    // "Anywhere" lines show the field that matched, not the address or the
    // telephones.
    connect(option5_, &QRadioButton::toggled, this, [this](bool anywhere) {
        // This runs on toggled, not clicked, so that choosing another option also brings the frame
        // and the prompt back. Disabling the frame disables the two options inside it as well.
        frame2_->setEnabled(!anywhere);
        label1_->setText(anywhere ? AnywherePrompt : SearchPrompt);
        if (anywhere)
            text1_->setFocus();
    });
    connect(text2_, &QLineEdit::textChanged, this, &FindDialog::text2Changed);

    int buttonTop;
    if (listMode_) {
        label1_->setText(ListPrompt);
        for (QWidget* w : {static_cast<QWidget*>(option1_), static_cast<QWidget*>(option2_),
                           static_cast<QWidget*>(option3_), static_cast<QWidget*>(option4_),
                           static_cast<QWidget*>(option5_), static_cast<QWidget*>(frame2_),
                           static_cast<QWidget*>(text1_)})
            w->hide();
        command1_->setText(QStringLiteral("&Select"));
        command2_->setText(QStringLiteral("&Close"));
        buttonTop = 70;
        setTabOrder(text2_, command1_);
    } else {
        text2_->hide();
        command1_->setText(QStringLiteral("&Ok"));
        command2_->setText(QStringLiteral("&Cancel"));
        buttonTop = 164;
        // Each call places its second widget right after its first, so the chain has to be built
        // from front to back.
        setTabOrder(text1_, option2_);
        setTabOrder(option2_, option1_);
        setTabOrder(option1_, option5_);
        setTabOrder(option5_, option3_);
        setTabOrder(option3_, option4_);
        setTabOrder(option4_, command1_);
    }
    setTabOrder(command1_, command2_);
    command1_->move(command1_->x(), buttonTop);
    command2_->move(command2_->x(), buttonTop);

    // The window ends 12 pixels below the 26-pixel buttons: 70 + 38 = 108 high in list mode, 164 +
    // 38 = 202 in search mode.
    setFixedSize(Width, buttonTop + 38);
    centreOnScreen(*this);
    (listMode_ ? text2_ : text1_)->setFocus();
}

// Blocks until the dialog closes. The state, the list and whatever the callback refers to must
// stay alive that long.
FindAnswer FindDialog::run(AppState& state, std::function<void()> showCurrentRecord,
                           RecordListView* list, QWidget* parent) {
    FindDialog dialog(state, std::move(showCurrentRecord), list, parent);
    dialog.exec();
    return dialog.answer();
}

// Returning true swallows the key. Otherwise Enter would go on to the default button, and in list
// mode with no line selected Command1 would close the dialog, where Enter is meant to do nothing.
bool FindDialog::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == text1_ || watched == text2_) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == text1_) {
                runSearch();
            } else if (list_ != nullptr && list_->selectedLine()) {
                pickFromList();
            }
            // With no line selected Enter does nothing.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FindDialog::reject() {
    // "&Cancel", "&Close", the close box and Escape: closed without a choice.
    answer_ = FindAnswer::NoChoice;
    // runSearch() is still on the stack here, called from further down, so the dialog only notes
    // the request; the cancelled callback reads it after each match.
    if (searching_) {
        // The search stops at its next match and closes the dialog then.
        closeRequested_ = true;
        return;
    }
    QDialog::reject();
}

void FindDialog::command1Clicked() {
    if (!listMode_) {
        runSearch();
    } else if (list_ != nullptr && list_->selectedLine()) {
        pickFromList();
    } else {
        // "&Select" with no line selected just closes the dialog.
        done(QDialog::Rejected);
    }
}

// The guard on searching_ matters because events handled between matches may bring another Enter
// or click, which would start a second search over the same recordset.
void FindDialog::runSearch() {
    if (listMode_ || searching_)
        return;
    FindRequest request;
    request.text = text1_->text();
    request.mode = option1_->isChecked()   ? FindMode::Matching
                   : option5_->isChecked() ? FindMode::Anywhere
                                           : FindMode::Containing;
    request.display = option4_->isChecked() ? ResultDisplay::Telephone : ResultDisplay::Address;
    request.width = textWidth();
    // The pacer is held by a shared pointer so that copies of this function go on using the same
    // one.
    request.processEvents = [pacer = std::make_shared<EventPacer>()] { pacer->offer(); };
    request.cancelled = [this] { return closeRequested_; };

    searching_ = true;
    const FindOutcome outcome = FindMatchingRecords(state_, request);
    searching_ = false;
    // A close request wins over the outcome, even when matches were found. The base class is
    // called directly because our own reject() has already set answer_.
    if (closeRequested_) {
        QDialog::reject();
        return;
    }

    // The search has shown its own message for a failure, so here the dialog just stays open for
    // another try: the text is selected for retyping, or cleared when the engine refused it.
    switch (outcome.kind) {
    case FindOutcome::Kind::NoMatch:
    case FindOutcome::Kind::Cancelled:
        text1_->selectAll();
        text1_->setFocus();
        return;
    case FindOutcome::Kind::InvalidCriteria:
        text1_->clear();
        text1_->setFocus();
        return;
    case FindOutcome::Kind::Found:
        break;
    }
    // No return here: the lines gathered before the limit are still offered below.
    if (outcome.tooMany) {
        text1_->selectAll();
        text1_->setFocus();
    }

    // A single match needs no choosing and goes straight to its record.
    if (outcome.lines.size() == 1) {
        answer_ = showChosenRecord(outcome.lastRecordNumber.trimmed());
    } else {
        // This dialog is hidden while the result list is open, so the list gets the parent window
        // as its parent instead.
        hide();
        const std::optional<QString> chosen =
            SelectRecordsDialog::run(outcome.lines, parentWidget());
        if (chosen)
            answer_ = showChosenRecord(*chosen);
    }
    // The dialog closes even when nothing was chosen from the list or the record could not be
    // shown; answer_ carries the difference.
    accept();
}

// Turns a record number into the dialog's answer. The callback runs inside the try block too, so
// an EngineError from either step is reported here and becomes NoChoice instead of escaping
// through Qt's event handling.
FindAnswer FindDialog::showChosenRecord(const QString& number) {
    try {
        // The callback relies on the recordset already standing on the chosen record, so the move
        // comes first.
        if (state_.mainRs && MoveToRecordNumber(*state_.mainRs, number)) {
            if (showCurrentRecord_)
                showCurrentRecord_();
            return FindAnswer::RecordShown;
        }
        // Deleted by another user since the search found it: the caller
        // goes back to the record shown before.
        state_.prompter->notify(RecordDeletedByOther);
    } catch (const EngineError& e) {
        ReportError(state_, e, QStringLiteral("Find_Record"), false);
    }
    return FindAnswer::NoChoice;
}

void FindDialog::text2Changed(const QString& text) {
    if (list_ == nullptr)
        return;
    // Emptying the box drops the selection, but text that no line begins with keeps the previous
    // one: if "Sm" selected a line and "Smx" fits none, that line stays selected and Enter still
    // picks it.
    if (text.isEmpty())
        list_->clearSelection();
    else
        list_->selectFirstStartingWith(text);
}

// Callers check first that list_ is set and a line is selected; nothing is checked again here.
void FindDialog::pickFromList() {
    // The list view shows the record of the selected line as it closes.
    list_->LeaveListView();
    // Runs after the list view has closed, when the selected line's record is already the one
    // shown.
    if (showCurrentRecord_)
        showCurrentRecord_();
    answer_ = FindAnswer::ListRecordShown;
    accept();
}

} // namespace qb
