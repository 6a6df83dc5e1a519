/*
 * Builds the toolbar from a table and runs the command attached to each button. The constructor
 * makes buttons and gaps from Specs and installs itself as their event filter. eventFilter takes
 * over the mouse: a left press goes to press(), which checks the view, shows the pressed picture
 * and calls the command. The picture goes away either when the command ends or on release, as the
 * table says, and heldDown_ links a release to the press it belongs to.
 */
#include "ui/main/MainToolbar.h"

#include "core/AppState.h"
#include "core/Hourglass.h"
#include "ui/main/ToolTipController.h"
#include "ui/main/ToolbarButton.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>

namespace qb {

namespace {

// The view of the main window in which a button works; worksInView compares it with listView_.
enum class View { Record, List, Both };

struct ButtonSpec {
    ToolId id;
    const char* hotArea;
    const char* pressedPicture;
    const char* tooltip;
    View view;
    bool hiddenOnRelease; // else at the end of the command
};

// The row order does double duty. It is the order on screen, and spec() looks rows up by the value
// of ToolId, so a new row must stand at the position of its id. Tooltip numbers also follow it,
// counted from 1.
const std::array<ButtonSpec, ToolCount> Specs{{
    {ToolId::Save, "Image6_1", "Image6_0", "Save Current Record", View::Record, true},
    {ToolId::Delete, "Image5_0", "Image5_1", "Delete Current Record", View::Both, false},
    {ToolId::New, "Image8_0", "Image8_1", "Create New Record", View::Record, true},
    {ToolId::First, "Image9_0", "Image9_1", "Move To First Record", View::Record, true},
    {ToolId::Previous, "Image11_0", "Image11_1", "Move To Previous Record", View::Record, true},
    {ToolId::Next, "Image10_0", "Image10_1", "Move To Next Record", View::Record, true},
    {ToolId::Last, "Image12_0", "Image12_1", "Move To Last Record", View::Record, true},
    {ToolId::Find, "Image13_0", "Image13_1", "Find A Record", View::Both, false},
    {ToolId::Print, "Image7_0", "Image7_1", "Print Record Details", View::Both, false},
    {ToolId::Refresh, "Image17_0", "Image18", "Refresh The List", View::List, true},
    {ToolId::Details, "Image14_0", "Image14_1", "Display Record Details", View::List, false},
    {ToolId::List, "Image15_0", "Image15_1", "Display Records As A List", View::Record, false},
    {ToolId::Minimise, "Image16_1", "Image16_0", "Minimise Main Window", View::Both, false},
}};

// The narrow gaps follow these buttons.
constexpr std::array<ToolId, 5> GapAfter{ToolId::New, ToolId::Last, ToolId::Find, ToolId::Print,
                                         ToolId::Refresh};
constexpr int GapWidth = 6;

const ButtonSpec& spec(ToolId id) {
    return Specs[int(id)];
}

// Gaps are real widgets rather than layout spacing so that the tooltip controller can watch them.
QWidget* gapArea(const QString& name, QWidget* parent) {
    auto* gap = new QWidget(parent);
    gap->setObjectName(name);
    return gap;
}

} // namespace

MainToolbar::MainToolbar(const AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("toolbar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Names the narrow gaps from left to right, Image20 after New up to Image24 after Refresh.
    int gapNumber = 20;
    for (const ButtonSpec& s : Specs) {
        auto* button = new ToolbarButton(s.id, QLatin1String(s.hotArea),
                                         QLatin1String(s.pressedPicture), this);
        button->installEventFilter(this);
        buttons_[int(s.id)] = button;
        // The stretching area takes the spare width and so pushes Minimise to the right end.
        if (s.id == ToolId::Minimise) {
            QWidget* stretch = gapArea(QStringLiteral("Image19"), this);
            row->addWidget(stretch, 1);
            gaps_ << stretch;
        }
        row->addWidget(button);
        if (std::find(GapAfter.begin(), GapAfter.end(), s.id) != GapAfter.end()) {
            QWidget* gap = gapArea(QStringLiteral("Image%1").arg(gapNumber++), this);
            gap->setFixedWidth(GapWidth);
            row->addWidget(gap);
            gaps_ << gap;
        }
    }
    setListView(false);
}

void MainToolbar::addSearchBox(QWidget* box) {
    auto* row = static_cast<QHBoxLayout*>(layout());
    // Minimise sits at index 18 at first, after 12 buttons, 5 gaps and the stretch. The box takes
    // 18, the spacing 19, and Minimise moves to 20.
    const int at = row->indexOf(button(ToolId::Minimise));
    row->insertWidget(at, box, 0, Qt::AlignVCenter);
    row->insertSpacing(at + 1, GapWidth);
}

void MainToolbar::setCommand(ToolId id, std::function<void()> command) {
    commands_[int(id)] = std::move(command);
}

void MainToolbar::setListView(bool listView) {
    // Set first, because worksInView reads it in the loop.
    listView_ = listView;
    for (ToolbarButton* b : buttons_)
        b->setAvailable(worksInView(b->id()));
}

bool MainToolbar::worksInView(ToolId id) const {
    switch (spec(id).view) {
    case View::Record:
        return !listView_;
    case View::List:
        return listView_;
    case View::Both:
        break;
    }
    return true;
}

void MainToolbar::setPressedPicture(ToolId id, bool shown) {
    button(id)->setPressed(shown);
}

void MainToolbar::reportTooltipsTo(ToolTipController& tooltips) {
    // Number 0 has no text in tooltipText, while button i reports i + 1, so Save is 1.
    tooltips.watch(this, 0);
    for (QWidget* gap : gaps_)
        tooltips.watch(gap, 0);
    for (int i = 0; i < ToolCount; ++i)
        tooltips.watch(buttons_[i], i + 1);
}

QString MainToolbar::tooltipText(int number) {
    if (number < 1 || number > ToolCount)
        return QString();
    return QLatin1String(Specs[number - 1].tooltip);
}

// Runs a button's command if the current view allows it. A picture marked hiddenOnRelease stays
// after the command as long as the left button is down, and eventFilter then removes it.
void MainToolbar::press(ToolbarButton* button) {
    const ToolId id = button->id();
    if (!worksInView(id))
        return;
    // A second refresh is ignored while the list is being built or the button still shows as
    // pressed.
    if (id == ToolId::Refresh && (state_.listBuilding || button->isPressed()))
        return;
    button->setPressed(true);
    // Set before the command runs, since a command that opens a dialog handles events itself and
    // the release may arrive in the middle of it.
    heldDown_ = button;
    // Becomes null if the command destroys the button, which is then left alone.
    QPointer<ToolbarButton> guard(button);
    if (const auto& command = commands_[int(id)]) {
        if (id == ToolId::Print) {
            // Lives only for this block, so the wait pointer goes when the command returns.
            Hourglass hourglass;
            command();
        } else {
            command();
        }
    }
    if (!guard)
        return;
    // A release that went elsewhere meanwhile (to a message box) hides it too.
    if (!spec(id).hiddenOnRelease || !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        guard->setPressed(false);
}

bool MainToolbar::eventFilter(QObject* watched, QEvent* event) {
    auto* button = qobject_cast<ToolbarButton*>(watched);
    // Only buttons registered in buttons_ are handled; other watched objects take the normal path.
    if (!button || !buttons_.at(int(button->id())) || buttons_[int(button->id())] != button)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt delivers the second press of a quick pair as a double click, so without this case every
    // other fast click on Next would be lost.
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            press(button);
        // Swallows presses of the other mouse buttons too, so the ToolbarButton does not see them.
        return true;
    case QEvent::MouseButtonRelease:
        // Only the release of a press that took effect hides the picture: a
        // build's Image18 stays while the build runs.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && heldDown_ == button) {
            // Forgets the press, so that a later stray release changes nothing.
            heldDown_ = nullptr;
            if (spec(button->id()).hiddenOnRelease)
                button->setPressed(false);
        }
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qb
