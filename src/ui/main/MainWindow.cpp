/*
 * Builds the main window from code and joins its parts: a toolbar strip, an alphabet tab row, a
 * stack holding either the record card or the record list, and a progress strip. The input boxes
 * of the card sit in boxes_, which key handling, focus moves and the tab order index by field. Key
 * presses in a box reach ops_, which may claim them; toolbar presses run menu actions, ops_ or
 * recordList_. The widgets must exist first, then card_, ops_ and recordList_ in that order, since
 * ops_ takes card_ and recordList_ takes ops_. The list reports back through the RecordListWindow
 * methods near the end.
 */
#include "ui/main/MainWindow.h"

#include "core/AppState.h"
#include "data/RecordList.h"
#include "data/RecordOperations.h"
#include "enhance/EnhanceRun.h"
#include "help/widgets/HelpResources.h"
#include "help/widgets/HelpWindow.h"
#include "ui/main/AlphabetTabController.h"
#include "ui/main/AlphabetTabStrip.h"
#include "ui/main/CardBox.h"
#include "ui/main/CardStyle.h"
#include "ui/main/CommentsBox.h"
#include "ui/main/EdgePanel.h"
#include "ui/main/MainToolbar.h"
#include "ui/main/MainWindowCard.h"
#include "ui/main/RecordListPanes.h"
#include "ui/main/SideTab.h"
#include "ui/main/ToolTipController.h"
#include "widgets/ProgressStrip.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qb {

