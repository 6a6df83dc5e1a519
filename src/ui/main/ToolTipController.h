#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>

class QTimer;
class QWidget;

namespace qb {

class AppState;
class ToolTipWindow;

// The toolbar's tooltips. Widgets report a number when the pointer moves
// over them (watch()): the toolbar buttons 1 to 13, the gaps of the toolbar,
// the card picture and the window's background 0, the three side tabs 14 to
// 16. The number of the area under the pointer is ToolTipId.
//
// While no tooltip is shown, the pointer reaching a button starts a wait of
// about a second; if the pointer is then on a button, its text is shown in
// the tooltip window under the pointer. While a tooltip is shown, moving onto
// another button changes the text and place at once, and moving onto an area
// reporting 0 or a side tab hides it at once. Widgets that report nothing
// (text boxes, the tabs, the menu bar) leave the tooltip as it is. The
// tooltip also goes when a watched window is hidden.
//
// Tooltips work only while the tooltip switch is on: the fourth and last
// character of the setting "Address Format" is "1".
//
// Its objectName is `tooltips`.
class ToolTipController : public QObject {
    Q_OBJECT
public:
    // texts: the tooltip text of a number 1 to 13.
    ToolTipController(const AppState& state, std::function<QString(int)> texts,
                      QObject* parent = nullptr);
    ~ToolTipController() override;

    // The wait before a first tooltip shows.
    static constexpr int DelayMs = 1000;

    // `widget` reports `number` whenever the pointer moves over it.
    void watch(QWidget* widget, int number);

    int ToolTipId() const { return toolTipId_; }
    // The number whose tooltip is shown, 0 when none.
    int shownNumber() const { return last_; }
    bool switchOn() const;

    // Shows the tooltip window with `text` under the pointer, or hides it
    // for the empty text; nothing while the switch is off.
    void ShowTooltip(const QString& text);
    void hideTooltip();
    // To be called when the switch may have changed: off hides the tooltip.
    void switchChanged();

    ToolTipWindow* window() const;
    QTimer* delayTimer() const { return delay_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report(int number);
    void delayEnded();

    const AppState& state_;
    std::function<QString(int)> texts_;
    mutable QPointer<ToolTipWindow> window_;
    QTimer* delay_;
    QSet<QObject*> windows_;
    int toolTipId_ = 0;
    int last_ = 0;
};

} // namespace qb
