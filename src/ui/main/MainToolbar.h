#pragma once

#include "ui/main/ToolbarPictures.h"

#include <QWidget>
#include <array>
#include <functional>

namespace qb {

class AppState;
class ToolbarButton;
class ToolTipController;

// The main window's toolbar: thirteen picture buttons in groups, left to
// right save, delete, new | first, previous, next, last | find | print |
// refresh | record details, list, then an empty stretch and the minimise
// button at the right end.
//
// Hot areas and held-down pictures keep their names: `Image6_1` / `Image6_0`
// (save), `Image5_0` / `Image5_1` (delete), `Image8_0` (new), `Image9_0`
// (first), `Image11_0` (previous), `Image10_0` (next), `Image12_0` (last),
// `Image13_0` (find), `Image7_0` (print), `Image17_0` / `Image18` (refresh),
// `Image14_0` (record details), `Image15_0` (list), `Image16_1` / `Image16_0`
// (minimise); the other held-down pictures are the hot area's name with the
// other element. The gaps between the groups are `Image20` ... `Image24`, the
// stretch before the minimise button `Image19`.
//
// A button reacts to the left mouse button only, and only in a view in which
// it works (the others are drawn greyed and do nothing at all): going down it
// shows its held-down picture and runs its command. The held-down picture goes
// when the button is released (save, new, the moves, refresh) or when the
// command ends (delete, find, print, record details, list, minimise). Refresh
// also does nothing while a list build runs or its picture Image18 is shown.
class MainToolbar : public QWidget {
    Q_OBJECT
public:
    explicit MainToolbar(const AppState& state, QWidget* parent = nullptr);

    // The command of a button. Print runs under the wait pointer.
    void setCommand(ToolId id, std::function<void()> command);

    // Puts `box` (the search box) at the right end, before the minimise
    // button.
    void addSearchBox(QWidget* box);

    // The view the buttons work for (the list view when true).
    void setListView(bool listView);
    bool isListView() const { return listView_; }

    ToolbarButton* button(ToolId id) const { return buttons_.at(int(id)); }
    // Whether a button works in the shown view.
    bool worksInView(ToolId id) const;

    // Shows or hides a button's held-down picture.
    void setPressedPicture(ToolId id, bool shown);
    void hidePressedPicture(ToolId id) { setPressedPicture(id, false); }

    // Lets the tooltips know the buttons (numbers 1 to 13) and the gaps and
    // the toolbar's own background (0).
    void reportTooltipsTo(ToolTipController& tooltips);

    // The tooltip texts by number, 1 to 13 ("" for any other).
    static QString tooltipText(int number);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void press(ToolbarButton* button);

    const AppState& state_;
    std::array<ToolbarButton*, ToolCount> buttons_{};
    std::array<std::function<void()>, ToolCount> commands_;
    QList<QWidget*> gaps_;
    ToolbarButton* heldDown_ = nullptr; // the button whose press took effect
    bool listView_ = false;
};

} // namespace qb