namespace {

// Positions in boxes_ and cardFields(), not the numbers in the box names: Text2 is at 0, so Text17
// is at 15. The extra fields must stay ten consecutive values, because the code reaches them as
// FirstExtraIndex + n with n from 0 to 9.
constexpr int CommentsIndex = Contact::Comments;       // Text18
constexpr int FirstExtraIndex = Contact::ExtraField1;  // Text23
constexpr int CompanyNameIndex = Contact::CompanyName; // Text17
constexpr int LastExtraIndex = Contact::ExtraField10;  // Text32

// Design captions of the caption array Label5, by element.
const std::array<const char*, 16> Label5Captions{
    "Title",          "First Name",       "Surname",           "Initials",
    "Address Line 3", "Address Line 1",   "Address Line 2",    "Suburb",
    "State",          "Postcode",         "Country",           "Telephone",
    "Facsimile",      "Mobile Telephone", "Company Telephone", "Company Name"};

// Caption element of Label5 for each box Text2 ... Text17.
constexpr std::array<int, 16> CaptionOfBox{0, 1, 2, 3, 5, 6, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Setting the palette colour is not enough: a plain child widget paints its Window colour itself
// only with autoFillBackground on.
void setBackground(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace

// The order of the steps matters. buildWindow() makes the boxes, labels and toolbar that the later
// steps use, and buildMenus() comes before wireToolbar(), which copies QAction pointers out of
// actions_.
MainWindow::MainWindow(AppState& state, DialogHost& dialogs, QWidget* parent)
    : QMainWindow(parent), state_(state), dialogs_(dialogs) {
    initHelpResources();
    setObjectName(QStringLiteral("Quillbox"));
    setWindowTitle(QStringLiteral("Quillbox"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/quillbox.svg")));
    // Fixed single border with a minimise box and no maximise box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    buildWindow();
    buildMenus();

    // The timer is only prepared here; it stays idle until startListBuildTimer() is called, and
    // then ticks every 1000 ms.
    timer2_ = new QTimer(this);
    timer2_->setObjectName(QStringLiteral("Timer2"));
    timer2_->setInterval(1000);

    // card_ is made before ops_ because ops_ is handed a reference to it. Both work on the widgets
    // made by buildWindow(), so neither can move above that call.
    card_ = std::make_unique<MainWindowCard>(*this, boxes_, label22_);
    ops_ = std::make_unique<RecordOperations>(state_, *card_, &dialogs_);
    // The callback captures this and is stored in state_, which is not owned by the window. The
    // destructor has to clear it again.
    state_.headerChanged = [this] { refreshHeaderLabels(); };

    wireListAndTabs();
    wireToolbar();
    wireSearchBox();
    // Changed settings take effect at once: the tooltip switch (the last
    // character of "Address Format"; switched off, a shown tooltip goes) and
    // the captions of the country.
    connect(&state_.settingsStore, &SettingsStore::changed, this, [this](SettingKeys keys) {
        // One change can carry several keys, so each flag is tested on its own rather than with an
        // else.
        if (keys.testFlag(SettingKey::AddressFormat))
            tooltips_->switchChanged();
        if (keys.testFlag(SettingKey::Country))
            setCountryCaptions(state_.settings.Country);
    });

    // The callback set above covers later header changes only, so the labels are filled once by
    // hand here, after the starting panel has been chosen.
    setSidePanel(SidePanel::Address);
    refreshHeaderLabels();
    updateMenuStates();
    // The layout holds the window at its size hint, so the user cannot resize it, and anything
    // that alters the hint of the contents would resize the window itself.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

MainWindow::~MainWindow() {
    // state_ is held by reference and outlives the window; a header change after this point would
    // otherwise call into a destroyed object.
    state_.headerChanged = nullptr;
}

Card& MainWindow::card() {
    return *card_;
}

// --- Building the window ---------------------------------------------------

void MainWindow::buildWindow() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralArea"));
    setBackground(central, cardstyle::grey());
    // While the window is disabled (Enhance Data runs) it looks as it did:
    // greyed text would vanish on the grey card, captions and count alike.
    QPalette keep = central->palette();
    // Copies the active text colours over the disabled ones. Child widgets inherit the result
    // unless they set these colours themselves, so it is set on the central widget once.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        keep.setColor(QPalette::Disabled, role, keep.color(QPalette::Active, role));
    central->setPalette(keep);
    central->setFont(cardstyle::captionFont());
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The toolbar strip.
    toolbarArea_ = new EdgePanel(QStringLiteral("Image100"), EdgePanel::Style::Toolbar, central);
    toolbarArea_->setFixedHeight(cardstyle::twips(600));
    auto* toolbarRow = new QHBoxLayout(toolbarArea_);
    toolbarRow->setContentsMargins(6, 4, 6, 2);
    toolbarRow->setSpacing(0);
    toolbar_ = new MainToolbar(state_, toolbarArea_);
    toolbarRow->addWidget(toolbar_);
    column->addWidget(toolbarArea_);

    // The card with its side tabs, or the list panes over it.
    views_ = new QStackedWidget(central);
    views_->setObjectName(QStringLiteral("views"));
    // Page 0 is the card and page 1 the list; setListView() picks them by these numbers.
    // buildCard() must also run before the tab row below, which asks sideTabs_[0] for its width.
    views_->addWidget(buildCard());
    views_->addWidget(buildListPanes());

    // The alphabet tab row, whose lines are the card's top edge.
    auto* tabRow = new QHBoxLayout;
    // The 6 repeats the left margin of the card page, so the strip starts where the side tabs end;
    // the 8 on the right matches that page too. With side tabs 20 pixels wide the left margin
    // would be 26.
    tabRow->setContentsMargins(6 + sideTabs_[0]->sizeHint().width(), 4, 8, 0);
    alphabetTabs_ = new AlphabetTabStrip(central);
    tabRow->addWidget(alphabetTabs_);
    // The stack was created before the tab row but goes into the column after it, which puts the
    // alphabet tabs above the card.
    column->addLayout(tabRow);
    column->addWidget(views_);

    // The status strip, under a thin rule.
    auto* rule = new QFrame(central);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    column->addWidget(rule);
    picture1_ = new ProgressStrip(central);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    column->addWidget(picture1_);

    // Hidden controls.
    label20_ = new QLabel(central);
    label20_->setObjectName(QStringLiteral("Label20"));
    label20_->hide();
    label22_ = new QLabel(central);
    label22_->setObjectName(QStringLiteral("Label22"));
    label22_->hide();
    text19_ = new QLineEdit(central);
    text19_->setObjectName(QStringLiteral("Text19"));
    text19_->hide();

    setCentralWidget(central);
    // Qt links only widgets of the same window in the focus chain, so this has to wait until the
    // pages have been placed under the central widget.
    setTabOrder();
}

// Returns a page without a parent; adding it to views_ gives it its owner. The count row and the
// name row lie outside the inner stack, so they stay visible whichever side tab is chosen.
QWidget* MainWindow::buildCard() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("recordView"));
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(6, 0, 8, 6);
    grid->setSpacing(0);

    // The side tabs, whose edge lines are the card's left edge.
    auto* tabColumn = new QVBoxLayout;
    tabColumn->setContentsMargins(0, 0, 0, 0);
    tabColumn->setSpacing(0);
    sideTabs_[0] = new SideTab(QStringLiteral("Label2"), tr("Address"), page);
    sideTabs_[1] = new SideTab(QStringLiteral("Label3"), tr("Extra Fields"), page);
    sideTabs_[2] = new SideTab(QStringLiteral("Label4"), tr("Comments"), page);
    for (int i = 0; i < 3; ++i) {
        tabColumn->addWidget(sideTabs_[i], 1);
        // The loop number is cast straight to SidePanel, so the order of the side tabs must match
        // the values of that enum.
        connect(sideTabs_[i], &SideTab::clicked, this,
                [this, i] { setSidePanel(static_cast<SidePanel>(i)); });
    }
    grid->addLayout(tabColumn, 0, 0);

    // The object name is more than a label: wireToolbar() finds this panel by "Image1" to register
    // it for tooltips.
    auto* card = new EdgePanel(QStringLiteral("Image1"), EdgePanel::Style::Card, page);
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(12, 10, 14, 12);
    inner->setSpacing(8);

    auto* countRow = new QHBoxLayout;
    countRow->setSpacing(8);
    label6_ = new QLabel(QStringLiteral("Number Of Records In Database"), card);
    label6_->setObjectName(QStringLiteral("Label6"));
    QPalette blue = label6_->palette();
    blue.setColor(QPalette::WindowText, cardstyle::captionBlue());
    label6_->setPalette(blue);
    label21_ = new QLabel(QStringLiteral("0"), card);
    label21_->setObjectName(QStringLiteral("Label21"));
    countRow->addWidget(label6_);
    countRow->addWidget(label21_);
    countRow->addStretch(1);
    inner->addLayout(countRow);

    inner->addWidget(buildNameRow());

    panels_ = new QStackedWidget(card);
    panels_->setObjectName(QStringLiteral("panels"));
    // The pages must be added in the order of SidePanel, because setSidePanel() uses the enum
    // value as the page index.
    panels_->addWidget(buildAddressPanel());
    panels_->addWidget(buildExtraFieldPanel());
    panels_->addWidget(buildCommentsPanel());
    inner->addWidget(panels_, 1);

    grid->addWidget(card, 0, 1);
    grid->setColumnStretch(1, 1);
    return page;
}

// Stores the label under its Label5 element, not under the index of its box, so that
// setCountryCaptions() can later change elements 7 to 9. The label gets its parent when the caller
// adds it to a grid.
QLabel* MainWindow::makeCaption(int label5Index, const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("Label5_%1").arg(label5Index));
    label5_[label5Index] = label;
    return label;
}

// Takes the name and the length limit from the field table and enters the box in boxes_ under the
// same index. It has no parent yet; the caller's layout gives it one. The comments box is not made
// here, as it is of another class.
CardBox* MainWindow::makeBox(int index) {
    const CardField& field = cardFields()[index];
    auto* box = new CardBox(index, *this);
    box->setObjectName(QString::fromLatin1(field.box));
    box->setFont(cardstyle::boxFont());
    box->setLimit(field.maxLength);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, cardstyle::boxFace());
    p.setColor(QPalette::Text, Qt::black);
    box->setPalette(p);
    boxes_[index] = box;
    return box;
}

QWidget* MainWindow::buildNameRow() {
    // Title, first name, surname and initials side by side, each caption
    // above its box; widths follow the fields' lengths.
    auto* row = new QWidget;
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(1);
    // Shares of the spare width, 62 in all: the surname gets 26 of 62, about 42 percent, and the
    // initials 6, about 10 percent.
    const std::array<int, 4> stretch{10, 20, 26, 6};
    for (int i = 0; i < 4; ++i) {
        // For boxes 0 to 3 CaptionOfBox maps each index to itself, so i can be used directly for
        // the caption text. The address panel must go through the map instead.
        grid->addWidget(makeCaption(CaptionOfBox[i], QString::fromLatin1(Label5Captions[i])), 0, i);
        grid->addWidget(makeBox(i), 1, i);
        grid->setColumnStretch(i, stretch[i]);
    }
    return row;
}

QWidget* MainWindow::buildAddressPanel() {
    // Address lines, suburb, state and postcode on the left; country, the
    // telephones and the company name on the right. Captions stand left of
    // their boxes, right-aligned.
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("addressPanel"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 8, 0, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(9);
    auto place = [&](int index, int row, int column) {
        const int element = CaptionOfBox[index];
        QLabel* caption = makeCaption(element, QString::fromLatin1(Label5Captions[element]));
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(caption, row, column);
        CardBox* box = makeBox(index);
        box->setMinimumWidth(column == 0 ? 180 : 165);
        grid->addWidget(box, row, column + 1);
    };
    for (int i = 0; i < 6; ++i)
        place(4 + i, i, 0); // Text6 ... Text11
    for (int i = 0; i < 6; ++i)
        place(10 + i, i, 3); // Text12 ... Text17
    // Column 2 holds no widgets and serves as a gap between the two halves, which use columns 0
    // and 1, and 3 and 4.
    grid->setColumnMinimumWidth(2, 10);
    grid->setColumnStretch(1, 27);
    grid->setColumnStretch(4, 23);
    // Row 6 is empty and takes the spare height, which keeps the six rows of boxes together at the
    // top.
    grid->setRowStretch(6, 1);
    return panel;
}

QWidget* MainWindow::buildExtraFieldPanel() {
    auto* frame = new QGroupBox(tr("Extra Fields"));
    frame->setObjectName(QStringLiteral("Frame1"));
    frame1_ = frame;
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);
    for (int n = 0; n < 10; ++n) {
        // Fields 0 to 4 fill the left half and 5 to 9 the right: n = 7 gives row 2, column 3, with
        // its box in column 4.
        const int row = n % 5;
        const int column = n < 5 ? 0 : 3;
        auto* caption = new QLabel(QStringLiteral("Unused"), frame);
        caption->setObjectName(QStringLiteral("Label%1").arg(23 + n));
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        extraCaptions_[n] = caption;
        grid->addWidget(caption, row, column);
        CardBox* box = makeBox(FirstExtraIndex + n);
        box->setParent(frame);
        grid->addWidget(box, row, column + 1);
    }
    grid->setColumnMinimumWidth(2, 10);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    // The boxes line up whichever captions are shown.
    const int captionWidth =
        QFontMetrics(cardstyle::captionFont()).horizontalAdvance(QStringLiteral("Address Line 1"));
    grid->setColumnMinimumWidth(0, captionWidth);
    grid->setColumnMinimumWidth(3, captionWidth);
    // Each field keeps its row, whichever of the others are in use.
    const int rowHeight = boxes_[FirstExtraIndex]->sizeHint().height();
    for (int row = 0; row < 5; ++row)
        grid->setRowMinimumHeight(row, rowHeight);
    grid->setRowStretch(5, 1);
    // The address panel decides the card's size; the others fit into it.
    frame->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    return frame;
}

QWidget* MainWindow::buildCommentsPanel() {
    auto* frame = new QGroupBox(tr("Comments"));
    frame->setObjectName(QStringLiteral("Frame2"));
    frame2_ = frame;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(8, 6, 8, 8);
    // Made by hand instead of through makeBox(), but it must still be entered in boxes_, because
    // setTabOrder() and focusFirstBox() reach it there.
    auto* comments = new CommentsBox(CommentsIndex, *this, frame);
    comments->setObjectName(QStringLiteral("Text18"));
    comments->setFont(cardstyle::boxFont());
    QPalette p = comments->palette();
    p.setColor(QPalette::Base, cardstyle::boxFace());
    p.setColor(QPalette::Text, Qt::black);
    comments->setPalette(p);
    boxes_[CommentsIndex] = comments;
    layout->addWidget(comments);
    frame->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    return frame;
}

QWidget* MainWindow::buildListPanes() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("listView"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 0, 8, 6);
    layout->setSpacing(0);
    listPanes_ = new RecordListPanes(page);
    list1_ = listPanes_->List1();
    layout->addWidget(listPanes_, 1);
    return page;
}

