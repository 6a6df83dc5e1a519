/*
 * Asks for one field width in a small modal window and hands the answer back through
 * state_.ReplyFlag, which carries a caption in and the typed text out. The constructor takes the
 * caption and empties the flag, and ok() alone writes it again, after checking the text. A caller
 * therefore has to set the flag before constructing the dialog and read it after the dialog has
 * closed.
 */
#include "import/widgets/FieldLenDialog.h"

#include "core/AppState.h"
#include "data/FieldCaptions.h"
#include "import/TextFieldCutting.h"
#include "import/widgets/ImportDialogParts.h"
#include "widgets/ScreenCentre.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qb {

using namespace importui;

QString FieldLenDialog::promptFor(const QString& caption) {
    if (caption == DiscardCaption)
        return QStringLiteral("Enter The Number Of Characters To Skip");
    return QStringLiteral("Enter Length Of ") + caption + QStringLiteral(" Field");
}

FieldLenDialog::FieldLenDialog(AppState& state, QWidget* parent) : QDialog(parent), state_(state) {
    setUpDialog(this, "Field_Len", QStringLiteral("Enter Field Length"), true);
    const QString caption = state_.ReplyFlag;
    // The caption must be copied before this. Cancelling writes nothing, so the flag emptied here
    // is what tells the caller that no width was given.
    state_.ReplyFlag.clear();

    label(this, "Label1", promptFor(caption), 12, 12, 276);
    text1_ = new QLineEdit(this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setGeometry(12, 36, 80, 22);
    // Four characters keep the largest width that can be typed at 9999.
    text1_->setMaxLength(4);
    connect(text1_, &QLineEdit::returnPressed, this, &FieldLenDialog::ok);

    QPushButton* ok = button(this, "Command2", QStringLiteral("&Ok"), 100, 74, 90);
    QPushButton* cancel = button(this, "Command1", QStringLiteral("&Cancel"), 198, 74, 90);
    connect(ok, &QPushButton::clicked, this, &FieldLenDialog::ok);
    connect(cancel, &QPushButton::clicked, this, &FieldLenDialog::reject);

    setFixedSize(300, 110);
    centreOnScreen(*this);
    text1_->setFocus();
}

void FieldLenDialog::ok() {
    const QString text = text1_->text();
    if (text.isEmpty()) {
        state_.prompter->notify(QStringLiteral("A Number Must Be Entered"));
        text1_->setFocus();
        return;
    }
    // A width must be a whole number of at least one character; the text
    // counts by the number it starts with ("12abc" is 12).
    if (LeadingNumber(text) < 1) {
        state_.prompter->notify(QStringLiteral("Enter A Numeric Value Only"));
        text1_->clear();
        text1_->setFocus();
        return;
    }
    // Passed on as typed, so "12abc" arrives with its letters and the receiver has to take the
    // leading number again.
    state_.ReplyFlag = text;
    accept();
}

} // namespace qb
