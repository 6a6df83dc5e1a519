#pragma once

#include "core/FindAnswer.h"
#include "search/FindMatchingRecords.h"

#include <QDialog>
#include <QFont>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qb {

class AppState;
class RecordListView;

// The Find dialog (Findrec, "Find An Address").
//
// Search mode (the main window shows one record): the user types a surname or
// company name into Text1, chooses "Containing" or "Matching" (or "Anywhere",
// Option5: every field, through the search index) and "Address" or
// "Telephone" for the result lines, and "&Ok" or Enter searches the main
// recordset (FindMatchingRecords). One match is shown at once; several are
// offered in the Record Selection window. The answer is RecordShown when a
// record is shown, NoChoice after "&Cancel" or when the chosen record is gone.
//
// List mode (the main window's record list is shown): Text2 selects the
// first list line beginning with what is typed; Enter or "&Select" leaves the
// list view on that line's record (ListRecordShown); "&Close" is NoChoice.
class FindDialog : public QDialog {
    Q_OBJECT
public:
    // showCurrentRecord shows the main recordset's current record on the
    // card (RecordOperations::ShowCurrentRecord). list: the main window's
    // record list; list mode when it is given and shown.
    FindDialog(AppState& state, std::function<void()> showCurrentRecord, RecordListView* list,
               QWidget* parent = nullptr);

    static FindAnswer run(AppState& state, std::function<void()> showCurrentRecord,
                          RecordListView* list = nullptr, QWidget* parent = nullptr);

    bool listMode() const { return listMode_; }
    // How the dialog ended; NoChoice while it is open.
    FindAnswer answer() const { return answer_; }

    // Bold sans-serif 8.25 pt, the font of this dialog and its result list.
    static QFont dialogFont();
    // Measures texts in twips in dialogFont() on this screen (15 to a pixel
    // at 96 dpi).
    static TextWidthFn textWidth();

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void command1Clicked();
    void runSearch();
    // The record found or picked, shown: RecordShown, or NoChoice when it
    // could not be shown (the user was told).
    FindAnswer showChosenRecord(const QString& number);
    void text2Changed(const QString& text);
    void pickFromList();

    AppState& state_;
    std::function<void()> showCurrentRecord_;
    RecordListView* list_;
    bool listMode_ = false;
    FindAnswer answer_ = FindAnswer::NoChoice;
    bool searching_ = false;
    bool closeRequested_ = false;

    QLabel* label1_ = nullptr;
    QLineEdit* text1_ = nullptr;
    QLineEdit* text2_ = nullptr;
    QRadioButton* option1_ = nullptr;
    QRadioButton* option2_ = nullptr;
    QRadioButton* option5_ = nullptr;
    QGroupBox* frame2_ = nullptr;
    QRadioButton* option3_ = nullptr;
    QRadioButton* option4_ = nullptr;
    QPushButton* command1_ = nullptr;
    QPushButton* command2_ = nullptr;
};

} // namespace qb