void MainWindow::setTabOrder() {
    // Box order: Text2 ... Text17, Text18, Text23 ... Text32. Boxes on a
    // panel that is not shown are skipped by the focus chain.
    for (int i = 0; i + 1 < CardFieldCount; ++i)
        QWidget::setTabOrder(boxes_[i], boxes_[i + 1]);
}

// --- Card ------------------------------------------------------------------

CardBox* MainWindow::cardBox(int index) const {
    // Gives null when the box at this index is not a CardBox. Callers here use it without a test,
    // for the surname box and the extra fields, which makeBox() created as CardBox.
    return qobject_cast<CardBox*>(boxes_.at(index));
}

void MainWindow::setCountryCaptions(const CountryCaptions& captions) {
    // Elements 7, 8 and 9 are Suburb, State and Postcode in Label5Captions; the other captions do
    // not change with the country.
    label5_[7]->setText(captions.suburb);
    label5_[8]->setText(captions.state);
    label5_[9]->setText(captions.postcode);
}

void MainWindow::setCountryCaptions(const QString& country) {
    setCountryCaptions(countryCaptions(country));
}

void MainWindow::refreshHeaderLabels() {
    const HeaderRow& h = state_.header;
    label21_->setText(QString::number(h.Record_Count));
    label20_->setText(QString::number(h.Next_Record_Number));
    for (int n = 0; n < 10; ++n) {
        // A field counts as unused when its name is empty or equals NotUsed; its caption and box
        // are then both hidden. For a used field the limit from XFL replaces the one makeBox()
        // took from the field table.
        const QString caption = h.XF[n].isEmpty() ? NotUsed : h.XF[n];
        const bool used = caption != NotUsed;
        extraCaptions_[n]->setText(caption);
        extraCaptions_[n]->setVisible(used);
        CardBox* box = cardBox(FirstExtraIndex + n);
        box->setVisible(used);
        if (used)
            box->setLimit(h.XFL[n]);
    }
}

