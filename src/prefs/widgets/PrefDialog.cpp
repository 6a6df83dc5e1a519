/*
 * Edits the program's settings on five tabbed pages and applies them when the user confirms. The
 * constructor builds the controls, loadValues fills them from the shared AppState, and selectPage
 * switches pages by showing and hiding widgets. Until ok runs, the choices live in the controls;
 * the texts first shown are kept so that ok can tell what was changed. ok writes the settings
 * first, then reorders the records, and last deals with the list lines or a new database folder. A
 * folder that cannot be used brings the user back to the Network page with the old folder in
 * force.
 */
#include "prefs/widgets/PrefDialog.h"

#include "core/AppState.h"
#include "core/DialogHost.h"
#include "core/FileChoice.h"
#include "core/Hourglass.h"
#include "core/NumericValue.h"
#include "data/CreateAddressDatabase.h"
#include "data/EnterDatabaseFolder.h"
#include "data/OpenAddressDatabase.h"
#include "data/RecordList.h"
#include "data/RecordOperations.h"
#include "data/ReportError.h"
#include "engine/EngineError.h"
#include "help/widgets/HelpWindow.h"
#include "prefs/Preferences.h"
#include "prefs/PreferencesWindow.h"
#include "print/PrintSurface.h"
#include "widgets/ScreenCentre.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace qb {

namespace {

const QString Red = QStringLiteral("color: #ff0000;");
const QString Blue = QStringLiteral("color: #0000ff;");
const QString Grey = QStringLiteral("color: rgb(128,128,128);");

// A label that reports clicks, for the tab areas and the layout samples.
class ClickLabel : public QLabel {
public:
    ClickLabel(const QString& text, QWidget* parent, std::function<void()> clicked)
        : QLabel(text, parent), clicked_(std::move(clicked)) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // The callback may be empty, so it is tested before the call. The base class still gets
        // the event afterwards.
        if (event->button() == Qt::LeftButton && isEnabled() && clicked_)
            clicked_();
        QLabel::mousePressEvent(event);
    }

private:
    std::function<void()> clicked_;
};

// A tab caption whose access key ("&Startup") selects its page.
class TabCaption : public QLabel {
public:
    TabCaption(const QString& text, QWidget* parent, std::function<void()> activated)
        : QLabel(text, parent), activated_(std::move(activated)) {}

protected:
    bool event(QEvent* event) override {
        // QLabel would answer its access key by moving the focus to its buddy. The event is taken
        // here instead, so that the key runs the callback and the page is switched.
        if (event->type() == QEvent::Shortcut) {
            activated_();
            return true;
        }
        return QLabel::event(event);
    }

private:
    std::function<void()> activated_;
};

// The first control of `page` that takes the focus by the keyboard.
QWidget* firstFocusable(QWidget* page) {
    // Visibility is asked relative to the page, so the answer does not depend on whether the
    // dialog itself is on screen yet. A widget with a focus proxy is passed over because it hands
    // the focus on to another one, as the line edit inside an editable combo box does.
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(page) &&
            !w->focusProxy())
            return w;
    }
    return nullptr;
}

QLabel* heading(QWidget* parent, const QStringList& lines, int top) {
    auto* l = new QLabel(lines.join(QLatin1Char('\n')), parent);
    l->setStyleSheet(Blue);
    // The height allows 16 pixels for each line of text, so a heading of three lines takes 48.
    l->setGeometry(10, top, 490, 16 * int(lines.size()));
    return l;
}

} // namespace

PrefDialog::PrefDialog(AppState& state, DialogHost& dialogs, PreferencesWindow& main,
                       QWidget* parent)
    : QDialog(parent), state_(state), dialogs_(dialogs), main_(main) {
    setObjectName(QStringLiteral("Pref"));
    setWindowTitle(QStringLiteral("Quillbox Preferences"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    QFont f = font();
    f.setPointSizeF(8.25);
    setFont(f);

    // The order of building sets the stacking: later children lie above earlier ones. The Startup
    // controls are direct children of the dialog and come first, so the filled pages built after
    // them cover the same area.
    buildStartup();
    buildMailmerge();
    buildList();
    buildNetwork();
    buildReport();
    buildTabs();

    auto* command1 = new QPushButton(QStringLiteral("&Ok"), this);
    command1->setObjectName(QStringLiteral("Command1"));
    command1->setGeometry(300, 300, 100, 26);
    // Enter confirms the dialog. Cancel gives up auto-default, so moving the focus to it does not
    // make it the button that Enter presses.
    command1->setDefault(true);
    auto* command2 = new QPushButton(QStringLiteral("&Cancel"), this);
    command2->setObjectName(QStringLiteral("Command2"));
    command2->setGeometry(410, 300, 100, 26);
    command2->setAutoDefault(false);
    connect(command1, &QPushButton::clicked, this, &PrefDialog::ok);
    connect(command2, &QPushButton::clicked, this, &QDialog::reject);

    // The pages from the keyboard: Ctrl+Tab and Ctrl+PgDn go to the next
    // page, Ctrl+Shift+Tab and Ctrl+PgUp to the one before; F1 opens the help.
    for (const QKeySequence& key :
         {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)})
        connect(new QShortcut(key, this), &QShortcut::activated, this, [this] { stepPage(1); });
    // Shift with Tab can arrive either as Backtab or as Tab, so both forms are bound to the step
    // back.
    for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                                    QKeySequence(Qt::CTRL | Qt::Key_PageUp)})
        connect(new QShortcut(key, this), &QShortcut::activated, this, [this] { stepPage(-1); });
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
            &PrefDialog::showHelp);

    setFixedSize(520, 336);
    centreOnScreen(*this);

    // The values are loaded once the controls exist; selectPage then needs the tabs and the pages
    // as well, as it touches all of them.
    loadValues();
    selectPage(Startup);
}

