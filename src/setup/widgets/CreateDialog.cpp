#include "setup/widgets/CreateDialog.h"

#include "core/AppState.h"
#include "core/Hourglass.h"
#include "core/NumericValue.h"
#include "core/Twips.h"
#include "data/ModifyDatabaseStructure.h"
#include "widgets/ProgressStrip.h"
#include "widgets/ScreenCentre.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <optional>

namespace qb {

namespace {

const QString CreateCaption = QStringLiteral("&Create Database");

// Client sizes: full form, and the create-mode form that cuts off the
// "Clear Data" column.
constexpr int FullWidth = twipsToPixels(5235), FullHeight = twipsToPixels(5010);
constexpr int CreateWidth = twipsToPixels(4290), CreateHeight = twipsToPixels(4965);

// Layout (pixels).
constexpr int Margin = 8;
constexpr int HeadingTop = 46;
constexpr int RowTop = 64;
constexpr int RowStep = 22;
constexpr int RowHeight = 20;
constexpr int CaptionLeft = Margin, CaptionWidth = 156;
constexpr int LengthLeft = 172, LengthWidth = 40;
constexpr int ClearLeft = CreateWidth, ClearWidth = 62;
constexpr int ButtonTop = RowTop + 10 * RowStep + 6;
constexpr int ButtonWidth = 97, ButtonHeight = 25;
constexpr int StripHeight = 14;

// The width a title bar needs to show `title` whole: the text in the window
// title font, bold as window managers draw it, with room for the window
// icon and a button at its sides.
int titleBarWidth(const QString& title) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    constexpr int IconAndButtons = 96;
    return QFontMetrics(font).horizontalAdvance(title) + IconAndButtons;
}

} // namespace

