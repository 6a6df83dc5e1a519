#pragma once

#include <QLineEdit>
#include <QTimer>
#include <QVector>
#include <functional>
#include <memory>

namespace qb {

class SearchMatches;

// The search box on the toolbar: what is typed narrows the record list to
// the records that hold it in any field, while the user types. Every text
// asks the index anew and drops the search of the text before; the first
// matches come at once, the rest in steps between window events, so the
// list keeps answering. Escape empties the box and gives the whole list back.
class ListSearchBox : public QLineEdit {
    Q_OBJECT
public:
    // Starts the search of a text: its matches, or nothing when the text
    // cannot be searched (too short, no index; `problem` then says why,
    // "" for an empty text).
    struct Start {
        std::unique_ptr<SearchMatches> matches;
        QString problem;
    };
    using StartSearch = std::function<Start(const QString& text)>;

    explicit ListSearchBox(QWidget* parent = nullptr);
    ~ListSearchBox() override;

    void setSearch(StartSearch start) { start_ = std::move(start); }
    // Searches the text in the box again (after the list was built anew).
    void searchAgain();
    // Drops a running search (the database is about to close).
    void stopSearch();
    bool searching() const { return matches_ != nullptr; }

    // How many matches the first step shows, before the window gets
    // events again.
    static constexpr int FirstStep = 100;
    static constexpr int LaterStep = 4000;

signals:
    // The records found so far (complete: all of them).
    void found(const QVector<qint64>& numbers, bool complete);
    // The text cannot narrow the list: the whole list is shown again.
    void widenList(const QString& problem);
    // The down arrow: the user moves on to the lines found.
    void toLines();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void restart();
    void step();

    StartSearch start_;
    std::unique_ptr<SearchMatches> matches_;
    QVector<qint64> numbers_;
    QTimer stepper_;
};

} // namespace qb
