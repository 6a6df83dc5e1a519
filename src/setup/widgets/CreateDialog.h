#pragma once

#include "core/DialogHost.h"

#include <QDialog>
#include <array>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qb {

class AppState;
class ProgressStrip;

// The extra-field definitions dialog "Create": ten rows of caption box
// (Text1..Text10, at most 15 characters), length box (Text11..Text20, at most
// 3 characters) and "Clear Data" check box (Check1..Check10), the main button
// Command1, "Cancel" (Command2) and the progress strip Picture1.
//
// - Create mode ("&Create Database", no Cancel, the "Clear Data" column cut
//   off): the button checks that every caption has a length greater than 0 and
//   leaves the ten definitions in state.extraFields ("#NOT USED#" / "0" for a
//   row without a caption), then closes the dialog. The dialog cannot be
//   closed any other way.
// - Modify mode ("Modify Database", Cancel shown): the boxes show the
//   definitions of state.header; the button changes the extra fields of the
//   database reserved for this program (ModifyDatabaseStructure) and closes
//   the dialog when the database was replaced or kept; a refused length or a
//   failed copy leaves it open and enabled.
class CreateDialog : public QDialog {
    Q_OBJECT
public:
    CreateDialog(AppState& state, ExtraFieldsMode mode, QWidget* parent = nullptr);

    // Shows the dialog modally.
    static void run(AppState& state, ExtraFieldsMode mode, QWidget* parent = nullptr);

    bool modifyMode() const { return modifyMode_; }
    // Row n = 1..10.
    QLineEdit* captionBox(int n) const { return captions_.at(n - 1); }
    QLineEdit* lengthBox(int n) const { return lengths_.at(n - 1); }
    QCheckBox* clearDataBox(int n) const { return clearData_.at(n - 1); }
    ProgressStrip* progressStrip() const { return picture1_; }
    AppState& state() const { return state_; }

    // Replaces the restructuring the main button runs in modify mode, with
    // the dialog disabled and the wait pointer shown; it closes the dialog when
    // done (or leaves it open, and the dialog is enabled again). Unset, the
    // button runs ModifyDatabaseStructure.
    static std::function<void(CreateDialog&)>& modifyDatabaseStructure();

public slots:
    void reject() override;

private:
    void command1Clicked();
    void createModeFinish();
    void loadModifyMode();
    void runModifyDatabaseStructure();

    AppState& state_;
    bool modifyMode_;
    std::array<QLineEdit*, 10> captions_{};
    std::array<QLineEdit*, 10> lengths_{};
    std::array<QCheckBox*, 10> clearData_{};
    QPushButton* command1_ = nullptr;
    QPushButton* command2_ = nullptr;
    ProgressStrip* picture1_ = nullptr;
    QLineEdit* focusAfterModify_ = nullptr;
};

} // namespace qb
