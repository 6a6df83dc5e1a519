#pragma once

#include <QObject>
#include <functional>

class QLineEdit;

namespace qb {

class AlphabetTabStrip;

// What the alphabet tabs do: a click on a tab jumps to its letter (the
// record list's JumpToLetter with the tab's caption) and then highlights the
// clicked tab, even when the jump moved on to a later letter; every key
// release in the surname box highlights the tab of the box's text.
class AlphabetTabController : public QObject {
    Q_OBJECT
public:
    AlphabetTabController(AlphabetTabStrip& tabs,
                          std::function<void(const QString& letter)> jumpToLetter,
                          QObject* parent = nullptr);

    // The surname box (Text4) whose typing moves the highlight.
    void watchSurnameBox(QLineEdit* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AlphabetTabStrip& tabs_;
    std::function<void(const QString&)> jump_;
    QLineEdit* surname_ = nullptr;
};

} // namespace qb
