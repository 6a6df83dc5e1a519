#pragma once

#include "core/DialogHost.h"

class QWidget;

namespace qb {

class RecordListView;

// The window layer's DialogHost: opens the real modal dialogs over `parent`.
class WidgetDialogHost : public DialogHost {
public:
    explicit WidgetDialogHost(QWidget* parent = nullptr) : parent_(parent) {}

    void setParent(QWidget* parent) { parent_ = parent; }
    // The main window's record list, over which the Find dialog works as a
    // type-ahead picker while the list view is shown.
    void setRecordListView(RecordListView* list) { recordList_ = list; }

    void showCreateDialog(AppState& state, ExtraFieldsMode mode) override;
    bool showNetLocn(AppState& state) override;
    QString chooseFile(AppState& state, const FileChoiceRequest& request) override;
    // The Find dialog; the record it chooses is shown through
    // state.shownRecord.
    FindAnswer findRecord(AppState& state) override;
    void processEvents() override;

private:
    QWidget* parent_;
    RecordListView* recordList_ = nullptr;
};

} // namespace qb
