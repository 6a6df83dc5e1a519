#pragma once

#include "app/DialogHost.h"

class QWidget;

namespace qb {

// The window layer's DialogHost: opens the real modal dialogs over `parent`.
class WidgetDialogHost : public DialogHost {
public:
    explicit WidgetDialogHost(QWidget* parent = nullptr) : parent_(parent) {}

    void setParent(QWidget* parent) { parent_ = parent; }

    void showCreateDialog(AppState& state) override;
    void showNetLocn(AppState& state) override;
    void showFileChooser(AppState& state) override;
    void processEvents() override;

private:
    QWidget* parent_;
};

} // namespace qb
