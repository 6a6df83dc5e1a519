#pragma once

#include <QWidget>
#include <array>

class QFrame;
class QLabel;

namespace qb {

// The row of alphabet tabs above the card: `Label1_0` ... `Label1_25`
// captioned "A" to "Z" and `Label1_26` captioned "Other", each with a short
// line beneath it (`Line1_0` ... `Line1_26`). The highlighted tab has a red
// caption and a grey line, so it opens into the card; the others are black
// with a white line.
//
// What a click does (jumping to a letter) belongs to the record list and
// tabs logic, which connects to tabClicked().
class AlphabetTabStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int TabCount = 27;
    static constexpr int OtherTab = 26;

    explicit AlphabetTabStrip(QWidget* parent = nullptr);

    // Colours the tabs for tab index 0..26 (any other value: none highlighted).
    void HighlightAlphabetTab(int index);
    int highlighted() const { return highlighted_; }

    QLabel* tab(int index) const { return tabs_.at(index); }
    QFrame* line(int index) const { return lines_.at(index); }

signals:
    // A tab was clicked with the left button; `caption` is "A".."Z" or "Other".
    void tabClicked(int index, const QString& caption);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<QLabel*, TabCount> tabs_{};
    std::array<QFrame*, TabCount> lines_{};
    int highlighted_ = -1;
};

} // namespace qb
