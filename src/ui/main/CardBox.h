#pragma once

#include <QLineEdit>

namespace qb {

class CardKeyGate;

// One single-line record box of the card (`Text2` ... `Text17`, `Text23` ...
// `Text32`). Every key press, and every edit that does not come from a key
// (context menu, middle-click paste, input method), first goes through the
// card's key gate, which may swallow it. Tab and Shift+Tab keep Qt's focus
// handling: they change no text and need no claim.
class CardBox : public QLineEdit {
    Q_OBJECT
public:
    // `index` is the box's index into cardFields().
    CardBox(int index, CardKeyGate& gate, QWidget* parent = nullptr);
    int index() const { return index_; }

    // The most characters the user may type (0: the widget's own limit).
    void setLimit(int limit);
    int limit() const { return limit_; }
    // Shows a record's text. A stored text longer than the limit is shown
    // whole (the limit then stands at its length), never cut.
    void setCardText(const QString& text);

signals:
    // After every key release in the box.
    void keyReleased();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int index_;
    CardKeyGate& gate_;
    int limit_ = 0;
};

} // namespace qb
