#pragma once

#include "data/RecordListFormat.h"
#include "data/RecordListLines.h"
#include "search/RecordListView.h"
#include "widgets/ScreenTwips.h"

#include <QFont>
#include <QWidget>

class QListView;
class QListWidget;

namespace qb {

class RecordLineModel;
class RecordList;
class RecordListWindow;

// The two list panes of the list view: `List2`, the one-line header, above
// `List1`, the record list, both in bold 8.25 pt sans-serif. The lines hold
// tab characters between their cells; the panes draw them at fixed tab stops
// wide enough for the widest fitted cell, so the columns of both panes line
// up. The number after the last tab is the line's record.
//
// List1 keeps the focus while it is shown: when another widget of the window
// takes it, List1 takes it back.
//
// List1 is a list view over a RecordLineModel, which keeps the lines packed.
// While its drawing is frozen (a build fills it), the lines added wait in the
// model and become rows of List1 in one insertion when the drawing resumes,
// or before anything selects or removes a line; they count as lines all the
// while.
//
// It is the record list logic's RecordListLines and the Find dialog's
// RecordListView; connect it with setRecordList().
class RecordListPanes : public QWidget, public RecordListLines, public RecordListView {
    Q_OBJECT
public:
    explicit RecordListPanes(QWidget* parent = nullptr);

    // The logic that double clicks and the Find dialog's pick go to, and the
    // window that tells the view.
    void setRecordList(RecordList* list, RecordListWindow* window);

    // The lines (`List1`; `List2` above it holds the column captions).
    QListView* List1() const { return list1_; }

    // The font cells are measured in (the main window's design font,
    // sans-serif 12 pt), and a measuring function in twips for a font drawn
    // at `dpi` (the screen's): the sum of the advances of the text's
    // characters, as the design font (a bitmap font without kerning)
    // measures text. Each character is measured once. Twips and the tab
    // stops in pixels use the same dots per inch, so a fitted cell ends
    // before its tab stop on any screen.
    static QFont measuringFont();
    static ListTextWidth textWidthInTwips(const QFont& font, int dpi = screenDpi());
    // Distance in pixels between the tab stops of the panes.
    int tabStop() const { return tabStop_; }

    // Shows only the lines of the records numbered `numbers` (a search's
    // results), in the list's order, until widen() or the next build. The
    // row numbers of RecordListLines count the lines shown. Returns how many
    // of the numbers have no line (added since the list was built).
    int narrowTo(const QVector<qint64>& numbers);
    void widen();
    bool isNarrowed() const;
    // A widget that may keep the focus while List1 is shown (the search
    // box the user types into).
    void shareFocusWith(QWidget* widget) { focusSharer_ = widget; }

    // RecordListLines
    QString headerLine() const override;
    void setHeaderLine(const QString& line) override;
    int lineCount() const override;
    QString line(int row) const override;
    void clearLines() override;
    void appendLine(const QString& line) override;
    void appendLines(PackedLines&& lines, const std::vector<qint64>& numbers) override;
    void removeLine(int row) override;
    int selectedRow() const override;
    void selectRow(int row) override;
    void freezeDrawing(bool frozen) override;

    // RecordListView
    bool isListViewShown() const override;
    void selectFirstStartingWith(const QString& text) override;
    void clearSelection() override;
    std::optional<QString> selectedLine() const override;
    void LeaveListView() override;

signals:
    // A double click on line `row` of List1.
    void lineDoubleClicked(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void flushPending();

    RecordLineModel* model_;
    QListView* list1_;
    QListWidget* list2_;
    RecordList* recordList_ = nullptr;
    RecordListWindow* window_ = nullptr;
    int tabStop_ = 0;
    bool frozen_ = false;
    QWidget* focusSharer_ = nullptr;
};

} // namespace qb
