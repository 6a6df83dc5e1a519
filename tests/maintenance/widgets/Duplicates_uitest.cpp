// Special > Find Duplicates in the real main window: the Duplicates window
// lists a planted pair, the Merge dialog shows it side by side and merges it
// as chosen by keyboard, and the card shows the kept record; a database
// without duplicates is told so.
#include "data/RecordHistory.h"
#include "data/RecordsTable.h"
#include "data/duplicates/MergeRecords.h"
#include "engine/WriteTransaction.h"
#include "maintenance/widgets/DuplicatesWindow.h"
#include "maintenance/widgets/MergeDialog.h"
#include "support/ModalDriver.h"
#include "support/PeerProcess.h"
#include "ui/main/MainWindowFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace qb::test {
namespace {

class DuplicatesTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        QObject::connect(window.get(), &MainWindow::duplicatesRequested, window.get(),
                         [this](const QList<DuplicateGroup>& groups, int* kept) {
                             *kept = DuplicatesWindow::run(state, groups, window.get());
                         });
    }
    void setStored(int number, const QString& column, const QString& value) {
        otherConnection()->Execute(QStringLiteral("UPDATE Records SET ") + column +
                                       QStringLiteral(" = ? WHERE Record_Number = ?"),
                                   {value, number});
    }
    int count() { return label("Label21").toInt(); }
    // Ends a dialog a failed check left open, so the test goes on.
    static void endIfOpen(QWidget* dialog) {
        if (dialog->isVisible())
            qobject_cast<QDialog*>(dialog)->reject();
    }
};

