#pragma once

#include "core/PackedLines.h"

#include <QString>
#include <QStringList>

namespace qb {

// The two list panes of the list view as the record list logic sees them:
// the header (List2, one line) and the record lines (List1) with their
// selection. The main window implements it over its list boxes;
// MemoryListLines keeps the lines in memory.
class RecordListLines {
public:
    virtual ~RecordListLines() = default;

    virtual QString headerLine() const = 0;
    // Empties the header pane and makes `line` its only line.
    virtual void setHeaderLine(const QString& line) = 0;

    virtual int lineCount() const = 0;
    virtual QString line(int row) const = 0;
    virtual void clearLines() = 0;
    virtual void appendLine(const QString& line) = 0;
    // Appends many lines at once (those of a build), in their order, with
    // the record number of each (a window keeps them for its search).
    virtual void appendLines(PackedLines&& lines, const std::vector<qint64>& /*numbers*/) {
        for (int row = 0; row < lines.size(); ++row)
            appendLine(lines.at(row));
    }
    virtual void removeLine(int row) = 0;

    // The selected line, -1 when none.
    virtual int selectedRow() const = 0;
    // Selects line `row` and brings it into view; -1 selects none.
    virtual void selectRow(int row) = 0;

    // Stops (true) and resumes (false) the drawing of the lines while a
    // build fills them.
    virtual void freezeDrawing(bool /*frozen*/) {}
};

class MemoryListLines : public RecordListLines {
public:
    QString headerLine() const override { return header_; }
    void setHeaderLine(const QString& line) override { header_ = line; }
    int lineCount() const override { return int(lines_.size()); }
    QString line(int row) const override { return lines_.at(row); }
    void clearLines() override {
        lines_.clear();
        selected_ = -1;
    }
    void appendLine(const QString& line) override { lines_.append(line); }
    void removeLine(int row) override {
        lines_.removeAt(row);
        if (selected_ == row)
            selected_ = -1;
        else if (selected_ > row)
            --selected_;
    }
    int selectedRow() const override { return selected_; }
    void selectRow(int row) override { selected_ = row >= 0 && row < lineCount() ? row : -1; }

    const QStringList& lines() const { return lines_; }

private:
    QString header_;
    QStringList lines_;
    int selected_ = -1;
};

} // namespace qb