PrefDialog::~PrefDialog() = default;

void PrefDialog::run(AppState& state, DialogHost& dialogs, PreferencesWindow& main,
                     QWidget* parent) {
    PrefDialog dialog(state, dialogs, main, parent);
    dialog.exec();
}

// --- Building ---------------------------------------------------------------

void PrefDialog::buildTabs() {
    // Access keys S, M, L, N and R: the buttons have O, C and B.
    const QStringList captions{QStringLiteral("&Startup"), QStringLiteral("&Mailmerge"),
                               QStringLiteral("&List"), QStringLiteral("&Network"),
                               QStringLiteral("&Report")};
    QFont tabFont = font();
    tabFont.setPointSizeF(9.75);
    for (int i = 0; i < 5; ++i) {
        const int left = 10 + i * 90;
        auto* caption = new TabCaption(captions[i], this, [this, i] {
            // The access key belongs to the caption, which stays enabled, so the state of the area
            // has to be tested here to keep a page that is not ready from opening. The area is
            // read when the key is pressed, by which time the loop has filled it in.
            if (tabAreas_[i]->isEnabled()) {
                selectPage(i);
                focusPage();
            }
        });
        caption->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        caption->setFont(tabFont);
        caption->setAlignment(Qt::AlignCenter);
        caption->setGeometry(left, 2, 84, 18);
        tabCaptions_[i] = caption;
        auto* line = new QFrame(this);
        line->setObjectName(QStringLiteral("Line%1").arg(i + 1));
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color: gray;"));
        line->setGeometry(left + 10, 19, 64, 2);
        tabLines_[i] = line;
        // The area is created after the caption and the line and covers both, so it receives the
        // clicks meant for them.
        auto* area = new ClickLabel(QString(), this, [this, i] { selectPage(i); });
        area->setObjectName(QStringLiteral("Image%1").arg(i + 1));
        area->setGeometry(left, 0, 84, 22);
        area->setCursor(Qt::PointingHandCursor);
        tabAreas_[i] = area;
        caption->setBuddy(area); // shows and grabs the access key
    }
}

void PrefDialog::buildStartup() {
    auto check = [this](int n, const QString& caption, int top) {
        auto* c = new QCheckBox(caption, this);
        c->setObjectName(QStringLiteral("Check%1").arg(n));
        c->setGeometry(20, top, 240, 20);
        // What is added to startupControls_ is shown and hidden by selectPage. A Startup control
        // left out of it would stay reachable with the Tab key behind the other pages.
        startupControls_ << c;
        return c;
    };
    tooltips_ = check(7, QStringLiteral("Enable ToolTips"), 40);
    backupPrompt_ = check(10, QStringLiteral("Backup Database Prompt On exit"), 70);
    startMinimized_ = check(8, QStringLiteral("Start Minimized"), 100);
    alwaysOnTop_ = check(9, QStringLiteral("Always On Top When Minimized"), 130);

    auto combo = [this](int n, const QString& caption, int top) {
        auto* l = new QLabel(caption, this);
        l->setGeometry(290, top, 200, 16);
        auto* c = new QComboBox(this);
        c->setObjectName(QStringLiteral("Combo%1").arg(n));
        // The boxes take free text, so a stored value that is not among the items can still be
        // shown; NoInsert keeps typed text from becoming a new item.
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setGeometry(290, top + 18, 200, 22);
        startupControls_ << l << c;
        return c;
    };
    sortSequence_ = combo(1, QStringLiteral("Record Sort Sequence"), 40);
    country_ = combo(5, QStringLiteral("Country"), 100);
    country_->addItems({QStringLiteral("USA"), QStringLiteral("UK"), QStringLiteral("Australia")});

    auto* trashCaption = new QLabel(QStringLiteral("Keep Deleted Records (Days)"), this);
    trashCaption->setGeometry(290, 160, 200, 16);
    trashDays_ = new QSpinBox(this);
    trashDays_->setObjectName(QStringLiteral("TrashDays"));
    trashDays_->setRange(0, 3650);
    // The special text replaces the lowest value of the range, so 0 is shown as "Until Emptied".
    // This agrees with the trash window, which treats 0 as no time limit.
    trashDays_->setSpecialValueText(QStringLiteral("Until Emptied"));
    trashDays_->setToolTip(QStringLiteral("Days a deleted record stays in the trash before it is "
                                          "removed for good"));
    trashDays_->setGeometry(290, 178, 200, 22);
    trashCaption->setBuddy(trashDays_);
    startupControls_ << trashCaption << trashDays_;
    // A country is any text: what is typed is kept, never completed to an
    // item.
    country_->setCompleter(nullptr);
}