TEST_F(DuplicatesTest, APlantedPairIsListedAndMergedAsChosen) {
    const int first = addRecord(QStringLiteral("Smith"), QStringLiteral("John"));
    const int other = addRecord(QStringLiteral("Jones"), QStringLiteral("Ann"));
    const int second = addRecord(QStringLiteral("Smith"), QStringLiteral("John"));
    for (const int n : {first, second})
        setStored(n, QStringLiteral("Telephone"), QStringLiteral("03 9555 1234"));
    setStored(first, QStringLiteral("Suburb"), QStringLiteral("Richmond"));
    setStored(second, QStringLiteral("Suburb"), QStringLiteral("Hawthorn"));
    setStored(other, QStringLiteral("Telephone"), QStringLiteral("03 9555 9999"));
    setStored(first, QStringLiteral("Fax"), QStringLiteral("03 9555 1111"));
    setStored(second, QStringLiteral("Fax"), QStringLiteral("03 9555 2222"));
    setStored(second, QStringLiteral("Postcode"), QStringLiteral("3122"));
    show(other);
    ASSERT_EQ(count(), 3);

    QStringList listed;
    QStringList captions;
    bool suburbDiffers = false, surnameDiffers = true;
    QString chosenByDefault;
    whenModal("Duplicates", [&](QWidget* duplicates) {
        auto* list = duplicates->findChild<QTreeWidget*>(QStringLiteral("DuplicatesList"));
        EXPECT_EQ(list->topLevelItemCount(), 1);
        for (int c = 0; c < list->columnCount() && list->topLevelItemCount() > 0; ++c)
            listed << list->topLevelItem(0)->text(c);
        auto checkAndMerge = [&](QWidget* merge) {
            suburbDiffers = merge->findChild<QLabel*>(QStringLiteral("Caption_Suburb"))
                                ->property("differs")
                                .toBool();
            surnameDiffers = merge->findChild<QLabel*>(QStringLiteral("Caption_Surname"))
                                 ->property("differs")
                                 .toBool();
            for (QLabel* l : merge->findChildren<QLabel*>())
                if (l->objectName().startsWith(QStringLiteral("Caption_")))
                    captions << l->text();
            // Each row is a choice of its own: the kept record's fax, the
            // only postcode there is.
            for (const QString& name : {QStringLiteral("Choice_Fax_%1").arg(first),
                                        QStringLiteral("Choice_Postcode_%1").arg(second)}) {
                auto* choice = merge->findChild<QRadioButton*>(name);
                ASSERT_NE(choice, nullptr) << name.toStdString();
                EXPECT_TRUE(choice->isChecked()) << name.toStdString();
            }
            EXPECT_EQ(
                merge->findChild<QRadioButton*>(QStringLiteral("Choice_Postcode_%1").arg(first)),
                nullptr); // an empty value is no choice
            // The first choice has the focus, the kept record's value chosen;
            // the arrow key takes the other, Enter merges.
            auto* focused = qobject_cast<QRadioButton*>(merge->focusWidget());
            ASSERT_NE(focused, nullptr);
            chosenByDefault = focused->objectName();
            QTest::keyClick(focused, Qt::Key_Right);
            auto* hawthorn =
                merge->findChild<QRadioButton*>(QStringLiteral("Choice_Suburb_%1").arg(second));
            ASSERT_NE(hawthorn, nullptr);
            EXPECT_TRUE(hawthorn->isChecked());
            EXPECT_TRUE(merge->findChild<QRadioButton*>(QStringLiteral("Choice_Fax_%1").arg(first))
                            ->isChecked());
            EXPECT_EQ(merge->focusWidget(), hawthorn);
            QTest::keyClick(hawthorn, Qt::Key_Return);
        };
        whenModal("Merge", [&](QWidget* merge) {
            checkAndMerge(merge);
            endIfOpen(merge); // a failed check leaves it open
        });
        // Enter on the line opens it.
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_EQ(list->topLevelItemCount(), 0); // merged: no longer listed
        duplicates->findChild<QPushButton*>(QStringLiteral("Close"))->click();
    });
    trigger("Specialmenu_duplicates");

    EXPECT_EQ(listed, QStringList({QStringLiteral("%1, %2").arg(first).arg(second), "John Smith",
                                   "", "same telephone"}));
    EXPECT_TRUE(suburbDiffers);
    EXPECT_FALSE(surnameDiffers);
    EXPECT_TRUE(captions.contains(QStringLiteral("City *")));   // the country's caption
    EXPECT_TRUE(captions.contains(QStringLiteral("Birthday"))); // an extra field in use
    EXPECT_EQ(chosenByDefault, QStringLiteral("Choice_Suburb_%1").arg(first));
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('\n').toStdString();

    // The card shows the kept record as merged; the counts are right.
    EXPECT_EQ(window->card().Label22(), QString::number(first));
    EXPECT_EQ(shown(QStringLiteral("Suburb")), "Hawthorn");
    EXPECT_EQ(shown(QStringLiteral("Postcode")), "3122");
    EXPECT_EQ(shown(QStringLiteral("Fax")), "03 9555 1111");
    // The other fax in the first free telephone field.
    EXPECT_EQ(shown(QStringLiteral("Mobile_Telephone")), "03 9555 2222");
    EXPECT_EQ(shown(QStringLiteral("Comments")), "City (record 1): Richmond");
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(stored(second, QStringLiteral("Surname")), QVariant());
    ASSERT_EQ(trash::records(*state.db).size(), 1);
    EXPECT_EQ(trash::records(*state.db).first().number, second);
}

