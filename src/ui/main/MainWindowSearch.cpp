#include "ui/main/MainWindow.h"

#include "core/AppState.h"
#include "data/AnywhereSearch.h"
#include "data/RecordList.h"
#include "ui/main/CardStyle.h"
#include "ui/main/ListSearchBox.h"
#include "ui/main/MainToolbar.h"
#include "ui/main/RecordListPanes.h"

#include <QListView>
#include <QToolTip>

namespace qb {

namespace {

// The search of a text typed into the box, through the file's index.
ListSearchBox::Start startListSearch(AppState& state, const QString& text) {
    if (!state.db)
        return {};
    AnywhereResult result = searchAnywhere(*state.db, anywhereQuery(text));
    return {std::move(result.matches), result.message()};
}

} // namespace

void MainWindow::wireSearchBox() {
    searchBox_ = new ListSearchBox(toolbar_);
    searchBox_->setFixedWidth(cardstyle::twips(3300));
    toolbar_->addSearchBox(searchBox_);
    listPanes_->shareFocusWith(searchBox_);
    searchBox_->setSearch([this](const QString& text) { return startListSearch(state_, text); });
    connect(searchBox_, &ListSearchBox::found, this, &MainWindow::showSearchResults);
    connect(searchBox_, &ListSearchBox::widenList, this, [this](const QString& problem) {
        listPanes_->widen();
        if (!problem.isEmpty())
            QToolTip::showText(searchBox_->mapToGlobal(QPoint(0, searchBox_->height())), problem,
                               searchBox_);
    });
    connect(searchBox_, &QLineEdit::returnPressed, this, &MainWindow::chooseSearchResult);
    connect(searchBox_, &ListSearchBox::toLines, this, [this] {
        if (listView_)
            list1_->setFocus(Qt::TabFocusReason);
    });
}

void MainWindow::showSearchResults(const QVector<qint64>& numbers, bool complete) {
    // While a build fills the list, its end searches again.
    if (state_.listBuilding)
        return;
    if (!listView_) {
        recordList_->EnterListView();
        if (!listView_)
            return;
        searchBox_->setFocus(Qt::OtherFocusReason);
    }
    const int missing = listPanes_->narrowTo(numbers);
    listPanes_->selectRow(listPanes_->lineCount() == 0 ? -1 : 0);
    // Records another program saved since the list was built: the list is
    // built again (once for a text), and its end searches again.
    if (complete && missing > 0 && searchBox_->text() != rebuiltForSearch_) {
        rebuiltForSearch_ = searchBox_->text();
        recordList_->RebuildList();
    }
}

void MainWindow::chooseSearchResult() {
    // Enter in the box: the selected line's record, as a pick in the list.
    if (!listView_ || searchBox_->searching())
        return;
    const int row = listPanes_->selectedRow();
    if (row >= 0)
        recordList_->LeaveListView(row);
}

void MainWindow::searchListAgain() {
    if (searchBox_ && !searchBox_->text().trimmed().isEmpty())
        searchBox_->searchAgain();
}

} // namespace qb
