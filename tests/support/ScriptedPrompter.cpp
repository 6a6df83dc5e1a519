/*
 * Stands in for the user in tests by logging each question and answering it from a queue, or with
 * the agreeing choice once that is empty.
 */
#include "support/ScriptedPrompter.h"

namespace qb::test {

Answer ScriptedPrompter::ask(const QString& text, Buttons buttons, Icon icon) {
    messages.append({text, buttons, icon, Prompter::title()});
    // A queued answer is not matched against the buttons, so it must suit the question.
    if (!answers.isEmpty())
        return answers.dequeue();
    switch (buttons) {
    case Buttons::Ok:
    case Buttons::OkCancel:
        return Answer::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
        return Answer::Yes;
    case Buttons::RetryCancel:
        return Answer::Retry;
    }
    return Answer::Ok;
}

QStringList ScriptedPrompter::texts() const {
    QStringList out;
    for (const auto& m : messages)
        out << m.text;
    return out;
}

} // namespace qb::test
