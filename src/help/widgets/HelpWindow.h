#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;

namespace qb {

// The program's help: the HTML manual (resources/help, built into the
// program) in a window with its contents and a keyword search. "&Contents"
// opens the contents page, "&Search For Help On..." the keyword search.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    struct Topic {
        QString page;  // file name, e.g. "editing.html"
        QString title; // as listed on the contents page
        QStringList keywords;
        QString text; // the page as plain text
    };

    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the window with the contents page.
    void showContents();
    // Shows the window with the keyword search, ready for typing.
    void showSearch();
    // Shows one page of the manual ("moving.html").
    void showPage(const QString& page);
    // The file name of the page shown.
    QString currentPage() const;

    // The pages in the order of the contents page.
    const QList<Topic>& topics() const { return topics_; }
    // Keywords beginning with `typed` (letter case ignored); when none
    // does, those containing it. All keywords for an empty text. Sorted.
    QStringList keywordsMatching(const QString& typed) const;
    // Pages (file names) listing `keyword` among their keywords, or, when
    // no page does, pages whose text contains it.
    QStringList pagesFor(const QString& keyword) const;

    // Where the manual is kept.
    static QString helpRoot();

private:
    void loadTopics();
    void fillKeywords();
    void fillTopicsFor(const QString& keyword);
    void openSelectedTopic();
    QString titleOf(const QString& page) const;

    QList<Topic> topics_;
    QTabWidget* tabs_ = nullptr;
    QListWidget* contents_ = nullptr;
    QLineEdit* searchText_ = nullptr;
    QListWidget* keywordList_ = nullptr;
    QListWidget* topicList_ = nullptr;
    QTextBrowser* browser_ = nullptr;
};

} // namespace qb