void PrefDialog::buildMailmerge() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("Picture1"));
    // The background must be filled, since the page lies over the Startup controls.
    page->setAutoFillBackground(true);
    page->setGeometry(7, 22, 506, 270);
    // Startup has no page widget, so the pages_ index is one less than the page number: Mailmerge
    // is page 1 and index 0.
    pages_[0] = page;
    heading(page,
            {QStringLiteral("The following parameters are used when creating mailmerge files to "
                            "define"),
             QStringLiteral("how the output records are to be printed.")},
            4);

    auto* nameLabel = new QLabel(QStringLiteral("Name Format"), page);
    nameLabel->setStyleSheet(Red);
    nameLabel->setGeometry(10, 42, 120, 16);
    // The addresses of the members are listed so that one loop can create the boxes and store each
    // in its own member, in the order the name is read aloud.
    const std::array<std::pair<QCheckBox**, QString>, 4> names{
        {{&nameTitle_, QStringLiteral("Title")},
         {&nameForename_, QStringLiteral("Forename")},
         {&nameInitials_, QStringLiteral("Initials")},
         {&nameSurname_, QStringLiteral("Surname")}}};
    for (int i = 0; i < 4; ++i) {
        auto* c = new QCheckBox(names[i].second, page);
        c->setObjectName(QStringLiteral("Check%1").arg(i + 1));
        c->setGeometry(10 + i * 82, 60, 80, 20);
        *names[i].first = c;
        // clicked answers the user and not setChecked, so loadValues has to call updateNameExample
        // itself after setting the boxes.
        connect(c, &QCheckBox::clicked, this, &PrefDialog::updateNameExample);
    }
    nameExample_ = new QLabel(page);
    nameExample_->setObjectName(QStringLiteral("Label26"));
    nameExample_->setGeometry(340, 62, 162, 16);

    auto* addressLabel = new QLabel(QStringLiteral("Address Format"), page);
    addressLabel->setStyleSheet(Red);
    addressLabel->setGeometry(10, 88, 120, 16);

    // The three layouts: the sample lines under each option, name first.
    const std::array<std::pair<int, QStringList>, 3> layouts{{
        {1,
         {QStringLiteral("Label13"), QStringLiteral("Label12"), QStringLiteral("Label11"),
          QStringLiteral("Label10")}},
        {2,
         {QStringLiteral("Label25"), QStringLiteral("Label24"), QStringLiteral("Label23"),
          QStringLiteral("Label22"), QStringLiteral("Label21")}},
        {3,
         {QStringLiteral("Label19"), QStringLiteral("Label18"), QStringLiteral("Label14"),
          QStringLiteral("Label15"), QStringLiteral("Label16"), QStringLiteral("Label17")}},
    }};
    // The first line of each sample is empty here because updateNameExample fills it with the
    // example name. The last line is the country, which the country box shows and hides; new lines
    // must keep these two places.
    const std::array<QStringList, 3> texts{{
        {QString(), QStringLiteral("10 Highett Street"), QStringLiteral("Marlow, Bucks, SL7 6JS"),
         QStringLiteral("United Kingdom")},
        {QString(), QStringLiteral("10 Highett Street"), QStringLiteral("Marlow"),
         QStringLiteral("Bucks, SL7 6JS"), QStringLiteral("United Kingdom")},
        {QString(), QStringLiteral("10 Highett Street"), QStringLiteral("Marlow"),
         QStringLiteral("Bucks"), QStringLiteral("SL7 6JS"), QStringLiteral("United Kingdom")},
    }};
    QFont small = font();
    small.setFamily(QStringLiteral("Sans Serif"));
    small.setPointSizeF(6);
    for (int k = 0; k < 3; ++k) {
        const int left = 10 + k * 165;
        auto* o = new QRadioButton(QStringLiteral("Layout %1").arg(k + 1), page);
        o->setObjectName(QStringLiteral("Option%1").arg(k + 1));
        o->setGeometry(left, 106, 150, 20);
        layouts_[k] = o;
        // Layouts are numbered from 1 while the arrays start at 0, hence k + 1.
        connect(o, &QRadioButton::clicked, this, [this, k] { chooseLayout(k + 1); });
        for (int line = 0; line < layouts[k].second.size(); ++line) {
            // A click on a sample line acts as a click on its option. setChecked sends no clicked
            // signal, so chooseLayout is called here as well.
            auto* l = new ClickLabel(texts[k][line], page, [this, k] {
                layouts_[k]->setChecked(true);
                chooseLayout(k + 1);
            });
            l->setObjectName(layouts[k].second[line]);
            l->setFont(small);
            // Lines follow each other at 13 pixels: the third line of a sample, with index 2,
            // starts at 128 + 26 = 154.
            l->setGeometry(left + 18, 128 + line * 13, 145, 13);
            samples_[k] << l;
        }
    }

    addressCountry_ = new QCheckBox(QStringLiteral("Include Country if possible"), page);
    addressCountry_->setObjectName(QStringLiteral("Check5"));
    addressCountry_->setGeometry(10, 222, 240, 20);
    // toggled comes only when the state changes. A box that starts unchecked and is loaded as
    // unchecked sends nothing, so loadValues sets the visibility of the country lines itself.
    connect(addressCountry_, &QCheckBox::toggled, this, [this](bool on) {
        for (const auto& lines : samples_)
            lines.last()->setVisible(on);
    });
    addressCompany_ = new QCheckBox(QStringLiteral("Include Company name if possible"), page);
    addressCompany_->setObjectName(QStringLiteral("Check6"));
    addressCompany_->setGeometry(10, 244, 260, 20);
}

