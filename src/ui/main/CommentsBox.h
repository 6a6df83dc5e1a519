#pragma once

#include <QPlainTextEdit>

namespace qb {

class CardKeyGate;

// The multi-line comments box `Text18` of the card. Keys and edits go
// through the card's key gate like those of the single-line boxes; Enter
// makes a new line and Tab stays in the box.
//
// An untouched box reads back exactly the text it was given, so it never
// differs from its record; an edited one keeps the line-break style of that
// text (carriage return and line feed, or line feed alone).
class CommentsBox : public QPlainTextEdit {
    Q_OBJECT
public:
    CommentsBox(int index, CardKeyGate& gate, QWidget* parent = nullptr);
    int index() const { return index_; }

    QString text() const;
    void setText(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    int index_;
    CardKeyGate& gate_;
    QString given_;
    bool crlf_ = false;
};

} // namespace qb
