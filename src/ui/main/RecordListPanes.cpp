#include "ui/main/RecordListPanes.h"

#include "widgets/ScreenTwips.h"
#include "widgets/TabStopDelegate.h"

#include "data/RecordList.h"
#include "data/RecordListWindow.h"
#include "ui/main/CardStyle.h"
#include "ui/main/RecordLineModel.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QTextOption>
#include <QTimer>
#include <QVBoxLayout>

#include <QHash>
#include <cmath>
#include <memory>
#include <vector>

namespace qb {

namespace {

// The average character width in pixels of font drawn at dpi.
double measuringMetrics(const QFont& font, int dpi) {
    QImage device(1, 1, QImage::Format_ARGB32);
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    device.setDotsPerMeterX(dotsPerMeter);
    device.setDotsPerMeterY(dotsPerMeter);
    return QFontMetricsF(font, &device).averageCharWidth();
}

// A fitted cell is at most this wide in the measuring font.
constexpr int WidestCellTwips = 2450;

template <class Pane>
Pane* makePane(const QString& name, const QFont& font, int tabStop, QWidget* parent) {
    auto* pane = new Pane(parent);
    pane->setObjectName(name);
    pane->setFont(font);
    pane->setUniformItemSizes(true);
    pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pane->setItemDelegate(new TabStopDelegate(tabStop, pane));
    return pane;
}

} // namespace

RecordListPanes::RecordListPanes(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("listPanes"));
    const QFont listFont = cardstyle::boxFont();
    // Every fitted cell is narrower than the widest one measured in the
    // larger measuring font, so a tab after any cell reaches the same stop.
    // Twips become pixels at the dots per inch the texts are measured at.
    tabStop_ = screenTwipsToPixels(WidestCellTwips) + 8;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    list2_ = makePane<QListWidget>(QStringLiteral("List2"), listFont, tabStop_, this);
    list2_->setFocusPolicy(Qt::NoFocus);
    list2_->setSelectionMode(QAbstractItemView::NoSelection);
    list2_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list2_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list2_->setFixedHeight(QFontMetrics(listFont).height() + 8);
    list1_ = makePane<QListView>(QStringLiteral("List1"), listFont, tabStop_, this);
    model_ = new RecordLineModel(list1_);
    list1_->setModel(model_);
    list1_->setSelectionMode(QAbstractItemView::SingleSelection);
    list1_->installEventFilter(this);
    layout->addWidget(list2_);
    layout->addWidget(list1_, 1);

    // The header scrolls sideways with the lines.
    connect(list1_->horizontalScrollBar(), &QScrollBar::valueChanged, list2_->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(list1_, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!index.isValid())
            return;
        emit lineDoubleClicked(index.row());
        if (recordList_)
            recordList_->listLineDoubleClicked(index.row());
    });
}

void RecordListPanes::setRecordList(RecordList* list, RecordListWindow* window) {
    recordList_ = list;
    window_ = window;
}

QFont RecordListPanes::measuringFont() {
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(12);
    f.setBold(false);
    return f;
}

ListTextWidth RecordListPanes::textWidthInTwips(const QFont& font, int dpi) {
    // The cell widths were laid out for the design font, a narrow bitmap
    // sans-serif whose characters are 7 pixels wide on average at 12 pt on a
    // 96-dpi screen (105 twips). The system's sans-serif is wider (DejaVu
    // Sans by about a sixth, which cut "Company Telephone"): its widths are
    // scaled by the ratio of the two average character widths, so texts fit
    // as they did in the design font on any system and screen.
    constexpr double DesignAverageTwips = 105;
    auto width = twipsTextWidth(font, dpi);
    const double average = pixelsToScreenTwips(measuringMetrics(font, dpi), dpi);
    if (average <= 0)
        return width;
    const double scale = DesignAverageTwips / average;
    return [width, scale](const QString& text) { return int(std::lround(width(text) * scale)); };
}

// --- RecordListLines ------------------------------------------------------------

QString RecordListPanes::headerLine() const {
    return list2_->count() > 0 ? list2_->item(0)->text() : QString();
}

void RecordListPanes::setHeaderLine(const QString& line) {
    list2_->clear();
    list2_->addItem(line);
}

int RecordListPanes::lineCount() const {
    return model_->lineCount();
}

QString RecordListPanes::line(int row) const {
    return model_->line(row);
}

void RecordListPanes::clearLines() {
    model_->clear();
}

void RecordListPanes::appendLine(const QString& line) {
    // Each line shown makes the list box lay out its lines anew at the next
    // window events: while frozen they wait and are shown together.
    model_->appendLine(line);
    if (!frozen_)
        model_->showWaiting();
}

void RecordListPanes::appendLines(PackedLines&& lines, const std::vector<qint64>& numbers) {
    model_->appendLines(std::move(lines), numbers);
    if (!frozen_)
        model_->showWaiting();
}

void RecordListPanes::flushPending() {
    model_->showWaiting();
}

void RecordListPanes::removeLine(int row) {
    flushPending();
    model_->removeLine(row);
}

int RecordListPanes::selectedRow() const {
    const QModelIndexList rows = list1_->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void RecordListPanes::selectRow(int row) {
    flushPending();
    if (row < 0 || row >= model_->rowCount()) {
        list1_->clearSelection();
        list1_->selectionModel()->setCurrentIndex({}, QItemSelectionModel::ClearAndSelect);
        return;
    }
    const QModelIndex index = model_->index(row);
    list1_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    list1_->scrollTo(index);
}

int RecordListPanes::narrowTo(const QVector<qint64>& numbers) {
    flushPending();
    const int missing = model_->narrowTo(numbers);
    list1_->scrollToTop();
    return missing;
}

void RecordListPanes::widen() {
    model_->widen();
}

bool RecordListPanes::isNarrowed() const {
    return model_->isNarrowed();
}

void RecordListPanes::freezeDrawing(bool frozen) {
    frozen_ = frozen;
    if (!frozen)
        flushPending();
    list1_->setUpdatesEnabled(!frozen);
}

// --- RecordListView -----------------------------------------------------------------

bool RecordListPanes::isListViewShown() const {
    return window_ ? window_->isListView() : isVisible();
}

void RecordListPanes::selectFirstStartingWith(const QString& text) {
    flushPending();
    const int count = model_->rowCount();
    for (int row = 0; row < count; ++row) {
        if (model_->line(row).startsWith(text, Qt::CaseInsensitive)) {
            const QModelIndex index = model_->index(row);
            list1_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
            list1_->scrollTo(index, QAbstractItemView::PositionAtTop);
            return;
        }
    }
}

void RecordListPanes::clearSelection() {
    selectRow(-1);
    list1_->scrollToTop();
}

std::optional<QString> RecordListPanes::selectedLine() const {
    const int row = selectedRow();
    if (row < 0)
        return std::nullopt;
    return line(row);
}

void RecordListPanes::LeaveListView() {
    if (!recordList_)
        return;
    const int row = selectedRow();
    recordList_->LeaveListView(row >= 0 ? std::optional<int>(row) : std::nullopt, false);
}

bool RecordListPanes::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list1_ && event->type() == QEvent::FocusOut) {
        // Another widget of this window took the focus: take it back once
        // that is done. The focus leaving with the window (another window,
        // a menu) comes back by itself.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            QTimer::singleShot(0, list1_, [this, list = list1_] {
                const bool shared = focusSharer_ && focusSharer_->hasFocus();
                if (list->isVisible() && !list->hasFocus() && !shared)
                    list->setFocus(Qt::OtherFocusReason);
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qb