void PrefDialog::buildList() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("Picture2"));
    page->setAutoFillBackground(true);
    page->setGeometry(7, 22, 506, 270);
    pages_[1] = page;
    heading(page,
            {QStringLiteral("The following parameters are used to define the details that will "
                            "be output"),
             QStringLiteral("on the list screen. When searching for a record Output Field 1 is "
                            "always"),
             QStringLiteral("used.")},
            4);
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(QStringLiteral("Output Field %1").arg(i + 1), page);
        l->setGeometry(20, 70 + i * 50, 200, 16);
        auto* c = new QComboBox(page);
        // The object names run from Combo2 to Combo4, as Combo1 is the sort sequence on the
        // Startup page.
        c->setObjectName(QStringLiteral("Combo%1").arg(i + 2));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setGeometry(20, 88 + i * 50, 220, 22);
        displayFields_[i] = c;
    }
}

void PrefDialog::buildNetwork() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("Picture3"));
    page->setAutoFillBackground(true);
    page->setGeometry(7, 22, 506, 270);
    pages_[2] = page;
    heading(page,
            {QStringLiteral("The following parameter specifies the location of the Quillbox "
                            "database"),
             QStringLiteral("file. This path can be on this PC, another PC on your network or a "
                            "file"),
             QStringLiteral("server on your network.")},
            4);
    databaseFolder_ = new QLineEdit(page);
    databaseFolder_->setObjectName(QStringLiteral("Text1"));
    databaseFolder_->setGeometry(20, 80, 360, 22);
    auto* browse = new QPushButton(QStringLiteral("&Browse..."), page);
    browse->setObjectName(QStringLiteral("Command3"));
    // Without this, the focus on the button would make it the default in place of "&Ok".
    browse->setAutoDefault(false);
    browse->setGeometry(390, 78, 100, 26);
    connect(browse, &QPushButton::clicked, this, &PrefDialog::browse);
}

void PrefDialog::buildReport() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("Picture4"));
    page->setAutoFillBackground(true);
    page->setGeometry(7, 22, 506, 270);
    pages_[3] = page;
    heading(page,
            {QStringLiteral("The following parameters are used to define how reports are to be "
                            "printed.")},
            4);
    auto bordered = [page](const char* name, int left, int top, int w, int h) {
        auto* l = new QLabel(page);
        l->setObjectName(QLatin1String(name));
        l->setFrameShape(QFrame::Box);
        l->setAutoFillBackground(true);
        l->setStyleSheet(QStringLiteral("background: white;"));
        l->setGeometry(left, top, w, h);
        return l;
    };
    auto* fontCaption = new QLabel(QStringLiteral("Font"), page);
    fontCaption->setGeometry(10, 28, 200, 16);
    fontName_ = bordered("Label39", 10, 46, 200, 20);
    fontList_ = new QListWidget(page);
    fontList_->setObjectName(QStringLiteral("List1"));
    fontList_->setGeometry(10, 68, 200, 190);
    auto* sizeCaption = new QLabel(QStringLiteral("Size"), page);
    sizeCaption->setGeometry(220, 28, 60, 16);
    fontSize_ = bordered("Label41", 220, 46, 60, 20);
    sizeList_ = new QListWidget(page);
    sizeList_->setObjectName(QStringLiteral("List2"));
    sizeList_->setGeometry(220, 68, 60, 190);

    auto* sampleCaption = new QLabel(QStringLiteral("Sample Output"), page);
    sampleCaption->setGeometry(295, 28, 200, 16);
    fontSample_ = new QLabel(QStringLiteral("AaBbCc"), page);
    fontSample_->setObjectName(QStringLiteral("Label37"));
    fontSample_->setFrameShape(QFrame::Box);
    fontSample_->setAlignment(Qt::AlignCenter);
    fontSample_->setGeometry(295, 46, 200, 90);

    auto* orientation = new QLabel(QStringLiteral("Paper Orientation"), page);
    orientation->setGeometry(295, 150, 200, 16);
    portrait_ = new QRadioButton(QStringLiteral("Portrait"), page);
    portrait_->setObjectName(QStringLiteral("Option4"));
    portrait_->setGeometry(295, 170, 120, 20);
    landscape_ = new QRadioButton(QStringLiteral("Landscape"), page);
    landscape_->setObjectName(QStringLiteral("Option5"));
    landscape_->setGeometry(295, 192, 120, 20);

    connect(fontList_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (!item || item->text().isEmpty())
            return;
        // Clicking the font already shown changes nothing, so a size chosen for it is kept.
        // Another font may offer other sizes, so its list is measured anew.
        if (fontName_->text() != item->text()) {
            fontName_->setText(item->text());
            fillSizeList();
        }
    });
    connect(sizeList_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { sizeChosen(item ? item->text() : QString()); });
}

// --- Values -----------------------------------------------------------------

