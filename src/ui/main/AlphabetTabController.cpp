/*
 * Links the tab strip to the jump callback and to the surname box. A tab click travels through a
 * signal connection, a key release through an event filter, and both end in HighlightAlphabetTab.
 */
#include "ui/main/AlphabetTabController.h"

#include "data/RecordListFormat.h"
#include "ui/main/AlphabetTabStrip.h"

#include <QEvent>
#include <QLineEdit>

namespace qb {

AlphabetTabController::AlphabetTabController(AlphabetTabStrip& tabs,
                                             std::function<void(const QString&)> jumpToLetter,
                                             QObject* parent)
    : QObject(parent), tabs_(tabs), jump_(std::move(jumpToLetter)) {
    connect(&tabs_, &AlphabetTabStrip::tabClicked, this, [this](int index, const QString& caption) {
        if (jump_)
            jump_(caption);
        // Comes after the jump so that it overrides a highlight the callback may have set.
        tabs_.HighlightAlphabetTab(index);
    });
}

void AlphabetTabController::watchSurnameBox(QLineEdit* box) {
    // The old box drops the filter first, so its events stop passing through here; null just ends
    // the watching.
    if (surname_)
        surname_->removeEventFilter(this);
    surname_ = box;
    if (surname_)
        surname_->installEventFilter(this);
}

bool AlphabetTabController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == surname_ && event->type() == QEvent::KeyRelease) {
        // The release reaches the box after the key changed its text.
        tabs_.HighlightAlphabetTab(AlphabetTabIndex(surname_->text()));
    }
    // The base returns false, so the box still gets the release itself.
    return QObject::eventFilter(watched, event);
}

} // namespace qb
