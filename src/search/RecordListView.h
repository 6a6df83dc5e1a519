#pragma once

#include <QString>
#include <optional>

namespace qb {

// What the Find dialog needs of the main window's record list (List1) when
// it works as a type-ahead picker over it. The main window's list view
// implements it.
class RecordListView {
public:
    virtual ~RecordListView() = default;

    // Whether the list view is what the main window shows now.
    virtual bool isListViewShown() const = 0;
    // Selects the first line, searched from the top, that begins with text
    // (letter case ignored) and scrolls so that it is the top line shown.
    // When no line begins with text the selection stays as it was.
    virtual void selectFirstStartingWith(const QString& text) = 0;
    // Leaves no line selected and scrolls to the top.
    virtual void clearSelection() = 0;
    // The selected line, or nothing when no line is selected.
    virtual std::optional<QString> selectedLine() const = 0;
    // Goes back to the record view: shows the record of the selected line (if
    // any), hides the list panes, enables the menu items the list view
    // disabled and hides the list view's banner.
    virtual void LeaveListView() = 0;
};

} // namespace qb
