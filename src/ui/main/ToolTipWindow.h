#pragma once

#include <QWidget>

class QLabel;

namespace qb {

// The tooltip window `frmHelp`: a small light-yellow window with a thin
// border and no title, never in the task bar and never taking the focus,
// holding one self-sizing label `Label1` in 8.25 pt sans-serif.
class ToolTipWindow : public QWidget {
    Q_OBJECT
public:
    explicit ToolTipWindow(QWidget* parent = nullptr);

    // Puts `text` into the label and places the window with its top edge 18
    // pixels below `pointer` and its left edge 2 pixels left of it, 4 pixels
    // wider and 2 pixels taller than the label. Does not show it.
    void place(const QString& text, const QPoint& pointer);

    QString text() const;
    QLabel* label() const { return label_; }

    static QColor background() { return {255, 255, 128}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* label_;
};

} // namespace qb