QWidget* MainWindow::firstShownExtraBox() const {
    // isVisibleTo() asks whether the box would show if Frame1 did. Plain isVisible() would be
    // false for all of them while another side panel or the list is in front.
    for (int i = FirstExtraIndex; i <= LastExtraIndex; ++i)
        if (boxes_[i]->isVisibleTo(frame1_))
            return boxes_[i];
    return nullptr;
}

// Picks the box by the current side panel and leaves the focus alone in the list view. When no
// extra field is in use, it falls through to the title box, which is on the card for every panel.
void MainWindow::focusFirstBox() {
    if (listView_)
        return;
    if (sidePanel_ == SidePanel::Comments) {
        boxes_[CommentsIndex]->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (sidePanel_ == SidePanel::ExtraFields) {
        if (QWidget* w = firstShownExtraBox()) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    boxes_[0]->setFocus(Qt::OtherFocusReason);
}

// Enter walks the focus chain, except at two ends: the company name returns to the title, and the
// tenth extra field returns to the first shown extra field, so the user stays on the panel.
void MainWindow::moveOnFrom(int index) {
    if (index == CompanyNameIndex) {
        boxes_[0]->setFocus(Qt::TabFocusReason);
        return;
    }
    if (index == LastExtraIndex) {
        if (QWidget* w = firstShownExtraBox())
            w->setFocus(Qt::TabFocusReason);
        return;
    }
    focusNextPrevChild(true);
}

// The result says whether the box should go on to handle the key. When claimForKeyPress() returns
// true, the operations have claimed the key, and the box must drop it.
bool MainWindow::cardKeyPress(int index, QKeyEvent* event) {
    const CardKey key = classifyCardKey(*event);
    const bool comments = index == CommentsIndex;
    switch (key.kind) {
    case CardKeyKind::Tab:
        // Tab stays in the comments box; elsewhere Qt moves the focus.
        return !comments;
    case CardKeyKind::Enter:
        if (comments)
            return !ops_->claimForKeyPress(key.code); // a new line
        // The focus has already moved here, so false is returned to keep the same Enter from being
        // handled a second time.
        moveOnFrom(index);
        return false;
    case CardKeyKind::Escape:
    case CardKeyKind::Edit:
        return !ops_->claimForKeyPress(key.code);
    case CardKeyKind::Navigation:
        return true;
    }
    return true;
}

bool MainWindow::cardEdit(int /*index*/, int keyCode) {
    return !ops_->claimForKeyPress(keyCode);
}

// --- Side tabs and views -----------------------------------------------------

void MainWindow::setSidePanel(SidePanel panel) {
    sidePanel_ = panel;
    panels_->setCurrentIndex(static_cast<int>(panel));
    for (int i = 0; i < 3; ++i)
        sideTabs_[i]->setSelected(i == static_cast<int>(panel));
}

void MainWindow::HighlightAlphabetTab(int tab) {
    alphabetTabs_->HighlightAlphabetTab(tab);
}

void MainWindow::setListView(bool listView) {
    // Switches the page, toolbar and menus together but does not touch the focus; showListView()
    // adds that step.
    listView_ = listView;
    views_->setCurrentIndex(listView ? 1 : 0);
    if (toolbar_)
        toolbar_->setListView(listView);
    updateMenuStates();
}

QString MainWindow::shownRecordNumber() const {
    return label22_->text();
}

// Reads the names from the list widget called List3, found by its object name. Without such a
// widget the result is an empty list.
QStringList MainWindow::fixedPitchFonts() const {
    QStringList fonts;
    if (const auto* list3 = findChild<QListWidget*>(QStringLiteral("List3"))) {
        for (int i = 0; i < list3->count(); ++i)
            fonts << list3->item(i)->text();
    }
    return fonts;
}

void MainWindow::selectFirstListLine() {
    if (!listView_)
        return;
    // Row 0 exists only when the list has a line, so an empty list is given -1 instead.
    listPanes_->selectRow(listPanes_->lineCount() == 0 ? -1 : 0);
}

// --- The record list, the alphabet tabs and the toolbar ----------------------

void MainWindow::wireListAndTabs() {
    // The window passes itself as the RecordListWindow, through which the list asks for progress
    // drawing, event handling and view changes.
    RecordListWindow& listWindow = *this;
    recordList_ = std::make_unique<RecordList>(
        *ops_, *listPanes_, listWindow,
        RecordListPanes::textWidthInTwips(RecordListPanes::measuringFont()));
    // The list and its panes need each other: the list takes the panes when it is made, and the
    // panes are told about the list afterwards.
    listPanes_->setRecordList(recordList_.get(), this);
    // The start-up build: one tick a second until it has run.
    connect(timer2_, &QTimer::timeout, this, [this] {
        if (recordList_->Timer2Tick())
            timer2_->stop();
    });

    alphabetController_ = new AlphabetTabController(
        *alphabetTabs_, [this](const QString& letter) { recordList_->JumpToLetter(letter); }, this);
    // Index 2 is Text4, the surname box.
    alphabetController_->watchSurnameBox(cardBox(2));

    // "&Enhance Data" from the menu; the list build calls EnhanceAllRecords()
    // itself when the command came during the start-up build.
    connect(this, &MainWindow::enhanceRequested, this, [this] { EnhanceAllRecords(); });
}

void MainWindow::wireToolbar() {
    MainToolbar& t = *toolbar_;
    const std::pair<ToolId, QAction*> sameAsMenu[] = {
        {ToolId::Save, actions_.save},   {ToolId::New, actions_.add},
        {ToolId::First, actions_.first}, {ToolId::Previous, actions_.previous},
        {ToolId::Next, actions_.next},   {ToolId::Last, actions_.last},
        {ToolId::Find, actions_.find},   {ToolId::Print, actions_.print},
    };
    // Triggering the menu action gives the button and the menu entry one shared path, so a change
    // to the action applies to both.
    for (const auto& [id, action] : sameAsMenu)
        t.setCommand(id, [action] { action->trigger(); });
    // What is deleted depends on the view: the selected line in the list, or the record on the
    // card. The labels are refreshed after either, since the record count may have changed.
    t.setCommand(ToolId::Delete, [this] {
        if (listView_)
            recordList_->deleteSelectedLine();
        else
            letGoUnlessDone(ToolId::Delete, ops_->DeleteRecord());
        refreshHeaderLabels();
    });
    t.setCommand(ToolId::Refresh, [this] { recordList_->refreshButton(); });
    t.setCommand(ToolId::Details, [this] {
        // Row 0 is a valid selection, so the test is for >= 0; a negative row, meaning no
        // selection, is passed on as an empty optional.
        const int row = listPanes_->selectedRow();
        recordList_->LeaveListView(row >= 0 ? std::optional<int>(row) : std::nullopt);
    });
    t.setCommand(ToolId::List, [this] { recordList_->EnterListView(); });
    t.setCommand(ToolId::Minimise, [this] {
        tooltips_->hideTooltip();
        emit minimiseRequested();
    });

    // Tooltips: the buttons report their numbers, the gaps, the toolbar
    // strip, the card and the window's background 0, the side tabs 14 to 16.
    tooltips_ = new ToolTipController(state_, &MainToolbar::tooltipText, this);
    toolbar_->reportTooltipsTo(*tooltips_);
    tooltips_->watch(toolbarArea_, 0);
    tooltips_->watch(findChild<QWidget*>(QStringLiteral("Image1")), 0);
    tooltips_->watch(centralWidget(), 0);
    // Address gets number 14, Extra Fields 15 and Comments 16, following on from the toolbar's 1
    // to 13.
    for (int i = 0; i < 3; ++i)
        tooltips_->watch(sideTabs_[i], 14 + i);
}

// RecordListWindow

void MainWindow::processEvents() {
    listBuildEvents_.offer();
}

void MainWindow::drawProgress(const QString& caption, qint64 done, qint64 total) {
    DrawProgressStrip(*picture1_, caption, done, total);
}

void MainWindow::clearProgress() {
    picture1_->clear();
}

void MainWindow::setDefaultPointer() {
    // Qt keeps override pointers on a stack and one restore removes only the top one, so the loop
    // runs until none is left.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void MainWindow::showListView(bool listView) {
    setListView(listView);
    if (listView) {
        list1_->setFocus(Qt::OtherFocusReason);
    } else {
        for (SideTab* tab : sideTabs_)
            tab->show();
        // Goes to the title box whatever side panel is selected, because the name row is shown
        // above all of them.
        boxes_[0]->setFocus(Qt::OtherFocusReason);
    }
}

// The zero timer puts the search off until control is back in the event loop, after the caller has
// finished its own work. With the window as context, the call is dropped if the window is
// destroyed first.
void MainWindow::listBuildChanged(bool running) {
    // A build empties the list: a search typed meanwhile narrows the new
    // one, once the build has handed over all its lines.
    if (!running)
        QTimer::singleShot(0, this, &MainWindow::searchListAgain);
    // Image18 shows while a build runs in the list view; it goes at the end
    // in either view, as the user may have left the list view meanwhile.
    if (!running || listView_)
        toolbar_->setPressedPicture(ToolId::Refresh, running);
    // Needs both conditions: the entry stays disabled after a build ends if the list view is still
    // shown. A menu without this entry is tolerated.
    if (QAction* preferences = menuAction(QStringLiteral("filemenu_1")))
        preferences->setEnabled(!running && !listView_);
}

void MainWindow::EnhanceAllRecords() {
    EnhanceWindow w;
    w.drawProgress = [this](const QString& caption, qint64 done, qint64 total) {
        DrawProgressStrip(*picture1_, caption, done, total);
    };
    w.clearProgress = [this] { picture1_->clear(); };
    w.setWindowEnabled = [this](bool on) { setEnabled(on); };
    // The qb:: is required: inside this method the bare name would find the member function, which
    // takes no arguments. w is a local object, so its callbacks are meant for the length of this
    // call.
    qb::EnhanceAllRecords(*ops_, w);
    refreshHeaderLabels();
}

// --- Hidden controls -----------------------------------------------------------

void MainWindow::startListBuildTimer() {
    timer2_->start();
}

HelpWindow* MainWindow::helpWindow() {
    // Built on the first request and then reused; as a child of this window it is also destroyed
    // with it.
    if (!help_)
        help_ = new HelpWindow(this);
    return help_;
}

// When exiting_ is set, the record is not settled and the close cannot be refused.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (!exiting_) {
        // The check for an unsaved card follows at once, so whoever receives closeRequested must
        // have dealt with the record by the time emit returns; a queued connection would act too
        // late. With no receiver, the window settles the record itself.
        if (hasReceiver(&MainWindow::closeRequested))
            emit closeRequested();
        else
            ops_->SettleCurrentRecord();
        if (ops_->unsavedCardKept()) {
            // The typed record could not be saved: the window stays open.
            event->ignore();
            return;
        }
    }
    if (help_)
        help_->close();
    event->accept();
}

} // namespace qb