CreateDialog::CreateDialog(AppState& state, ExtraFieldsMode mode, QWidget* parent)
    : QDialog(parent), state_(state), modifyMode_(mode == ExtraFieldsMode::Modify) {
    setObjectName(QStringLiteral("Create"));
    setWindowTitle(QStringLiteral("Create New Quillbox Database"));
    // A fixed dialog without control box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    QFont f = font();
    f.setPointSizeF(8.25);
    setFont(f);
    QFont bold = f;
    bold.setBold(true);

    auto* label1 = new QLabel(
        QStringLiteral(
            "You may specify up to 10 extra pieces of data to be stored within the database."),
        this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setFont(bold);
    label1->setWordWrap(true);
    label1->setGeometry(Margin, 6, CreateWidth - 2 * Margin, 36);

    auto heading = [&](const char* name, const QString& text, int left, int width) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(left, HeadingTop, width, 16);
        return l;
    };
    heading("Label2", QStringLiteral("Description"), CaptionLeft, CaptionWidth);
    heading("Label3", QStringLiteral("Length"), LengthLeft, LengthWidth + 10);
    QLabel* label4 = heading("Label4", QStringLiteral("Clear Data"), ClearLeft, ClearWidth);

    for (int i = 0; i < 10; ++i) {
        const int top = RowTop + i * RowStep;
        auto* caption = new QLineEdit(this);
        caption->setObjectName(QStringLiteral("Text%1").arg(i + 1));
        caption->setMaxLength(15);
        caption->setGeometry(CaptionLeft, top, CaptionWidth, RowHeight);
        captions_[i] = caption;

        auto* length = new QLineEdit(this);
        length->setObjectName(QStringLiteral("Text%1").arg(i + 11));
        length->setMaxLength(3);
        length->setGeometry(LengthLeft, top, LengthWidth, RowHeight);
        lengths_[i] = length;

        auto* check = new QCheckBox(this);
        check->setObjectName(QStringLiteral("Check%1").arg(i + 1));
        check->setGeometry(ClearLeft + (ClearWidth - 16) / 2, top, 18, RowHeight);
        clearData_[i] = check;
    }

    command1_ = new QPushButton(CreateCaption, this);
    command1_->setObjectName(QStringLiteral("Command1"));
    command2_ = new QPushButton(QStringLiteral("Cancel"), this);
    command2_->setObjectName(QStringLiteral("Command2"));
    for (QPushButton* b : {command1_, command2_}) {
        // Enter in a box does not press a button by surprise.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(command1_, &QPushButton::clicked, this, &CreateDialog::command1Clicked);
    connect(command2_, &QPushButton::clicked, this, &QDialog::reject);

    // Grey, fore colour &H00000080&, drawn in not-xor mode.
    picture1_ = new ProgressStrip(this);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    picture1_->setGeometry(0, FullHeight - StripHeight, FullWidth, StripHeight);

    // Tab order along the rows.
    QWidget* previous = nullptr;
    for (int i = 0; i < 10; ++i) {
        for (QWidget* w : {static_cast<QWidget*>(captions_[i]), static_cast<QWidget*>(lengths_[i]),
                           static_cast<QWidget*>(clearData_[i])}) {
            if (previous)
                setTabOrder(previous, w);
            previous = w;
        }
    }
    setTabOrder(previous, command2_);
    setTabOrder(command2_, command1_);

    // The buttons stand where the form puts them, moved left only as far as
    // their captions need to stay inside the dialog.
    auto place = [](QPushButton* b, int left, int dialogWidth) {
        const int w = std::max(ButtonWidth, b->sizeHint().width());
        b->setGeometry(std::min(left, dialogWidth - Margin / 2 - w), ButtonTop, w, ButtonHeight);
    };
    if (modifyMode_) {
        loadModifyMode();
        command1_->setText(QStringLiteral("Modify Database"));
        setWindowTitle(QStringLiteral("Modify Quillbox Database Extra Fields"));
        // Wider than the form where the title needs it, so it shows whole.
        const int width = std::max(FullWidth, titleBarWidth(windowTitle()));
        place(command1_, twipsToPixels(3810), width);
        place(command2_, command1_->x() - Margin - ButtonWidth, width);
        picture1_->setGeometry(0, FullHeight - StripHeight, width, StripHeight);
        setFixedSize(width, FullHeight);
    } else {
        // The "Clear Data" column lies beyond the dialog's edge: hidden, so
        // that Tab never takes the focus where nobody can see it.
        label4->hide();
        for (QCheckBox* check : clearData_)
            check->hide();
        command2_->hide();
        const int width = std::max(CreateWidth, titleBarWidth(windowTitle()));
        place(command1_, twipsToPixels(2715), width);
        picture1_->setGeometry(0, FullHeight - StripHeight, std::max(width, FullWidth),
                               StripHeight);
        setFixedSize(width, CreateHeight);
    }

    // Centred on the screen.
    centreOnScreen(*this);
    captions_[0]->setFocus();
}

void CreateDialog::run(AppState& state, ExtraFieldsMode mode, QWidget* parent) {
    CreateDialog dialog(state, mode, parent);
    dialog.exec();
}

std::function<void(CreateDialog&)>& CreateDialog::modifyDatabaseStructure() {
    static std::function<void(CreateDialog&)> hook;
    return hook;
}

void CreateDialog::loadModifyMode() {
    for (int i = 0; i < 10; ++i) {
        const QString caption = state_.header.XF[i];
        if (caption == NotUsed) {
            captions_[i]->setText(QString());
            lengths_[i]->setText(QStringLiteral("0"));
        } else {
            captions_[i]->setText(caption);
            lengths_[i]->setText(QString::number(state_.header.XFL[i]));
        }
    }
}

void CreateDialog::reject() {
    // Only modify mode can be left without a result: create mode has no
    // Cancel and no close box, and Escape does nothing there.
    if (modifyMode_)
        QDialog::reject();
}

void CreateDialog::command1Clicked() {
    setEnabled(false);
    if (command1_->text() == CreateCaption) {
        createModeFinish();
        return;
    }
    focusAfterModify_ = nullptr;
    {
        Hourglass hourglass;
        if (modifyDatabaseStructure())
            modifyDatabaseStructure()(*this);
        else
            runModifyDatabaseStructure();
    }
    if (isVisible() && result() == 0) {
        setEnabled(true);
        if (focusAfterModify_)
            focusAfterModify_->setFocus();
    }
}

void CreateDialog::runModifyDatabaseStructure() {
    StructureForm form;
    for (int i = 0; i < 10; ++i) {
        form.captions[i] = captions_[i]->text();
        form.lengths[i] = lengths_[i]->text();
        form.clearData[i] = clearData_[i]->isChecked();
    }
    form.focusLength = [this](int n) { focusAfterModify_ = lengths_.at(n - 1); };
    form.drawProgress = [this](const QString& caption, qint64 done, qint64 total) {
        DrawProgressStrip(*picture1_, caption, done, total);
    };
    form.processEvents = [] { QCoreApplication::processEvents(); };
    const ModifyOutcome outcome = ModifyDatabaseStructure(state_, form);
    picture1_->clear();
    if (outcome == ModifyOutcome::Replaced || outcome == ModifyOutcome::Kept)
        accept();
}

void CreateDialog::createModeFinish() {
    std::optional<Hourglass> hourglass(std::in_place);
    std::array<ExtraFieldDefinition, 10> definitions; // all "#NOT USED#" / "0"
    for (int i = 0; i < 10; ++i) {
        // A caption of blanks only would never show: the row is unused.
        const QString caption = captions_[i]->text().trimmed();
        if (caption.isEmpty())
            continue;
        const int length = static_cast<int>(numericValue(lengths_[i]->text()));
        if (length <= 0) {
            hourglass.reset();
            state_.prompter->notify(
                QStringLiteral("A Field Length Must Be Specified For Extra Fields"));
            setEnabled(true);
            lengths_[i]->setFocus();
            return;
        }
        definitions[i].caption = caption;
        definitions[i].length = QString::number(length);
    }
    state_.extraFields = definitions;
    hourglass.reset();
    setEnabled(true);
    accept();
}

} // namespace qb
