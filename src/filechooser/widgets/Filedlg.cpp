/*
 * Runs a modal file chooser in which a folder tree, a drive box and a file-type box decide which
 * names are listed. Folder changes go through setFolder, which sets folder_, rebuilds the tree,
 * refilters the files and moves the drive box along; a new file type sets pattern_ and only
 * refilters. The constructor needs its order: controls with their connections, then the drives
 * that setFolder searches, then the starting folder, then the types, whose first entry filters the
 * open folder. Confirming joins folder_ and the name box into the answer; rejecting empties it.
 */
#include "filechooser/widgets/Filedlg.h"

#include "core/AppState.h"
#include "core/Hourglass.h"
#include "engine/TrimBlanks.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace qb {

namespace {

const QString AllFiles = QStringLiteral("All Files(*.*)");
// QComboBox::addItem keeps its user data under this same role, so drive items and tree items are
// both read with it.
constexpr int PathRole = Qt::UserRole;

// Removes blanks (spaces only: tabs separate the request's fields) at the end.
QString trimTrailingBlanks(const QString& s) {
    qsizetype end = s.size();
    while (end > 0 && s.at(end - 1) == QLatin1Char(' '))
        --end;
    return s.left(end);
}

// An absolute, clean form of a folder path; "" stays "".
QString absoluteFolder(const QString& path) {
    // absoluteFilePath would turn an empty text into the current folder; passed on empty, it is
    // refused by volumeReadable and folderListable.
    if (path.isEmpty())
        return QString();
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

// True when the volume holding `folder` (or its nearest existing ancestor,
// for a folder that does not exist) can be read.
bool volumeReadable(const QString& folder) {
    if (folder.isEmpty())
        return false;
    QString probe = folder;
    // Cuts one part off the end until something exists: with only "/media" present, "/media/x/y"
    // is tried as "/media/x/y", "/media/x" and "/media". When no part is left, the root is asked
    // about.
    while (!QFileInfo::exists(probe)) {
        const qsizetype slash = probe.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0) {
            probe = QStringLiteral("/");
            break;
        }
        probe.truncate(slash);
    }
    const QStorageInfo volume(probe);
    return volume.isValid() && volume.isReady();
}

bool folderListable(const QString& folder) {
    const QFileInfo info(folder);
    // On a folder, read permission lets its names be listed and execute permission lets it be
    // entered, so both are needed.
    return !folder.isEmpty() && info.isDir() && info.isReadable() && info.isExecutable();
}

// One pattern of the file list, matched the way file names are matched on
// the desktop the patterns come from: "*" and "?" are the only wildcards,
// letter case is ignored, and a trailing ".*" also matches names without an
// extension (so "*.*" matches every file).
QRegularExpression wildcardExpression(const QString& pattern) {
    QString body = pattern;
    QString tail;
    // The tail makes the dot and what follows it optional as one group: "letter.*" becomes
    // "letter(\..*)?", which matches "letter" and "letter.doc" but not "letters.doc". For "*.*"
    // the body left is "*", so a name without a dot matches too.
    if (body.endsWith(QStringLiteral(".*"))) {
        body.chop(2);
        tail = QStringLiteral("(\\..*)?");
    }
    QString rx;
    for (const QChar c : body) {
        if (c == QLatin1Char('*'))
            rx += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            rx += QLatin1Char('.');
        else
            rx += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(rx + tail),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::DotMatchesEverythingOption);
}

bool isReturn(QEvent* event) {
    // The type is tested first because only a key event may be cast to QKeyEvent.
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

Filedlg::Filedlg(AppState& state, const FileChoiceRequest& request, QWidget* parent)
    : QDialog(parent), state_(state) {
    Hourglass hourglass;
    buildControls();

    // Blanks before the folder and around the caption do not count.
    QString start = request.folder;
    while (start.startsWith(QLatin1Char(' ')))
        start.remove(0, 1);
    setWindowTitle(trimBlanks(request.caption));

    fillDrives();
    openStartingFolder(start);
    fillTypeCombo(request.typeList);
    // Comes after fillTypeCombo, which may widen the left column and with it the dialog.
    centreOnScreen();
    text1_->setFocus();
}

QString Filedlg::run(AppState& state, const FileChoiceRequest& request, QWidget* parent) {
    Filedlg dialog(state, request, parent);
    // The result of exec is not needed: a rejected dialog has already emptied its answer.
    dialog.exec();
    return dialog.answer();
}

void Filedlg::buildControls() {
    setObjectName(QStringLiteral("Filedlg"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    font.setBold(true);
    setFont(font);

    const int columnWidth = 190;
    const int listHeight = 170;

    auto* nameLabel = new QLabel(tr("File &Name:"), this);
    text1_ = new QLineEdit(this);
    text1_->setObjectName(QStringLiteral("Text1"));
    nameLabel->setBuddy(text1_);

    file1_ = new QListWidget(this);
    file1_->setObjectName(QStringLiteral("File1"));
    file1_->setSelectionMode(QAbstractItemView::SingleSelection);
    file1_->setFixedHeight(listHeight);

    auto* dirLabel = new QLabel(tr("&Directories:"), this);
    dir1_ = new QTreeWidget(this);
    dir1_->setObjectName(QStringLiteral("Dir1"));
    dir1_->setHeaderHidden(true);
    dir1_->setColumnCount(1);
    dir1_->setRootIsDecorated(false);
    dir1_->setItemsExpandable(false);
    dir1_->setExpandsOnDoubleClick(false);
    dir1_->setIndentation(12);
    dir1_->setUniformRowHeights(true);
    // A plain indented list of folders: no expand arrows.
    dir1_->setStyleSheet(QStringLiteral("QTreeView::branch { image: none; border-image: none; }"));
    dirLabel->setBuddy(dir1_);

    auto* driveLabel = new QLabel(tr("Dri&ves:"), this);
    drive1_ = new QComboBox(this);
    drive1_->setObjectName(QStringLiteral("Drive1"));
    drive1_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    driveLabel->setBuddy(drive1_);

    auto* typeLabel = new QLabel(tr("List Files Of &Type:"), this);
    combo1_ = new QComboBox(this);
    combo1_->setObjectName(QStringLiteral("Combo1"));
    combo1_->setEditable(true);
    combo1_->setInsertPolicy(QComboBox::NoInsert);
    // An editable combo box brings its own completer, which could extend a half-typed type to a
    // listed one and so change the pattern.
    combo1_->setCompleter(nullptr);
    combo1_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    typeLabel->setBuddy(combo1_);

    for (QWidget* w : {static_cast<QWidget*>(text1_), static_cast<QWidget*>(file1_),
                       static_cast<QWidget*>(combo1_), static_cast<QWidget*>(dir1_),
                       static_cast<QWidget*>(drive1_)})
        w->setFixedWidth(columnWidth);

    auto* command1 = new QPushButton(tr("&Ok"), this);
    command1->setObjectName(QStringLiteral("Command1"));
    command1->setDefault(true);
    auto* command2 = new QPushButton(tr("&Cancel"), this);
    command2->setObjectName(QStringLiteral("Command2"));
    // Keeps this button from becoming the default when it has the focus, so Enter still belongs to
    // "&Ok".
    command2->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    // The dialog takes its size from the layout, so it grows by itself when fillTypeCombo widens
    // the left column.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(text1_, 1, 0);
    grid->addWidget(file1_, 2, 0);
    grid->addWidget(dirLabel, 0, 1);
    grid->addWidget(dir1_, 1, 1, 2, 1);
    grid->addWidget(typeLabel, 3, 0);
    grid->addWidget(combo1_, 4, 0);
    grid->addWidget(driveLabel, 3, 1);
    grid->addWidget(drive1_, 4, 1);
    grid->setRowMinimumHeight(3, typeLabel->sizeHint().height() + 6);
    grid->setAlignment(typeLabel, Qt::AlignBottom | Qt::AlignLeft);
    grid->setAlignment(driveLabel, Qt::AlignBottom | Qt::AlignLeft);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(command1);
    buttons->addWidget(command2);
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 2, 4, 1);

    setTabOrder(text1_, file1_);
    setTabOrder(file1_, combo1_);
    setTabOrder(combo1_, dir1_);
    setTabOrder(dir1_, drive1_);
    setTabOrder(drive1_, command1);
    setTabOrder(command1, command2);

    connect(command1, &QPushButton::clicked, this, &Filedlg::choose);
    connect(command2, &QPushButton::clicked, this, &Filedlg::reject);
    connect(file1_, &QListWidget::itemSelectionChanged, this, &Filedlg::fileSelected);
    // Clicking the file that is already selected does not change the selection; this second
    // connection still puts its name back after the user has edited the name box.
    connect(file1_, &QListWidget::itemClicked, this, &Filedlg::fileSelected);
    connect(file1_, &QListWidget::itemDoubleClicked, this, &Filedlg::fileDoubleClicked);
    connect(dir1_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { enterDirectory(item); });
    connect(drive1_, &QComboBox::activated, this, &Filedlg::driveChosen);
    // Connected before the types are filled in, so the first entry's pattern takes effect as soon
    // as its text is set. Picking from the list can raise both signals; applyFileType ignores the
    // repeat because the pattern is then unchanged.
    connect(combo1_, &QComboBox::editTextChanged, this, &Filedlg::applyFileType);
    connect(combo1_, &QComboBox::textActivated, this, &Filedlg::applyFileType);

    // Enter opens the highlighted folder, picks the highlighted file, or
    // applies a typed file type, instead of pressing "&Ok" behind the user's
    // back.
    dir1_->installEventFilter(this);
    file1_->installEventFilter(this);
    combo1_->lineEdit()->installEventFilter(this);
}

void Filedlg::centreOnScreen() {
    // Gives width() and height() their final values first. In an area of 1920 by 1040 at 0,0 a
    // dialog of 600 by 400 goes to 660,320; adding the area's own x and y keeps this right beside
    // panels and on a second screen.
    adjustSize();
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    move(area.x() + area.width() / 2 - width() / 2, area.y() + area.height() / 2 - height() / 2);
}

void Filedlg::openStartingFolder(const QString& start) {
    // The home folder stands in wherever the starting folder cannot be used;
    // it is tried once, never in a loop.
    const QString home = QDir::cleanPath(QDir::homePath());
    QString folder = absoluteFolder(start);
    if (!volumeReadable(folder))
        folder = home;
    // A missing folder on a readable volume gets this far, fails in setFolder and is replaced by
    // the home folder without a message. The message below appears only when the home folder fails
    // as well, and names that folder.
    if (volumeReadable(folder)) {
        if (setFolder(folder))
            return;
        if (folder != home && setFolder(home))
            return;
        folder = home;
    }
    state_.prompter->ask(QStringLiteral("Unable To Read Directory: ") + folder, Buttons::Ok,
                         Icon::Critical);
    // Open on the root so that the user can still pick a folder.
    setFolder(QStringLiteral("/"));
}

void Filedlg::fillTypeCombo(const QString& typeList) {
    QString remaining = typeList;
    for (;;) {
        qsizetype bar = remaining.indexOf(QLatin1Char('|'));
        if (bar < 0)
            bar = remaining.size();
        // An empty entry ends the list as surely as its end does: "A(*.a)||B(*.b)" leaves
        // "|B(*.b)" after the first entry, so B is not added. Trimming the remainder lets a list
        // that ends in "| " stop here too instead of adding a blank type.
        if (bar == 0)
            break;
        const QString entry = remaining.left(bar);
        // Only the first entry finds the box empty and becomes the type shown; the later ones just
        // join the list.
        if (combo1_->currentText().isEmpty())
            combo1_->setEditText(entry);
        combo1_->addItem(entry);
        remaining = trimTrailingBlanks(remaining.mid(bar + 1));
    }
    if (combo1_->currentText().isEmpty())
        combo1_->setEditText(AllFiles);
    combo1_->addItem(AllFiles);
    combo1_->lineEdit()->setCursorPosition(0);

    // Every file type shows whole: the column of the name, the files and the
    // types widens for the longest one.
    int widest = 0;
    for (int i = 0; i < combo1_->count(); ++i)
        widest = std::max(widest, combo1_->fontMetrics().horizontalAdvance(combo1_->itemText(i)));
    QStyleOptionComboBox option;
    option.initFrom(combo1_);
    option.editable = true;
    // The style adds the frame and the arrow to the text width, and two average characters leave
    // room for the editing margins.
    const int needed =
        combo1_->style()
            ->sizeFromContents(
                QStyle::CT_ComboBox, &option,
                QSize(widest + 2 * combo1_->lineEdit()->fontMetrics().averageCharWidth(),
                      combo1_->sizeHint().height()),
                combo1_)
            .width();
    // The minimum width is the fixed one from buildControls, so the column only ever widens here.
    // All three boxes change together to keep their edges in line.
    if (needed > combo1_->minimumWidth()) {
        for (QWidget* w : {static_cast<QWidget*>(text1_), static_cast<QWidget*>(file1_),
                           static_cast<QWidget*>(combo1_)})
            w->setFixedWidth(needed);
    }
}

void Filedlg::fillDrives() {
    QStringList roots;
    QHash<QString, QString> labels;
    const QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo& volume : volumes) {
        const QString root = volume.rootPath();
        // A mount point listed twice is taken once, and one that is a file rather than a folder is
        // left out, since setFolder could not open it.
        if (roots.contains(root) || !QFileInfo(root).isDir())
            continue;
        roots << root;
        QString label = volume.name();
        static const QList<QByteArray> network = {"nfs",   "nfs4",       "cifs", "smb3",
                                                  "smbfs", "fuse.sshfs", "9p"};
        // A network volume without a name is labelled with its source instead, giving a line such
        // as "/mnt/docs [server:/docs]".
        if (label.isEmpty() && network.contains(volume.fileSystemType()))
            label = QString::fromLocal8Bit(volume.device());
        labels.insert(root, label);
    }
    // Taking the root out and putting it back in front makes it the first entry exactly once, even
    // when the system did not report it.
    roots.removeAll(QStringLiteral("/"));
    std::sort(roots.begin(), roots.end());
    roots.prepend(QStringLiteral("/"));

    QSignalBlocker block(drive1_);
    drive1_->clear();
    for (const QString& root : roots) {
        const QString label = labels.value(root);
        const QString text = label.isEmpty() || label == root
                                 ? root
                                 : root + QStringLiteral(" [") + label + QLatin1Char(']');
        drive1_->addItem(text, root);
    }
}

bool Filedlg::setFolder(const QString& path) {
    const QString target = absoluteFolder(path);
    if (!folderListable(target))
        return false;
    Hourglass hourglass;
    // Set before the lists are rebuilt, because reloadFiles and syncDriveToFolder read it.
    folder_ = target;

    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    dir1_->clear();
    auto* current = new QTreeWidgetItem(dir1_, QStringList(QStringLiteral("/")));
    current->setData(0, PathRole, QStringLiteral("/"));
    current->setIcon(0, openIcon);
    QString walked;
    // Each part becomes a child of the one before and keeps its full path: "/srv/data" gives "/",
    // then "/srv", then "/srv/data", all with the open icon. For the root there are no parts, and
    // `current` stays on "/". The subfolders are then hung under `current` with the closed icon.
    const QStringList parts = folder_.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        walked += QLatin1Char('/') + part;
        current = new QTreeWidgetItem(current, QStringList(part));
        current->setData(0, PathRole, walked);
        current->setIcon(0, openIcon);
    }
    const QString prefix =
        folder_.endsWith(QLatin1Char('/')) ? folder_ : folder_ + QLatin1Char('/');
    const QStringList subfolders = QDir(folder_).entryList(
        QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    for (const QString& name : subfolders) {
        auto* item = new QTreeWidgetItem(current, QStringList(name));
        item->setData(0, PathRole, prefix + name);
        item->setIcon(0, closedIcon);
    }
    // Items cannot be expanded by the user, so without this only the root would show.
    dir1_->expandAll();
    dir1_->setCurrentItem(current);
    dir1_->scrollToItem(current, QAbstractItemView::PositionAtTop);

    reloadFiles();
    syncDriveToFolder();
    return true;
}

void Filedlg::reloadFiles() {
    file1_->clear();
    // QDir would take an empty path for the working directory and list the wrong files.
    if (folder_.isEmpty())
        return;
    const QStringList names =
        QDir(folder_).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    for (const QString& name : names)
        if (fileMatches(name))
            file1_->addItem(name);
}

bool Filedlg::fileMatches(const QString& name) const {
    const QStringList patterns = pattern_.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // One matching pattern is enough. "*.doc; *.txt" is split at the semicolon and the blank
    // before "*.txt" is trimmed, so "notes.TXT" is listed.
    for (const QString& p : patterns)
        if (wildcardExpression(p.trimmed()).match(name).hasMatch())
            return true;
    return false;
}

void Filedlg::syncDriveToFolder() {
    int best = -1;
    qsizetype bestLength = -1;
    // The longest root that contains the folder wins: for "/media/usb/pics" both "/" (1) and
    // "/media/usb" (10) fit, and the second is chosen. The added "/" keeps "/media/usb2" from
    // counting as inside "/media/usb".
    for (int i = 0; i < drive1_->count(); ++i) {
        const QString root = drive1_->itemData(i, PathRole).toString();
        const bool inside = root == QStringLiteral("/") || folder_ == root ||
                            folder_.startsWith(root + QLatin1Char('/'));
        if (inside && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    QSignalBlocker block(drive1_);
    drive1_->setCurrentIndex(best);
    // Remembered so that driveChosen can tell a real change from picking the same drive again.
    driveIndex_ = best;
}

void Filedlg::applyFileType(const QString& text) {
    const qsizetype open = text.indexOf(QLatin1Char('('));
    const qsizetype close = text.indexOf(QLatin1Char(')'));
    // In "Text(*.txt)" the brackets are at 4 and 10, so the 5 characters from 5 on, "*.txt", are
    // the pattern. A missing bracket, "()" or a ")" before the "(" is ignored, so the old pattern
    // stays in force while a type is being typed.
    if (open < 0 || close - open <= 1)
        return;
    const QString pattern = text.mid(open + 1, close - open - 1);
    if (pattern == pattern_)
        return;
    pattern_ = pattern;
    Hourglass hourglass;
    reloadFiles();
}

void Filedlg::enterDirectory(QTreeWidgetItem* item) {
    if (!item)
        return;
    // Copied out before setFolder, which clears the tree and deletes this item; the message still
    // needs the path afterwards.
    const QString path = item->data(0, PathRole).toString();
    if (path == folder_)
        return;
    if (!setFolder(path))
        state_.prompter->ask(QStringLiteral("Unable To Read Directory: ") + path, Buttons::Ok,
                             Icon::Critical);
}

void Filedlg::driveChosen(int index) {
    // Picking the drive already shown keeps the present folder instead of jumping to the drive's
    // root.
    if (index < 0 || index == driveIndex_)
        return;
    const QString root = drive1_->itemData(index, PathRole).toString();
    for (;;) {
        // Asked afresh on each turn, so that Retry sees a volume that has become ready meanwhile.
        const QStorageInfo volume(root);
        if (volume.isValid() && volume.isReady() && setFolder(root))
            return;
        const Answer answer =
            state_.prompter->ask(QStringLiteral("Drive Not Ready Or Invalid Drive"),
                                 Buttons::RetryCancel, Icon::Critical);
        // Giving up on the drive closes the whole chooser with an empty answer.
        if (answer != Answer::Retry) {
            reject();
            return;
        }
    }
}

void Filedlg::fileSelected() {
    const QList<QListWidgetItem*> selected = file1_->selectedItems();
    // A refilled list has no selection, and the name box then keeps its text, so a typed name
    // survives a change of folder or type.
    if (!selected.isEmpty())
        text1_->setText(selected.first()->text());
}

void Filedlg::fileDoubleClicked(QListWidgetItem* item) {
    if (!item)
        return;
    text1_->setText(item->text());
    choose();
}

void Filedlg::choose() {
    // The root already ends in "/": "/" and "a.txt" give "/a.txt", while "/srv" gives
    // "/srv/a.txt".
    const QString folder =
        folder_.endsWith(QLatin1Char('/')) ? folder_ : folder_ + QLatin1Char('/');
    answer_ = folder + text1_->text();
    accept();
}

void Filedlg::reject() {
    // QDialog leads Escape and the window's close button here as well as "&Cancel", so all of them
    // drop an earlier answer.
    answer_.clear();
    QDialog::reject();
}

bool Filedlg::eventFilter(QObject* watched, QEvent* event) {
    if (isReturn(event)) {
        if (watched == dir1_) {
            enterDirectory(dir1_->currentItem());
            return true;
        }
        // A current file that is not selected does not count as highlighted; the key then goes on
        // to the dialog's default button, which uses the name box as it stands.
        if (watched == file1_ && file1_->currentItem() && file1_->currentItem()->isSelected()) {
            fileDoubleClicked(file1_->currentItem());
            return true;
        }
        if (watched == combo1_->lineEdit()) {
            applyFileType(combo1_->currentText());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qb