void PrefDialog::loadValues() {
    const Settings& s = state_.settings;
    const auto& captions = state_.header.XF;
    // Startup.
    const AddressOptions address = addressFormatOptions(s.AddressFormat);
    tooltips_->setChecked(s.AddressFormat.mid(3, 1) == QLatin1String("1"));
    // Here a value other than 0 counts as on, while the two switches below need exactly 1. ok
    // writes 1 or 0 for all three.
    backupPrompt_->setChecked(s.AutoBackup != 0);
    startMinimized_->setChecked(s.StartMinimized == 1);
    alwaysOnTop_->setChecked(s.AlwaysOnTop == 1);
    trashDays_->setValue(s.TrashDays);
    // The items go in before the text, because adding the first item to an empty box selects it.
    // The text set afterwards then stands, even when it is not one of the items.
    sortSequence_->addItems(sortChoices(captions));
    sortSequence_->setCurrentText(sortChoiceFor(s.SortSequence, captions));
    country_->setCurrentText(s.Country);

    // Mailmerge.
    const NameParts name = nameFormatParts(s.NameFormat);
    nameTitle_->setChecked(name.title);
    nameForename_->setChecked(name.forename);
    nameInitials_->setChecked(name.initials);
    nameSurname_->setChecked(name.surname);
    // The index is within range because addressFormatOptions returns a layout from 1 to 3.
    layouts_[address.layout - 1]->setChecked(true);
    chooseLayout(address.layout);
    addressCountry_->setChecked(address.country);
    for (const auto& lines : samples_)
        lines.last()->setVisible(address.country);
    addressCompany_->setChecked(address.company);
    updateNameExample();

    // List.
    const QStringList displayChoices = displayFieldChoices(captions);
    const std::array<QString, 3> display{s.DisplayField1, s.DisplayField2, s.DisplayField3};
    for (int i = 0; i < 3; ++i) {
        displayFields_[i]->addItems(displayChoices);
        displayFields_[i]->setCurrentText(displayChoiceFor(display[i], captions));
    }
    // The texts are read back from the boxes and not from the settings, because ok compares what
    // is displayed: an extra field is shown as its caption, not as the stored name.
    loadedSort_ = sortSequence_->currentText();
    for (int i = 0; i < 3; ++i)
        loadedDisplay_[i] = displayFields_[i]->currentText();

    // Network.
    loadedFolder_ = state_.DatabaseFolder;
    databaseFolder_->setText(state_.DatabaseFolder);

    // Report: the fixed-pitch printer fonts the program collected at start-up.
    fontList_->addItems(main_.fixedPitchFonts());
    const PrinterCharacteristics printer = parsePrinterCharacteristics(s.PrinterCharacteristics);
    fontName_->setText(printer.font);
    (printer.landscape ? landscape_ : portrait_)->setChecked(true);
    // The stored size stays chosen until the user chooses another font or
    // size.
    const bool sized = !printer.size.isEmpty() && printer.size != QLatin1String("0");
    // A size that is missing or "0" is passed as empty, which lets fillSizeList pick one.
    fillSizeList(sized ? printer.size : QString());
}

void PrefDialog::selectPage(int page) {
    for (int i = 0; i < 5; ++i) {
        tabCaptions_[i]->setStyleSheet(i == page ? Red : QString());
        tabLines_[i]->setVisible(i == page);
    }
    // Readiness is read at each call: the Report page waits for the font list and the List page
    // for a list build to end. A tab that is not ready is greyed after the highlighting above, so
    // grey wins.
    const bool reportReady = state_.FontListReady;
    const bool listReady = !state_.listBuilding;
    if (!reportReady)
        tabCaptions_[Report]->setStyleSheet(Grey);
    if (!listReady)
        tabCaptions_[List]->setStyleSheet(Grey);
    tabAreas_[Report]->setEnabled(reportReady);
    tabAreas_[List]->setEnabled(listReady);
    // Page number 0 matches none of these, so on Startup the four page widgets are hidden and the
    // controls beneath them are seen.
    for (int i = 0; i < 4; ++i)
        pages_[i]->setVisible(page == i + 1);
    // The Startup controls lie under the other pages: hidden there, so the
    // Tab key never reaches them.
    for (QWidget* w : startupControls_)
        w->setVisible(page == Startup);
    page_ = page;
}

void PrefDialog::stepPage(int step) {
    for (int k = 1; k < 5; ++k) {
        // Adding 5 keeps the sum from going below 0 before the remainder is taken. From Startup, a
        // step of -1 gives (0 - 1 + 5) % 5 = 4, Report; if that tab is disabled, k = 2 gives 3,
        // Network. When no other page is enabled the present one stays.
        const int next = (page_ + step * k + 5) % 5;
        if (tabAreas_[next]->isEnabled()) {
            selectPage(next);
            focusPage();
            return;
        }
    }
}

void PrefDialog::focusPage() {
    // Startup has no page widget to search, so its first check box is named directly.
    QWidget* first = page_ == Startup ? tooltips_ : firstFocusable(pages_[page_ - 1]);
    if (first)
        first->setFocus(Qt::TabFocusReason);
}

void PrefDialog::showHelp() {
    // The help window is made at the first request and used again later. As a child of this modal
    // dialog it can be used while the dialog is open, and it is deleted with it.
    if (!help_)
        help_ = new HelpWindow(this);
    help_->showPage(QStringLiteral("preferences.html"));
    help_->show();
    help_->raise();
    help_->activateWindow();
}

void PrefDialog::updateNameExample() {
    NameParts parts;
    parts.title = nameTitle_->isChecked();
    parts.forename = nameForename_->isChecked();
    parts.initials = nameInitials_->isChecked();
    parts.surname = nameSurname_->isChecked();
    const QString example = nameExample(parts);
    nameExample_->setText(example);
    // "Example:" and the blank after it take 9 characters, so "Example: Mr Smith" leaves "Mr
    // Smith" for the sample. With no part chosen there is no blank either, and mid gives an empty
    // line.
    for (const auto& lines : samples_)
        lines.first()->setText(example.mid(9));
}