TEST_F(DuplicatesTest, AMergeWhileAnotherUserEditsARecordIsRefusedWithTheirName) {
    const int first = addRecord(QStringLiteral("Smith"), QStringLiteral("John"));
    const int second = addRecord(QStringLiteral("Smith"), QStringLiteral("John"));
    for (const int n : {first, second})
        setStored(n, QStringLiteral("Telephone"), QStringLiteral("03 9555 1234"));
    setStored(second, QStringLiteral("Suburb"), QStringLiteral("Hawthorn"));
    show(first);
    PeerProcess bob(QStringLiteral(QUILLBOX_PEER_PATH),
                    {QStringLiteral("claim"), dbPath(), QString::number(second),
                     QStringLiteral("bob"), QStringLiteral("hold")});
    ASSERT_EQ(bob.line(), QStringLiteral("claimed"));

    int stillListed = -1;
    whenModal("Duplicates", [&](QWidget* duplicates) {
        auto* list = duplicates->findChild<QTreeWidget*>(QStringLiteral("DuplicatesList"));
        whenModal("Merge", [](QWidget* merge) {
            merge->findChild<QPushButton*>(QStringLiteral("Merge"))->click();
        });
        duplicates->findChild<QPushButton*>(QStringLiteral("Merge"))->click();
        stillListed = list->topLevelItemCount();
        duplicates->findChild<QPushButton*>(QStringLiteral("Close"))->click();
    });
    trigger("Specialmenu_duplicates");
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("Record %1 is being edited by bob, so "
                                                           "the records cannot be merged now.")
                                                .arg(second)});
    EXPECT_EQ(stillListed, 1);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(stored(second, QStringLiteral("Suburb")).toString(), "Hawthorn");
    EXPECT_EQ(stored(first, QStringLiteral("Locked_Flag")).toString(), "");
    EXPECT_EQ(window->card().Label22(), QString::number(first));
    EXPECT_TRUE(trash::records(*state.db).isEmpty());
    bob.send();
    EXPECT_EQ(bob.finish(), 0);
}

TEST_F(DuplicatesTest, ALongListIsFilledInPartsWhileTheWindowAnswers) {
    constexpr int Pairs = DuplicatesWindow::GroupsPerPart + 50;
    {
        std::unique_ptr<Database> db = otherConnection();
        WriteTransaction transaction(*db);
        RecordsTable table(*db);
        for (int i = 0; i < Pairs; ++i) {
            QVariantList values(CardFieldCount);
            values[cardIndexOfColumn(QStringLiteral("Surname"))] =
                QStringLiteral("Person%1").arg(i);
            values[cardIndexOfColumn(QStringLiteral("Telephone"))] =
                QStringLiteral("03 9%1").arg(i, 7, 10, QLatin1Char('0'));
            table.insertNew(values);
            table.insertNew(values);
        }
        table.commitNew([&] { transaction.commit(); });
    }
    const std::optional<QList<DuplicateGroup>> groups = findDuplicates(*state.db, state.header);
    ASSERT_TRUE(groups);
    ASSERT_EQ(groups->size(), Pairs);
    DuplicatesWindow duplicates(state, *groups, window.get());
    auto* list = duplicates.findChild<QTreeWidget*>(QStringLiteral("DuplicatesList"));
    EXPECT_EQ(list->topLevelItemCount(), DuplicatesWindow::GroupsPerPart);
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
    // The rest comes while the window runs its events.
    QTRY_COMPARE(list->topLevelItemCount(), Pairs);
    EXPECT_EQ(list->topLevelItem(Pairs - 1)->text(0),
              QStringLiteral("%1, %2").arg(2 * Pairs - 1).arg(2 * Pairs));
    EXPECT_EQ(list->topLevelItem(Pairs - 1)->text(1), QStringLiteral("Person%1").arg(Pairs - 1));
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
}

TEST_F(DuplicatesTest, WithoutDuplicatesTheUserIsToldSo) {
    addRecord(QStringLiteral("Smith"), QStringLiteral("John"));
    addRecord(QStringLiteral("Smith"), QStringLiteral("Jane"));
    // Should the window open all the same, it is closed and noted.
    bool opened = false;
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            d && d->objectName() == QStringLiteral("Duplicates")) {
            opened = true;
            d->reject();
        }
    });
    guard.start(5);
    trigger("Specialmenu_duplicates");
    EXPECT_FALSE(opened);
    EXPECT_EQ(prompter.texts(), QStringList{NoDuplicateRecords});
    EXPECT_EQ(count(), 2);
}

} // namespace
} // namespace qb::test
