/*
 * Turns pointer movement over numbered widgets into tooltips. The event filter passes a widget's
 * number to report(), which either starts the delay timer or, while a tooltip is up, changes or
 * hides it at once; delayEnded() shows the first one. Two numbers carry the state: toolTipId_ is
 * the area last reported, last_ the button whose tooltip is shown.
 */
#include "ui/main/ToolTipController.h"

#include "core/AppState.h"
#include "ui/main/ToolTipWindow.h"

#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

namespace qb {

namespace {

const char* const NumberProperty = "toolTipNumber";

bool isButton(int number) {
    return number >= 1 && number <= 13;
}

} // namespace

// Keeps a reference to state, which must outlive the controller; the switch is read from it afresh
// at each use.
ToolTipController::ToolTipController(const AppState& state, std::function<QString(int)> texts,
                                     QObject* parent)
    : QObject(parent), state_(state), texts_(std::move(texts)), delay_(new QTimer(this)) {
    setObjectName(QStringLiteral("tooltips"));
    delay_->setObjectName(QStringLiteral("tooltipDelay"));
    delay_->setSingleShot(true);
    delay_->setInterval(DelayMs);
    connect(delay_, &QTimer::timeout, this, &ToolTipController::delayEnded);
}

ToolTipController::~ToolTipController() {
    // The window is created without a parent, so nothing else in this class frees it. The QPointer
    // is null if it was never made or is already gone.
    delete window_.data();
}

bool ToolTipController::switchOn() const {
    const QString& format = state_.settings.AddressFormat;
    return format.size() >= 4 && format.at(3) == QLatin1Char('1');
}

ToolTipWindow* ToolTipController::window() const {
    if (!window_)
        window_ = new ToolTipWindow;
    return window_;
}

// The top-level window is looked up once, here, so the widget must already stand in its final
// window.
void ToolTipController::watch(QWidget* widget, int number) {
    widget->setProperty(NumberProperty, number);
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
    QWidget* top = widget->window();
    if (top != widget && !windows_.contains(top)) {
        windows_.insert(top);
        top->installEventFilter(this);
        // Drops the address of a destroyed window, so that a later object at the same address is
        // not taken for it.
        connect(top, &QObject::destroyed, this, [this, top] { windows_.remove(top); });
    }
}

// Returns false on every path, so the watched widgets still get their events.
bool ToolTipController::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Hide && windows_.contains(watched)) {
        toolTipId_ = 0;
        hideTooltip();
        return false;
    }
    if (type != QEvent::MouseMove && type != QEvent::Enter)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    const QVariant number = watched->property(NumberProperty);
    if (!widget || !number.isValid())
        return false;
    // Only the area right under the pointer reports: a move over one of its
    // children (which reports for itself, or not at all) is passed up to it
    // by Qt and must not count for it.
    const QPointF at = type == QEvent::MouseMove ? static_cast<QMouseEvent*>(event)->position()
                                                 : static_cast<QEnterEvent*>(event)->position();
    if (widget->childAt(at.toPoint()) != nullptr)
        return false;
    report(number.toInt());
    return false;
}

void ToolTipController::report(int number) {
    toolTipId_ = number;
    if (!switchOn()) {
        hideTooltip();
        return;
    }
    if (last_ != 0) {
        // A tooltip is shown: follow the pointer at once.
        if (number == last_)
            return;
        if (isButton(number)) {
            // Set before ShowTooltip(), which calls hideTooltip() for an empty text and so resets
            // it to 0.
            last_ = number;
            ShowTooltip(texts_(number));
        } else {
            hideTooltip();
        }
        return;
    }
    // A running wait is not restarted: reaching button 3 and, 600 ms later, button 5 shows the
    // text of 5 after 1000 ms in all. Leaving the buttons does not stop it either; delayEnded()
    // checks where the pointer is by then.
    if (isButton(number) && !delay_->isActive())
        delay_->start();
}

void ToolTipController::delayEnded() {
    if (!switchOn() || !isButton(toolTipId_) || last_ == toolTipId_)
        return;
    last_ = toolTipId_;
    ShowTooltip(texts_(toolTipId_));
}

void ToolTipController::ShowTooltip(const QString& text) {
    if (!switchOn())
        return;
    if (text.isEmpty()) {
        hideTooltip();
        return;
    }
    ToolTipWindow* w = window();
    w->hide();
    w->place(text, QCursor::pos());
    w->raise();
    if (toolTipId_ != 0)
        w->show();
}

void ToolTipController::hideTooltip() {
    last_ = 0;
    delay_->stop();
    // Tests the pointer instead of calling window(), which would create a window just to hide it.
    if (window_)
        window_->hide();
}

void ToolTipController::switchChanged() {
    if (!switchOn())
        hideTooltip();
}

} // namespace qb
