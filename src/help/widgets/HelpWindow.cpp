/*
 * Shows the help pages in a browser beside a contents list and a keyword search. The pages are
 * read once, when the window is built, into topics_, which holds each page's name, title, keywords
 * and plain text; both tabs and the searches work from that list. Typed text narrows the keywords,
 * the current keyword decides the topics, and the selected topic is opened through showPage. List
 * items carry the page name as data, so the titles serve for display only.
 */
#include "help/widgets/HelpWindow.h"

#include "help/widgets/HelpResources.h"

#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace qb {

namespace {

// A page that cannot be opened gives an empty text, which loadTopics takes as a reason to leave it
// out.
QString readPage(const QString& page) {
    QFile f(HelpWindow::helpRoot() + page);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace

// This is the form QFile understands; showPage puts "qrc" in front to make the URL the browser
// needs.
QString HelpWindow::helpRoot() {
    return QStringLiteral(":/help/");
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    // Must come before loadTopics, whose pages are read from these resources.
    initHelpResources();
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(tr("Quillbox Help"));
    resize(780, 540);

    auto* splitter = new QSplitter(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);

    tabs_ = new QTabWidget(splitter);
    tabs_->setObjectName(QStringLiteral("helpTabs"));

    contents_ = new QListWidget;
    contents_->setObjectName(QStringLiteral("helpContents"));
    tabs_->addTab(contents_, tr("&Contents"));

    auto* search = new QWidget;
    auto* searchLayout = new QVBoxLayout(search);
    searchLayout->setContentsMargins(6, 6, 6, 6);
    auto* typeLabel = new QLabel(tr("&Type the first letters of the word you are looking for:"));
    typeLabel->setWordWrap(true);
    searchText_ = new QLineEdit;
    searchText_->setObjectName(QStringLiteral("helpSearchText"));
    searchText_->setClearButtonEnabled(true);
    typeLabel->setBuddy(searchText_);
    keywordList_ = new QListWidget;
    keywordList_->setObjectName(QStringLiteral("helpKeywords"));
    auto* topicsLabel = new QLabel(tr("T&opics found:"));
    topicList_ = new QListWidget;
    topicList_->setObjectName(QStringLiteral("helpTopics"));
    topicList_->setMaximumHeight(120);
    topicsLabel->setBuddy(topicList_);
    auto* display = new QPushButton(tr("&Display"));
    display->setObjectName(QStringLiteral("helpDisplay"));
    searchLayout->addWidget(typeLabel);
    searchLayout->addWidget(searchText_);
    searchLayout->addWidget(keywordList_, 1);
    searchLayout->addWidget(topicsLabel);
    searchLayout->addWidget(topicList_);
    searchLayout->addWidget(display, 0, Qt::AlignRight);
    tabs_->addTab(search, tr("&Search"));

    browser_ = new QTextBrowser(splitter);
    browser_->setObjectName(QStringLiteral("helpBrowser"));
    // Links to outside addresses open in the desktop's browser; links between the help pages stay
    // in this window.
    browser_->setOpenExternalLinks(true);
    splitter->addWidget(tabs_);
    splitter->addWidget(browser_);
    // When the window is resized the page takes the extra width and the tabs keep theirs.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 540});

    loadTopics();
    for (const Topic& t : topics_) {
        auto* item = new QListWidgetItem(t.title, contents_);
        item->setData(Qt::UserRole, t.page);
    }
    fillKeywords();

    connect(contents_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { showPage(item->data(Qt::UserRole).toString()); });
    connect(contents_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { showPage(item->data(Qt::UserRole).toString()); });
    connect(searchText_, &QLineEdit::textChanged, this, [this] { fillKeywords(); });
    connect(searchText_, &QLineEdit::returnPressed, this, [this] {
        // Filling the topics again makes the first one current, so Enter opens the best keyword's
        // first page. Without a keyword the pages found by their text are already listed.
        if (keywordList_->currentItem())
            fillTopicsFor(keywordList_->currentItem()->text());
        openSelectedTopic();
    });
    connect(keywordList_, &QListWidget::currentTextChanged, this,
            [this](const QString& keyword) { fillTopicsFor(keyword); });
    connect(keywordList_, &QListWidget::itemActivated, this, [this] { openSelectedTopic(); });
    connect(topicList_, &QListWidget::itemActivated, this, [this] { openSelectedTopic(); });
    connect(display, &QPushButton::clicked, this, [this] { openSelectedTopic(); });

    showPage(QStringLiteral("index.html"));
}

void HelpWindow::loadTopics() {
    // The contents page lists the pages in reading order.
    topics_.clear();
    const QString index = readPage(QStringLiteral("index.html"));
    // Takes only plain page names of small letters, "_" and "-", so a link with a folder, a digit
    // or an anchor is no topic.
    static const QRegularExpression link(
        QStringLiteral("<a href=\"([a-z_-]+\\.html)\">([^<]+)</a>"));
    QStringList pages{QStringLiteral("index.html")};
    QStringList titles{tr("Contents")};
    for (auto it = link.globalMatch(index); it.hasNext();) {
        const auto m = it.next();
        // The first link to a page gives its title, and a link back to the index adds nothing.
        // Both lists grow together, as they are read by the same position below.
        if (!pages.contains(m.captured(1))) {
            pages << m.captured(1);
            titles << m.captured(2);
        }
    }
    static const QRegularExpression meta(
        QStringLiteral("<meta name=\"keywords\" content=\"([^\"]*)\""));
    for (int i = 0; i < pages.size(); ++i) {
        const QString html = readPage(pages[i]);
        if (html.isEmpty())
            continue;
        Topic t;
        t.page = pages[i];
        t.title = titles[i];
        const auto m = meta.match(html);
        if (m.hasMatch()) {
            for (const QString& k : m.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
                t.keywords << k.trimmed();
        }
        // Going through a document strips the markup, so the text search in pagesFor cannot hit
        // tag names or attributes.
        QTextDocument doc;
        doc.setHtml(html);
        t.text = doc.toPlainText();
        topics_ << t;
    }
}

QStringList HelpWindow::keywordsMatching(const QString& typed) const {
    const QString key = typed.trimmed();
    QStringList all;
    for (const Topic& t : topics_)
        for (const QString& k : t.keywords)
            if (!all.contains(k, Qt::CaseInsensitive))
                all << k;
    std::sort(all.begin(), all.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    if (key.isEmpty())
        return all;
    QStringList starting;
    QStringList containing;
    for (const QString& k : all) {
        if (k.startsWith(key, Qt::CaseInsensitive))
            starting << k;
        else if (k.contains(key, Qt::CaseInsensitive))
            containing << k;
    }
    // Keywords that merely contain the text are offered only when none starts with it: with "Font"
    // and "Print", "pr" finds "Print" by its start, and "int" finds it as a part.
    return starting.isEmpty() ? containing : starting;
}

QStringList HelpWindow::pagesFor(const QString& keyword) const {
    const QString key = keyword.trimmed();
    QStringList pages;
    // An empty text is contained in every page, so the text search would otherwise return them
    // all.
    if (key.isEmpty())
        return pages;
    for (const Topic& t : topics_)
        if (t.keywords.contains(key, Qt::CaseInsensitive))
            pages << t.page;
    if (pages.isEmpty()) {
        for (const Topic& t : topics_)
            if (t.text.contains(key, Qt::CaseInsensitive))
                pages << t.page;
    }
    return pages;
}

QString HelpWindow::titleOf(const QString& page) const {
    for (const Topic& t : topics_)
        if (t.page == page)
            return t.title;
    // A page without a topic is shown under its file name.
    return page;
}

void HelpWindow::fillKeywords() {
    const QString typed = searchText_->text();
    keywordList_->clear();
    const QStringList keywords = keywordsMatching(typed);
    keywordList_->addItems(keywords);
    if (!keywords.isEmpty()) {
        // Once the window is built, the change of current row fills the topics through the
        // currentTextChanged connection.
        keywordList_->setCurrentRow(0);
    } else {
        // No keyword fits: offer the pages that mention the text.
        fillTopicsFor(typed);
    }
}

void HelpWindow::fillTopicsFor(const QString& keyword) {
    topicList_->clear();
    for (const QString& page : pagesFor(keyword)) {
        auto* item = new QListWidgetItem(titleOf(page), topicList_);
        item->setData(Qt::UserRole, page);
    }
    if (topicList_->count() > 0)
        topicList_->setCurrentRow(0);
}

void HelpWindow::openSelectedTopic() {
    // With no topic listed there is no current item, and the page shown stays.
    if (QListWidgetItem* item = topicList_->currentItem())
        showPage(item->data(Qt::UserRole).toString());
}

void HelpWindow::showPage(const QString& page) {
    browser_->setSource(QUrl(QStringLiteral("qrc") + helpRoot() + page));
}

QString HelpWindow::currentPage() const {
    // Gives back the name as topics_ keeps it: "qrc:/help/index.html" becomes "index.html".
    return browser_->source().fileName();
}

void HelpWindow::showContents() {
    // The number follows the order of the addTab calls in the constructor: 0 is the contents, 1
    // the search.
    tabs_->setCurrentIndex(0);
    showPage(QStringLiteral("index.html"));
    show();
    raise();
    activateWindow();
}

void HelpWindow::showSearch() {
    tabs_->setCurrentIndex(1);
    // With the old text selected, typing starts a new search. The page in the browser is left as
    // it was.
    searchText_->selectAll();
    show();
    raise();
    activateWindow();
    searchText_->setFocus(Qt::OtherFocusReason);
}

} // namespace qb
