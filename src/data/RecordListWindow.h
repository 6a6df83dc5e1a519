#pragma once

#include <QString>

namespace qb {

// What the record list logic asks of the main window. The main window
// implements it over its widgets; the defaults do nothing, so a test
// implements only what it watches.
class RecordListWindow {
public:
    virtual ~RecordListWindow() = default;

    // Lets pending window events run.
    virtual void processEvents() {}
    // One step of the status strip (DrawProgressStrip on Picture1), and
    // emptying it at the end.
    virtual void drawProgress(const QString& /*caption*/, qint64 /*done*/, qint64 /*total*/) {}
    virtual void clearProgress() {}
    // Removes any wait pointer: the build runs in the background.
    virtual void setDefaultPointer() {}

    // Whether the list view is shown (Image101 visible).
    virtual bool isListView() const { return false; }
    // Switches the view. true: show List2 and List1 and the list view's
    // toolbar picture, give List1 the focus, disable "&Preferences",
    // "&Add A New Record", "&Save Current Record", the four move items,
    // "&Backup Database" and "R&estore Database". false: hide the list panes,
    // make the three side tabs visible, give Text2 the focus and enable those
    // items again ("&Preferences" only while no build runs).
    virtual void showListView(bool /*listView*/) {}
    // A list build started (true) or ended (false). The window shows it:
    // the held-down refresh picture while it runs in the list view, and
    // "&Preferences" disabled while it runs.
    virtual void listBuildChanged(bool /*running*/) {}

    // The enhancement run ("&Enhance Data") that was asked for while the
    // start-up build ran.
    virtual void EnhanceAllRecords() {}
};

} // namespace qb
