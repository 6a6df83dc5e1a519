#pragma once

#include "core/Prompter.h"

#include <QList>
#include <QQueue>
#include <QString>

namespace qb::test {

// A prompter for tests: records every message and answers from a queue.
// With the queue empty it answers the first button (Ok, Yes or Retry).
class ScriptedPrompter : public Prompter {
public:
    struct Message {
        QString text;
        Buttons buttons;
        Icon icon;
        QString title;
    };

    Answer ask(const QString& text, Buttons buttons, Icon icon) override;
    void beep() override { ++beeps; }

    void setNextAnswer(Answer a) { answers.enqueue(a); }
    // Texts of all messages so far, in order.
    QStringList texts() const;
    QString lastText() const { return messages.isEmpty() ? QString() : messages.last().text; }

    QList<Message> messages;
    QQueue<Answer> answers;
    int beeps = 0;
};

} // namespace qb::test
