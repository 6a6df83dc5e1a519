#pragma once

#include <QDialog>

class QLineEdit;

namespace qb {

class AppState;

// "Enter Field Length" (Field_Len): asks the width of one fixed-length field.
// The caller puts the caption into state.ReplyFlag; the dialog empties it when
// it loads and leaves the width as typed there when closed by "&Ok" (or
// Enter); "&Cancel" leaves it empty. An empty box and a text whose number is
// not at least 1 are refused with a message.
class FieldLenDialog : public QDialog {
    Q_OBJECT
public:
    explicit FieldLenDialog(AppState& state, QWidget* parent = nullptr);

    // The prompt for a caption: "Enter Length Of <caption> Field", or
    // "Enter The Number Of Characters To Skip" for "{Discard}".
    static QString promptFor(const QString& caption);

private:
    void ok();

    AppState& state_;
    QLineEdit* text1_;
};

} // namespace qb
