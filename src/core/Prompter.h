#pragma once

#include <QString>

namespace qb {

// Every message box of the program goes through a Prompter: the desktop form
// shows a QMessageBox, the test form records the message and answers from a queue.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class Icon { None, Information, Exclamation, Question, Critical };
enum class Answer { Ok, Cancel, Yes, No, Retry };

class Prompter {
public:
    virtual ~Prompter() = default;
    // Shows text (line breaks are "\n") with the given buttons and icon under
    // the title "Quillbox" and returns the button pressed.
    virtual Answer ask(const QString& text, Buttons buttons, Icon icon) = 0;
    // Exclamation notice with OK, the commonest message of the program.
    void notify(const QString& text) { ask(text, Buttons::Ok, Icon::Exclamation); }
    // The short system sound of a refused action.
    virtual void beep() {}

    static QString title() { return QStringLiteral("Quillbox"); }
};

} // namespace qb