// This only sets the chosen sample in bold. The radio buttons hold the choice itself, and ok reads
// them.
void PrefDialog::chooseLayout(int layout) {
    for (int k = 0; k < 3; ++k) {
        for (QLabel* l : samples_[k]) {
            QFont f = l->font();
            f.setBold(k + 1 == layout);
            l->setFont(f);
        }
    }
}

// The sizes are measured on a print surface, then one is selected: `keep` when given, otherwise
// 12, otherwise the first in the list. The selection is followed by sizeChosen in each case, since
// selecting a row from code sends no itemClicked.
void PrefDialog::fillSizeList(const QString& keep) {
    Hourglass hourglass;
    const QString fontName = fontName_->text();
    QFont sample = fontSample_->font();
    sample.setFamily(fontName);
    fontSample_->setFont(sample);

    sizeList_->clear();
    QList<int> sizes;
    // The surface is opened once and kept for later font changes. It may be missing, in which case
    // the list falls back to a single size.
    if (!measuring_ && state_.openPrintSurface)
        measuring_ = state_.openPrintSurface(QStringLiteral("Preferences"));
    if (measuring_) {
        try {
            measuring_->setFontName(fontName);
            sizes = distinctFontSizes([&](int size) {
                measuring_->setFontSize(size);
                // One letter is enough, as only the changes in height from size to size matter.
                return measuring_->textHeight(QStringLiteral("A"));
            });
        } catch (const PrintError&) {
            sizes.clear(); // no printer to measure on: the printer's size is listed
        }
    }
    for (int s : sizes)
        sizeList_->addItem(QString::number(s));
    // With nothing measured, the list holds the size from the stored setting, or "12" when that is
    // empty or "0", so there is at least one row to select.
    if (sizeList_->count() == 0) {
        const PrinterCharacteristics printer =
            parsePrinterCharacteristics(state_.settings.PrinterCharacteristics);
        sizeList_->addItem(printer.size.isEmpty() || printer.size == QLatin1String("0")
                               ? QStringLiteral("12")
                               : printer.size);
    }
    // The index in `sizes` is also the row in the list, as the rows were added in the same order.
    // After the fallback `sizes` is empty, so the index is -1 and the first row is taken.
    const int twelve = sizes.indexOf(12);
    if (!keep.isEmpty()) {
        const QList<QListWidgetItem*> found = sizeList_->findItems(keep, Qt::MatchExactly);
        // A size to keep that was not measured has no row: the selection is cleared, yet the size
        // is still shown and will be saved. With 10 and 12 listed and "9" to keep, the label reads
        // 9 and no row is marked.
        sizeList_->setCurrentItem(found.isEmpty() ? nullptr : found.first());
        sizeChosen(keep);
    } else if (twelve >= 0) {
        sizeList_->setCurrentRow(twelve);
        sizeChosen(QStringLiteral("12"));
    } else if (sizeList_->count() > 0) {
        sizeList_->setCurrentRow(0);
        sizeChosen(sizeList_->item(0)->text());
    } else {
        sizeChosen(QString());
    }
}

void PrefDialog::sizeChosen(const QString& text) {
    fontSize_->setText(text);
    // A size that is not a number keeps the sample at its last good size.
    const double size = numericValue(text);
    if (size > 0) {
        QFont f = fontSample_->font();
        f.setPointSizeF(size);
        fontSample_->setFont(f);
    }
    // Repainting at once lets the sample change without waiting for the event loop.
    fontSample_->repaint();
}

void PrefDialog::browse() {
    Hourglass hourglass;
    QString path = dialogs_.chooseFile(state_, {QStringLiteral("Quillbox Database(QUILLBOX.MDB)"),
                                                state_.DatabaseFolder,
                                                QStringLiteral("Set Quillbox Database Location")});
    // An empty path means that no file was chosen; the folder text is left alone.
    if (path.isEmpty()) {
        databaseFolder_->setFocus();
        return;
    }
    // The file name has 12 characters, so "/data/QUILLBOX.MDB" leaves "/data/" with its final
    // slash. The comparison ignores case. Only the text field changes here; the folder comes into
    // force in ok.
    if (path.right(12).toUpper() == QLatin1String("QUILLBOX.MDB"))
        path.chop(12);
    databaseFolder_->setText(path);
}

// --- "&Ok" ------------------------------------------------------------------

