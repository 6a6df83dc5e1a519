#pragma once

#include "core/Prompter.h"

class QWidget;

namespace qb {

// Shows each message in a QMessageBox titled "Quillbox", with the normal
// pointer while the box is up, centred on the window the user sees: the
// open dialog, else the parent's window when it is shown, else the active or
// any shown window of the program, else the middle of the screen.
class QtPrompter : public Prompter {
public:
    explicit QtPrompter(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    Answer ask(const QString& text, Buttons buttons, Icon icon) override;
    void beep() override;

    // Routes the wait pointer of qb::Hourglass to the application's override cursor.
    static void installHourglass();

    // The window the next message box is centred on (null: the screen).
    QWidget* windowShown() const;

private:
    QWidget* parent_;
};

} // namespace qb
