/*
 * Drives the file dialog through its child widgets, found by object name, and checks the pattern,
 * folder, answer and prompts that result. The fixture builds a small folder tree, points HOME
 * inside it, and ties the application state to the prompter whose recorded messages and queued
 * replies the tests use. Tests that need a visible dialog mostly get a non-modal one from open(),
 * act on it with mouse and key events, then read it back through the list helpers. The cancel test
 * instead runs it modally, so its actions are queued on a timer before the call that blocks.
 */
#include "core/AppState.h"
#include "core/Hourglass.h"
#include "filechooser/widgets/Filedlg.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <algorithm>
#include <functional>
#include <memory>

using qb::AppState;
using qb::Filedlg;

namespace {

const QString AllFiles = QStringLiteral("All Files(*.*)");
// Serves both as the files to create and as the expected display order. The order ignores case: a
// case-sensitive sort would put QUILLBOX.MDB and README ahead of a.txt, and the list comparisons
// would fail.
const QStringList EveryFile = {"a.txt", "b.TXT", "c.dat", "QUILLBOX.MDB", "README"};

// A real double click: the first click, then the second one that the window
// system reports as a double click.
void doubleClick(QWidget* viewport, QPoint at) {
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
}

class FiledlgTest : public qb::test::TestEnv {
protected:
    void SetUp() override {
        TestEnv::SetUp();
        // files/ holds a few files of different types, a hidden file and two
        // subfolders; home/ stands in for the user's home folder.
        QDir().mkpath(files() + "/sub1");
        // Stays empty, so that entering it must give an empty file list.
        QDir().mkpath(files() + "/sub2");
        QDir().mkpath(files() + "/.hiddenfolder");
        QDir().mkpath(home());
        // The two extra names are not in EveryFile, so a list equal to EveryFile also shows that
        // hidden files and files of subfolders are left out. The folders must exist by now, as
        // opening a QFile creates no missing directories.
        for (const QString& name : EveryFile + QStringList{".hidden", "sub1/inner.txt"}) {
            QFile f(files() + "/" + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // The environment belongs to the whole process, so the old value is kept here and put back
        // in TearDown; otherwise later tests would inherit this home folder.
        oldHome_ = qgetenv("HOME");
        qputenv("HOME", home().toLocal8Bit());
    }
    void TearDown() override {
        qputenv("HOME", oldHome_);
        TestEnv::TearDown();
    }

    QString files() const { return root() + "/files"; }
    QString home() const { return root() + "/home"; }

    // Opens the dialog non-modally on the request: type list, folder, caption.
    std::unique_ptr<Filedlg> open(const QString& typeList, const QString& folder,
                                  const QString& caption = QStringLiteral("Pick")) {
        auto dialog =
            std::make_unique<Filedlg>(state, qb::FileChoiceRequest{typeList, folder, caption});
        // Shown at once because the tests check visibility and click at positions inside the
        // laid-out widgets. The caller owns the dialog, so in the table tests each round destroys
        // its own.
        dialog->show();
        return dialog;
    }

    // Both the type and the object name must match. EXPECT is used because ASSERT cannot return
    // from a function that gives back a value; a failed search is logged under the name and yields
    // null.
    template <class T> static T* child(Filedlg& d, const char* name) {
        T* w = d.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Returns the names in display order, so comparing the result checks the sorting as well as
    // the content.
    static QStringList fileList(Filedlg& d) {
        QStringList out;
        auto* list = child<QListWidget>(d, "File1");
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    static QStringList comboItems(Filedlg& d) {
        QStringList out;
        auto* combo = child<QComboBox>(d, "Combo1");
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }
    // Finds an item by the full path stored under Qt::UserRole, since the visible text is only the
    // last part of the path and may occur twice. The iterator reaches items at every depth, and
    // null means the folder is not in the tree.
    static QTreeWidgetItem* dirItem(Filedlg& d, const QString& path) {
        auto* tree = child<QTreeWidget>(d, "Dir1");
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == path)
                return *it;
        return nullptr;
    }
    static void doubleClickDir(Filedlg& d, const QString& path) {
        auto* tree = child<QTreeWidget>(d, "Dir1");
        QTreeWidgetItem* item = dirItem(d, path);
        // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
        ASSERT_NE(item, nullptr) << path.toStdString();
        // The rectangle is in viewport coordinates, which is why the clicks go to the viewport and
        // not to the tree.
        const QPoint at = tree->visualItemRect(item).center();
        doubleClick(tree->viewport(), at);
    }

    AppState state{prompter};

private:
    QByteArray oldHome_;
};

// The first entry's parentheses supply the pattern, and the all-files entry is expected after the
// parsed ones. For "Text(*.txt)|Data(*.dat)" the box holds three entries, the pattern is *.txt,
// and b.TXT is listed too because matching ignores case. With *.* even README, which has no dot,
// must appear.
TEST_F(FiledlgTest, TypeListFillsComboAndPutsFirstPatternInForce) {
    struct Case {
        QString typeList;
        QStringList items;
        QString pattern;
        QStringList shown;
    };
    const QList<Case> cases = {
        {"", {AllFiles}, "*.*", EveryFile},
        {"Text(*.txt)|Data(*.dat)",
         {"Text(*.txt)", "Data(*.dat)", AllFiles},
         "*.txt",
         {"a.txt", "b.TXT"}},
        {"Quillbox Database(QUILLBOX.MDB)",
         {"Quillbox Database(QUILLBOX.MDB)", AllFiles},
         "QUILLBOX.MDB",
         {"QUILLBOX.MDB"}},
        // Parsing stops at the first empty entry.
        {"|Text(*.txt)", {AllFiles}, "*.*", EveryFile},
        {"Text(*.txt)||Data(*.dat)", {"Text(*.txt)", AllFiles}, "*.txt", {"a.txt", "b.TXT"}},
        // Trailing blanks of the rest of the list are dropped.
        {"Data(*.dat)|Text(*.txt)   ",
         {"Data(*.dat)", "Text(*.txt)", AllFiles},
         "*.dat",
         {"c.dat"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeList.toStdString());
        auto d = open(c.typeList, files());
        EXPECT_EQ(comboItems(*d), c.items);
        EXPECT_EQ(child<QComboBox>(*d, "Combo1")->currentText(), c.items.first());
        EXPECT_EQ(d->pattern(), c.pattern);
        EXPECT_EQ(fileList(*d), c.shown);
    }
}

TEST_F(FiledlgTest, FileTypeTypedOrChosenChangesPattern) {
    struct Case {
        QString typed;
        QString pattern;
        QStringList shown;
    };
    // A semicolon joins several patterns, and text after the closing parenthesis is ignored:
    // "Single(?.txt) trailing" gives ?.txt, which fits the one-letter names a.txt and b.TXT.
    const QList<Case> cases = {
        {"Data(*.dat)", "*.dat", {"c.dat"}},
        {"Both(*.txt;*.dat)", "*.txt;*.dat", {"a.txt", "b.TXT", "c.dat"}},
        {"Single(?.txt) trailing", "?.txt", {"a.txt", "b.TXT"}},
        // "()" and a missing ")" leave the pattern as it was.
        {"Nothing()", "*.*", EveryFile},
        {"Docs(*.doc", "*.*", EveryFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // A new dialog with an empty type list starts at *.*, so the cases that must change
        // nothing expect exactly that.
        auto d = open("", files());
        auto* combo = child<QComboBox>(*d, "Combo1");
        // The box already shows the all-files entry, and typed keys would otherwise be mixed with
        // that text.
        combo->lineEdit()->clear();
        QTest::keyClicks(combo->lineEdit(), c.typed);
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(d->pattern(), c.pattern);
        EXPECT_EQ(fileList(*d), c.shown);
        EXPECT_TRUE(d->isVisible()) << "Enter or typing must not close the dialog";
    }

    // Choosing an entry from the list with the keyboard applies its pattern.
    auto d = open("Text(*.txt)|Data(*.dat)", files());
    auto* combo = child<QComboBox>(*d, "Combo1");
    // Moves from the first entry to the second; the next Down reaches the all-files entry that the
    // dialog added itself.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentText(), "Data(*.dat)");
    EXPECT_EQ(d->pattern(), "*.dat");
    EXPECT_EQ(fileList(*d), QStringList{"c.dat"});
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(d->pattern(), "*.*");
    EXPECT_EQ(fileList(*d), EveryFile);
}

TEST_F(FiledlgTest, OkAnswersFolderSlashAndNameUnchecked) {
    struct Case {
        QString folder;
        QString typed;
        QString answer;
        bool byEnter = false; // Enter in the file-name box instead of "&Ok"
    };
    // The answer is the folder, one slash and the typed text, with no slash doubled when the
    // folder already ends in one: "/" and "name.txt" give "/name.txt". Names that do not exist are
    // accepted, and ".." is passed on unresolved.
    const QList<Case> cases = {
        {files(), "", files() + "/"},
        {files() + "/", "", files() + "/"},
        {files(), "not-there yet.TXT", files() + "/not-there yet.TXT"},
        {files(), "../elsewhere", files() + "/../elsewhere", true},
        {"/", "", "/"},
        {"/", "name.txt", "/name.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.folder + " + " + c.typed).toStdString());
        auto d = open("", c.folder);
        auto* text1 = child<QLineEdit>(*d, "Text1");
        text1->setText(c.typed);
        if (c.byEnter)
            QTest::keyClick(text1, Qt::Key_Return);
        else
            child<QPushButton>(*d, "Command1")->click();
        EXPECT_EQ(d->answer(), c.answer);
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_FALSE(d->isVisible());
    }
    // Checked after the loop, so it covers all the cases: not even a missing file may raise a
    // message.
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(FiledlgTest, ClickCopiesNameAndDoubleClickAnswers) {
    auto d = open("", files());
    auto* list = child<QListWidget>(*d, "File1");
    auto* text1 = child<QLineEdit>(*d, "Text1");
    auto itemAt = [&](const QString& name) {
        return list->visualItemRect(list->findItems(name, Qt::MatchExactly).value(0)).center();
    };

    // A single click only fills the name box; the answer stays empty until the dialog is accepted.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, itemAt("c.dat"));
    EXPECT_EQ(text1->text(), "c.dat");
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->answer(), "");

    doubleClick(list->viewport(), itemAt("README"));
    EXPECT_EQ(text1->text(), "README");
    EXPECT_EQ(d->answer(), files() + "/README");
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_FALSE(d->isVisible());
}

TEST_F(FiledlgTest, DirectoryListShowsChainAndEntersFolders) {
    auto d = open("Text(*.txt)", files());
    auto* tree = child<QTreeWidget>(*d, "Dir1");

    // The chain from the root down to the folder, then its visible subfolders.
    QStringList chain;
    // Walks from the folder up to the root and prepends, so the result reads from the root down:
    // /tmp/x/files would give "/", "tmp", "x", "files".
    for (QTreeWidgetItem* item = dirItem(*d, files()); item; item = item->parent())
        chain.prepend(item->text(0));
    EXPECT_EQ(chain, QStringList{"/"} + files().split('/', Qt::SkipEmptyParts));
    EXPECT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->currentItem(), dirItem(*d, files()));
    QStringList subfolders;
    for (int i = 0; i < dirItem(*d, files())->childCount(); ++i)
        subfolders << dirItem(*d, files())->child(i)->text(0);
    // The exact comparison also proves that .hiddenfolder is not offered.
    EXPECT_EQ(subfolders, (QStringList{"sub1", "sub2"}));

    doubleClickDir(*d, files() + "/sub1");
    EXPECT_EQ(d->folder(), files() + "/sub1");
    EXPECT_EQ(fileList(*d), QStringList{"inner.txt"});
    EXPECT_EQ(d->pattern(), "*.txt") << "the pattern survives a change of folder";

    // Back up through the parent chain, then Enter on a highlighted folder.
    doubleClickDir(*d, files());
    EXPECT_EQ(d->folder(), files());
    EXPECT_EQ(fileList(*d), (QStringList{"a.txt", "b.TXT"}));
    // Only moves the highlight; the Return key that follows is what must enter the folder.
    tree->setCurrentItem(dirItem(*d, files() + "/sub2"));
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_EQ(d->folder(), files() + "/sub2");
    EXPECT_TRUE(fileList(*d).isEmpty());
    EXPECT_TRUE(d->isVisible());

    // The name box is still empty, so the answer is the folder reached by browsing, with a slash
    // at its end.
    child<QPushButton>(*d, "Command1")->click();
    EXPECT_EQ(d->answer(), files() + "/sub2/");
}

TEST_F(FiledlgTest, CancelAndCloseBoxAnswerEmpty) {
    const QList<std::pair<const char*, std::function<void(Filedlg&)>>> ways = {
        {"Cancel", [](Filedlg& d) { child<QPushButton>(d, "Command2")->click(); }},
        {"close box", [](Filedlg& d) { d.close(); }},
        {"Escape", [](Filedlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
    };
    for (const auto& [name, closeIt] : ways) {
        SCOPED_TRACE(name);
        bool acted = false;
        // Queued before run() because that call blocks in its own event loop; the timer fires
        // inside that loop, when the dialog is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<Filedlg*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), "Import Data To Quillbox");
            // With a name filled in, the empty answer below shows that closing discards it.
            child<QLineEdit>(*d, "Text1")->setText("a.txt");
            closeIt(*d);
            acted = true;
        });
        const QString answer = Filedlg::run(state, {"", files(), "Import Data To Quillbox"});
        // An ASSERT inside the lambda leaves only the lambda, so this flag confirms that all its
        // steps were reached.
        EXPECT_TRUE(acted);
        EXPECT_EQ(answer, "");
    }
}

TEST_F(FiledlgTest, UnusableStartingFolderFallsBackToHome) {
    struct Case {
        QString start;
        bool homeExists;
        QString folder;
    };
    // A missing folder, a plain file and an empty path all lead to the home folder without a
    // message. Only when home is missing as well does the user get one, and it names the home
    // folder, not the requested one.
    const QList<Case> cases = {
        {root() + "/no/such/folder", true, home()},
        {files() + "/a.txt", true, home()},
        {"", true, home()},
        // Even the home folder is gone: one message, then the root.
        {root() + "/no/such/folder", false, "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.toStdString());
        // The prompter outlives each round, so messages of an earlier case would spoil the count.
        prompter.messages.clear();
        if (!c.homeExists)
            qputenv("HOME", (root() + "/gone-home").toLocal8Bit());
        auto d = open("", c.start);
        const QString expectedMessage =
            c.homeExists ? QString() : "Unable To Read Directory: " + root() + "/gone-home";
        EXPECT_EQ(d->folder(), c.folder);
        if (expectedMessage.isEmpty()) {
            EXPECT_TRUE(prompter.messages.isEmpty());
        } else {
            // Must stop the test here on a wrong count, since the next lines index the first
            // message.
            ASSERT_EQ(prompter.messages.size(), 1);
            EXPECT_EQ(prompter.messages[0].text, expectedMessage);
            EXPECT_EQ(prompter.messages[0].buttons, qb::Buttons::Ok);
            EXPECT_EQ(prompter.messages[0].icon, qb::Icon::Critical);
        }
        qputenv("HOME", home().toLocal8Bit());
    }
}

TEST_F(FiledlgTest, DriveListChangesFolderOrRefusesDriveNotReady) {
    auto d = open("", files());
    auto* drives = child<QComboBox>(*d, "Drive1");
    ASSERT_GE(drives->count(), 1);
    EXPECT_EQ(drives->itemData(0).toString(), "/");
    EXPECT_TRUE(drives->itemText(0).startsWith("/"));

    // A volume that answers: the lists move to its root.
    drives->addItem(root() + " [Test]", root());
    // End selects the last entry, which is the one just added.
    QTest::keyClick(drives, Qt::Key_End);
    EXPECT_EQ(d->folder(), root());
    EXPECT_NE(dirItem(*d, files()), nullptr);
    EXPECT_TRUE(prompter.messages.isEmpty());

    // A volume that has gone: Retry asks again, Cancel closes as "&Cancel".
    drives->addItem(root() + "/unplugged [USB]", root() + "/unplugged");
    // Replies are queued ahead and used in order: Retry brings the same question again, Cancel
    // then ends it, hence exactly two messages.
    prompter.setNextAnswer(qb::Answer::Retry);
    prompter.setNextAnswer(qb::Answer::Cancel);
    child<QLineEdit>(*d, "Text1")->setText("a.txt");
    QTest::keyClick(drives, Qt::Key_End);
    ASSERT_EQ(prompter.messages.size(), 2);
    for (const auto& m : prompter.messages) {
        EXPECT_EQ(m.text, "Drive Not Ready Or Invalid Drive");
        EXPECT_EQ(m.buttons, qb::Buttons::RetryCancel);
        EXPECT_EQ(m.icon, qb::Icon::Critical);
    }
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_EQ(d->answer(), "");
}

TEST_F(FiledlgTest, LooksLikeAFixedBoldDialogAndShowsWaitPointerWhileLoading) {
    int depth = 0, maxDepth = 0;
    const auto oldHook = qb::Hourglass::hook();
    // The hook is shared, and this one refers to local variables, so it is put back as soon as the
    // constructor returns. That also limits the count to what happens during construction.
    qb::Hourglass::hook() = [&](bool on) {
        depth += on ? 1 : -1;
        maxDepth = std::max(maxDepth, depth);
    };
    // Blanks before the folder and around the caption are dropped.
    Filedlg d(state, {"Text(*.txt)", "  " + files(), "   Set Quillbox Database Location  "});
    qb::Hourglass::hook() = oldHook;
    // A peak of at least one shows that the wait pointer came on; a final depth of zero shows that
    // every switch on was matched by a switch off.
    EXPECT_GE(maxDepth, 1);
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(d.folder(), files());
    EXPECT_EQ(d.windowTitle(), "Set Quillbox Database Location");
    EXPECT_EQ(d.objectName(), "Filedlg");
    EXPECT_TRUE(d.font().bold());
    EXPECT_DOUBLE_EQ(d.font().pointSizeF(), 8.25);
    EXPECT_FALSE(d.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(d.windowFlags() & Qt::WindowMaximizeButtonHint);
    d.show();
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    EXPECT_EQ(child<QPushButton>(d, "Command1")->text(), "&Ok");
    EXPECT_EQ(child<QPushButton>(d, "Command2")->text(), "&Cancel");
}

TEST_F(FiledlgTest, EveryFileTypeShowsWholeInTheTypeBox) {
    for (const QString& type :
         {QStringLiteral("Quillbox Backup Database(QBBACKUP.MDB)"),
          QStringLiteral("Quillbox Database(QUILLBOX.MDB)"), QStringLiteral("Text(*.txt)")}) {
        auto d = open(type, files(), "Set Quillbox Backup Database Location");
        // Widths are compared below, and they are settled only once the window has been laid out
        // and shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        QLineEdit* edit = child<QComboBox>(*d, "Combo1")->lineEdit();
        EXPECT_EQ(edit->text(), type);
        // The line edit keeps a small margin at each side of its text.
        EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(type) + 6)
            << type.toStdString();
        // The other boxes of the column stay as wide.
        EXPECT_EQ(child<QLineEdit>(*d, "Text1")->width(), child<QComboBox>(*d, "Combo1")->width());
    }
}

} // namespace