void PrefDialog::ok() {
    Hourglass hourglass;
    const auto& captions = state_.header.XF;
    // The choices are collected in a copy, so the settings in force stay readable for comparison
    // until the write.
    Settings chosen = state_.settings;
    // These keys are written whether or not their values changed. The sort sequence and the three
    // display fields are added further down only when they have a new value.
    SettingKeys keys = SettingKey::AddressFormat | SettingKey::NameFormat |
                       SettingKey::StartMinimized | SettingKey::AlwaysOnTop | SettingKey::Country |
                       SettingKey::AutoBackup | SettingKey::PrinterCharacteristics |
                       SettingKey::TrashDays;

    NameParts name;
    name.title = nameTitle_->isChecked();
    name.forename = nameForename_->isChecked();
    name.initials = nameInitials_->isChecked();
    name.surname = nameSurname_->isChecked();
    AddressOptions address;
    // Layout 1 is the fallback when neither of the other two options is checked.
    address.layout = layouts_[2]->isChecked() ? 3 : layouts_[1]->isChecked() ? 2 : 1;
    address.country = addressCountry_->isChecked();
    address.company = addressCompany_->isChecked();
    address.tooltips = tooltips_->isChecked();
    chosen.NameFormat = nameFormatText(name);
    chosen.AddressFormat = addressFormatText(address);
    chosen.StartMinimized = startMinimized_->isChecked() ? 1 : 0;
    chosen.AlwaysOnTop = alwaysOnTop_->isChecked() ? 1 : 0;
    chosen.TrashDays = trashDays_->value();

    QStringList columns;
    // An empty result means the sort sequence stays as it is. The column names found on the way
    // are passed on to reorderRecords, which saves reading them again.
    const QString sortSequence = chosenSortSequence(&columns);
    if (!sortSequence.isEmpty()) {
        chosen.SortSequence = sortSequence;
        keys |= SettingKey::SortSequence;
    }

    chosen.Country = country_->currentText();

    const std::array<QString*, 3> display{&chosen.DisplayField1, &chosen.DisplayField2,
                                          &chosen.DisplayField3};
    const std::array<SettingKey, 3> displayKeys{
        SettingKey::DisplayField1, SettingKey::DisplayField2, SettingKey::DisplayField3};
    for (int i = 0; i < 3; ++i) {
        // A choice the user left as it was shown keeps its setting, also one
        // naming an extra field this database does not have.
        if (displayFields_[i]->currentText() == loadedDisplay_[i])
            continue;
        const QString value = displayFieldFor(displayFields_[i]->currentText(), captions);
        if (value != *display[i]) {
            *display[i] = value;
            keys |= displayKeys[i];
            // The flag is a member and is not reset here. If the folder change fails and the
            // dialog stays open, a second "&Ok" finds the settings already written but still asks
            // about refreshing the list.
            displayChanged_ = true;
        }
    }

    chosen.AutoBackup = backupPrompt_->isChecked() ? 1 : 0;

    PrinterCharacteristics printer;
    printer.font = fontName_->text();
    printer.size = fontSize_->text();
    printer.landscape = landscape_->isChecked();
    chosen.PrinterCharacteristics = printerCharacteristicsText(printer);

    // One write for every page: a failure is told once and the settings
    // apply all the same. The main window takes the tooltip switch and the
    // country's captions from the store's change.
    state_.settingsStore.write(keys, [&chosen](Settings& s) { s = chosen; });
    // The records are reordered after the write, so a failure here does not undo the saved
    // settings.
    if (!sortSequence.isEmpty())
        reorderRecords(sortSequence, columns);

    // An unchanged folder needs no reopening. With a new folder the refresh question is left out,
    // because opening its database rebuilds the list in any case.
    if (databaseFolder_->text() == loadedFolder_) {
        if (displayChanged_) {
            Hourglass::set(false);
            const Answer a = state_.prompter->ask(
                QStringLiteral("Index data will need to be refreshed\nbefore changes will take "
                               "effect.\nDo you wish to do this now"),
                Buttons::YesNo, Icon::Question);
            if (a == Answer::Yes) {
                // The dialog is closed before the list is rebuilt, so it does not stay on screen
                // during the work.
                accept();
                main_.recordList().RebuildList();
                return;
            }
        }
        accept();
        return;
    }
    // On failure the dialog stays open on the Network page, while the settings written above
    // remain in force.
    if (changeDatabaseFolder())
        accept();
}

// Returns the sort setting to store, or an empty text when there is nothing to change: the box was
// left as shown, the choice equals the present setting, or the name is no column. `columns` is
// filled only once the first two tests are passed.
QString PrefDialog::chosenSortSequence(QStringList* columns) {
    if (sortSequence_->currentText().trimmed() == loadedSort_.trimmed())
        return QString(); // left as shown
    // A caption is turned into the column name of its extra field; other text is taken as a column
    // name itself.
    const QString wanted =
        sortSequenceFor(sortSequence_->currentText().trimmed(), state_.header.XF);
    if (wanted == state_.settings.SortSequence)
        return QString();
    // Only a column of the records can order them; anything else keeps the
    // present order.
    if (state_.db) {
        try {
            *columns = state_.db->fieldNames(QStringLiteral("Records"));
        } catch (const EngineError&) {
        }
    }
    // With no database open, or when the names cannot be read, `columns` stays empty as ok passed
    // it. The choice then counts as unknown and the user is told that the order is kept.
    bool known = false;
    for (const QString& c : *columns)
        known = known || c.compare(wanted, Qt::CaseInsensitive) == 0;
    if (!known) {
        state_.prompter->notify(QStringLiteral("\"") + wanted +
                                QStringLiteral("\" is not a field of the database.\nThe records "
                                               "keep their present sort sequence."));
        return QString();
    }
    return wanted;
}

