/*
 * Runs a search in slices on the window's own thread. A text change leads to restart(), which
 * drops the old search, reports the first matches and starts a zero-delay timer; step() then
 * collects the rest. matches_ is set only while a search is unfinished, and numbers_ gathers its
 * results.
 */
#include "ui/main/ListSearchBox.h"

#include "engine/EngineError.h"
#include "engine/SearchIndex.h"

#include <QKeyEvent>

namespace qb {

ListSearchBox::ListSearchBox(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("SearchBox"));
    setPlaceholderText(QStringLiteral("Search all fields"));
    setToolTip(QStringLiteral("Search every field: names, addresses, telephone numbers, notes"));
    setClearButtonEnabled(true);
    // Fires once, when control returns to the event loop; step() starts it again while matches
    // remain.
    stepper_.setSingleShot(true);
    stepper_.setInterval(0);
    connect(&stepper_, &QTimer::timeout, this, &ListSearchBox::step);
    connect(this, &QLineEdit::textChanged, this, &ListSearchBox::restart);
}

// Defined here because the unique_ptr needs the full SearchMatches type to delete it.
ListSearchBox::~ListSearchBox() = default;

void ListSearchBox::searchAgain() {
    restart();
}

void ListSearchBox::stopSearch() {
    stepper_.stop();
    matches_.reset();
}

void ListSearchBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && !text().isEmpty()) {
        // Clearing emits textChanged, so restart() widens the list. In an empty box Escape goes on
        // to QLineEdit.
        clear();
        return;
    }
    if (event->key() == Qt::Key_Down) {
        emit toLines();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void ListSearchBox::restart() {
    stopSearch();
    numbers_.clear();
    const QString typed = text().trimmed();
    if (typed.isEmpty() || !start_) {
        emit widenList(QString());
        return;
    }
    try {
        Start start = start_(typed);
        if (!start.matches) {
            emit widenList(start.problem);
            return;
        }
        matches_ = std::move(start.matches);
        numbers_ = matches_->fetch(FirstStep);
    } catch (const EngineError& e) {
        matches_.reset();
        emit widenList(e.description());
        return;
    }
    // Read before the reset below, which leaves matches_ null.
    const bool complete = matches_->atEnd();
    if (complete)
        matches_.reset();
    else
        stepper_.start();
    emit found(numbers_, complete);
}

void ListSearchBox::step() {
    if (!matches_)
        return;
    try {
        // Later slices are not reported one by one: 9000 matches give found with 100 at first,
        // then once more with all 9000 after slices of 4000, 4000 and 900.
        numbers_ += matches_->fetch(LaterStep);
    } catch (const EngineError&) {
        // What was found so far stays shown.
        matches_.reset();
        emit found(numbers_, true);
        return;
    }
    if (!matches_->atEnd()) {
        stepper_.start();
        return;
    }
    matches_.reset();
    emit found(numbers_, true);
}

} // namespace qb
