#pragma once

#include "app/Prompter.h"

class QWidget;

namespace qb {

// Shows each message in a QMessageBox titled "Quillbox", with the normal
// pointer while the box is up.
class QtPrompter : public Prompter {
public:
    explicit QtPrompter(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    Answer ask(const QString& text, Buttons buttons, Icon icon) override;
    void beep() override;

    // Routes the wait pointer of qb::Hourglass to the application's override cursor.
    static void installHourglass();

private:
    QWidget* parent_;
};

} // namespace qb