// Needs an open database. ok meets this because a sort sequence is returned only after its name
// was found among the columns read from it.
void PrefDialog::reorderRecords(const QString& sortSequence, const QStringList& columns) {
    try {
        auto rs = state_.db->OpenRecordset(mainRecordsetSql(sortSequence, columns));
        // The new recordset replaces the present one only after it has opened; if opening throws,
        // the old one stays in use.
        state_.mainRs = std::move(rs);
        const qlonglong shown = main_.shownRecordNumber().trimmed().toLongLong();
        // The record on the card is found again, as the new recordset has its own position. Text
        // such as "" or "0" gives 0, and then the first record is made current instead; an empty
        // recordset makes MoveFirst throw, which is accepted.
        if (shown > 0) {
            state_.mainRs->FindFirst(QStringLiteral("Record_Number = ?"), {shown});
            main_.recordOperations().ShowCurrentRecord();
        } else {
            try {
                state_.mainRs->MoveFirst();
            } catch (const EngineError&) {
            }
        }
    } catch (const EngineError& e) {
        ReportError(state_, e, QStringLiteral("Pref"), false);
    }
}

// Moves the program to the folder typed in and returns true once its database is open. On the ways
// that return false, stayOnNetworkPage has put the old folder back.
bool PrefDialog::changeDatabaseFolder() {
    // This must be a copy, since the folder in AppState changes during the attempt and is needed
    // again to go back.
    const QString oldFolder = state_.DatabaseFolder;
    if (!enterDatabaseFolder(state_, databaseFolder_->text())) {
        stayOnNetworkPage(oldFolder);
        return false;
    }
    // The folder is read again after entering it, so the messages name the one in force and not
    // the text as typed.
    const QString folder = state_.DatabaseFolder;

    // Only the path setting is written, so going back to the old folder does not touch the other
    // choices just saved.
    auto remember = [this](const QString& databaseFolder) {
        state_.settingsStore.write(SettingKey::NetworkPath32, [&databaseFolder](Settings& s) {
            s.NetworkPath32 = databaseFolder;
        });
    };
    // Opens the database of the folder in force and shows its records, or goes back to the old
    // one. It captures oldFolder and remember by reference and so must not be used after this
    // method ends.
    auto openHere = [this, &oldFolder, &remember] {
        remember(state_.DatabaseFolder);
        if (!OpenAddressDatabase(state_, dialogs_) || !state_.db) {
            // The new folder's database could not be opened after all: the
            // old one stays in force.
            remember(oldFolder);
            // The old folder is put back before the second open, which must run with that folder
            // in force. The card is then shown again, since the reopened database has a new
            // current record.
            stayOnNetworkPage(oldFolder);
            OpenAddressDatabase(state_, dialogs_);
            main_.recordOperations().ShowCurrentRecord();
            return false;
        }
        main_.recordOperations().ShowCurrentRecord();
        main_.recordList().RebuildList();
        Hourglass::set(false);
        return true;
    };

    // Only the Retry answer goes round again. The other ways either return what openHere gives or
    // leave the loop and go back to the old folder.
    for (;;) {
        // Whether the file is there and readable is asked of the file
        // system: opening and closing the live database file would drop
        // this program's own locks on it.
        const QByteArray path = QFile::encodeName(state_.databasePath());
        if (::access(path.constData(), R_OK) == 0)
            return openHere();
        // The error number is saved at once, because later calls, such as those behind the message
        // boxes, can overwrite it.
        const int e = errno;
        // A refusal means the file or a folder on its path may not be read, so creating a database
        // is not offered. Other errors, such as a file that is not there, go on to the question
        // about creating one.
        if (e == EACCES || e == EPERM) {
            Hourglass::set(false);
            const Answer again = state_.prompter->ask(opentext::lockedByAnotherUser(folder),
                                                      Buttons::YesNo, Icon::Critical);
            if (again == Answer::Yes)
                break;
            const Answer retry = state_.prompter->ask(opentext::rectifyAndRetry(folder),
                                                      Buttons::RetryCancel, Icon::Critical);
            if (retry == Answer::Retry)
                continue;
            break;
        }
        Hourglass::set(false);
        const Answer create =
            state_.prompter->ask(opentext::createOne(folder), Buttons::YesNo, Icon::Question);
        if (create != Answer::Yes)
            break;
        // The pointer was switched back for the question; this puts the hourglass on again while
        // the database is created and opened.
        Hourglass hourglass;
        // Only the Failed outcome gives up; other results go on to open the database in the new
        // folder.
        if (CreateAddressDatabase(state_, dialogs_) == CreateOutcome::Failed)
            break;
        return openHere();
    }
    stayOnNetworkPage(oldFolder);
    return false;
}

// Restores the old folder in three places, the text field, AppState and the process's current
// directory, and leaves the user on the Network page to try again. It does not reopen a database;
// openHere does that itself afterwards.
void PrefDialog::stayOnNetworkPage(const QString& oldFolder) {
    selectPage(Network);
    databaseFolder_->setText(oldFolder);
    state_.DatabaseFolder = oldFolder;
    // The last character is taken off as the closing slash, so "/data/" becomes "/data". A single
    // "/" is kept, since without it no folder would be left.
    const QString dir = oldFolder.size() > 1 ? oldFolder.chopped(1) : oldFolder;
    if (!dir.isEmpty() && ::chdir(QFile::encodeName(dir).constData()) != 0) {
        // The old folder went away meanwhile; the current folder stays.
    }
    // The text is selected, up to 999 characters, so that typing replaces it.
    databaseFolder_->setSelection(0, 999);
    databaseFolder_->setFocus();
    Hourglass::set(false);
}

} // namespace qb
