/*
 * Drives the report dialog through its child controls, found by object name, and checks the lists,
 * the width total, the captions and the printed pages. The fixture replaces the factory for print
 * surfaces with one that notes each requested name and hands out a recording surface. That surface
 * leaves its pages in the fixture when it is destroyed, so a test can read them once the report
 * has run. Settings and header fields have to be set before the dialog is constructed, because it
 * loads its contents then.
 */
#include "print/RecordingPrintSurface.h"
#include "print/ReportTestDatabase.h"
#include "print/widgets/ReportDialog.h"
#include "support/ModalDriver.h"
#include "widgets/ProgressStrip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace qb::test {
namespace {

// A recording surface that hands its pages to the test when the printout
// lets it go.
class KeptSurface : public RecordingPrintSurface {
public:
    explicit KeptSurface(std::vector<Page>* keep) : keep_(keep) {}
    // The surface belongs to whoever opened it and is gone when the test looks, so the pages are
    // taken at the last moment. The base part is still whole while this destructor runs. The
    // assignment replaces what an earlier surface left.
    ~KeptSurface() override { *keep_ = pages(); }

private:
    // Not owned. The vector has to outlive the surface, which writes to it on destruction.
    std::vector<Page>* keep_;
};

class ReportDialogTest : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        // Fixed settings keep the captions and the page layout from depending on the machine.
        state.settingsStore.setInMemory([](Settings& s) {
            s.Country = QStringLiteral("UK");
            s.PrinterCharacteristics = QStringLiteral("Courier,12,Portrait");
        });
        // Since a name is noted for each surface opened, an empty list later proves that no
        // printout was started.
        state.openPrintSurface = [this](const QString& name) -> std::unique_ptr<PrintSurface> {
            names << name;
            return std::make_unique<KeptSurface>(&printed);
        };
    }
    // A missing control is reported by its name and returned as null. The check does not end the
    // test.
    template <typename T> T* child(QWidget* w, const char* name) {
        T* c = w->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Adds to the current selection. The order of the texts has no influence on the order in which
    // the dialog takes the entries over.
    void select(QListWidget* list, const QStringList& texts) {
        for (const QString& t : texts) {
            const auto items = list->findItems(t, Qt::MatchExactly);
            ASSERT_FALSE(items.isEmpty()) << t.toStdString();
            items.first()->setSelected(true);
        }
    }
    static QStringList entries(QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }

    std::vector<RecordingPrintSurface::Page> printed;
    QStringList names;
};

TEST_F(ReportDialogTest, LoadsItsListsAndOutputFormat) {
    // The index counts from zero, so this is the third extra field. It has to show up under its
    // own name at the end of both lists.
    state.header.XF[2] = QStringLiteral("Birthday");
    state.header.XFL[2] = 10;
    ReportDialog dialog(*ops);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Report Generator"));
    auto* list1 = child<QListWidget>(&dialog, "List1");
    EXPECT_EQ(entries(list1).mid(0, 3), (QStringList{"Full Name", "Full Address", "Title"}));
    EXPECT_EQ(entries(list1).mid(9, 3), (QStringList{"Town", "County", "Postcode"}));
    EXPECT_EQ(entries(list1).last(), QStringLiteral("Birthday"));
    auto* combo1 = child<QComboBox>(&dialog, "Combo1");
    EXPECT_EQ(combo1->currentText(), QStringLiteral("Surname"));
    EXPECT_EQ(combo1->itemText(combo1->count() - 1), QStringLiteral("Birthday"));
    EXPECT_EQ(child<QLabel>(&dialog, "Label4")->text(),
              QStringLiteral("Output Format : Courier (12 point) Portrait"));
    EXPECT_EQ(child<QLineEdit>(&dialog, "Text2")->maxLength(), 40);
    EXPECT_EQ(child<QLineEdit>(&dialog, "Text3")->text(), QStringLiteral("0"));
    // The width is worked out from the chosen columns, so the box shows it but takes no typing.
    EXPECT_FALSE(child<QLineEdit>(&dialog, "Text3")->isEnabled());
}

// Every caption shows whole and nothing lies over it, also with a long
// printer font name.
TEST_F(ReportDialogTest, CaptionsShowWholeAndUncovered) {
    state.settingsStore.setInMemory([](Settings& s) {
        s.PrinterCharacteristics = QStringLiteral("DejaVu Sans Mono,12,Landscape");
    });
    ReportDialog dialog(*ops);
    dialog.show();
    // Positions and visibility can be relied on only once the window is really on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Direct children alone are taken, because a widget's geometry is relative to its parent. All
    // rectangles compared below thus share the dialog's coordinates.
    const QList<QWidget*> siblings = dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QLabel* label : dialog.findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->text().isEmpty() || !label->isVisible())
            continue;
        const std::string name = label->text().toStdString();
        const int textWidth = label->fontMetrics().horizontalAdvance(label->text());
        EXPECT_LE(textWidth, label->contentsRect().width()) << name;
        EXPECT_LE(label->geometry().right(), dialog.width()) << name;
        // The caption's text, from its left edge, is covered by no other
        // control.
        const QRect text(label->geometry().topLeft(),
                         QSize(textWidth, label->fontMetrics().height()));
        // Only the area of the text counts, not the whole label: a label 300 pixels wide with 120
        // pixels of text may have a control over its unused right part.
        for (QWidget* other : siblings) {
            if (other == label || !other->isVisible())
                continue;
            EXPECT_FALSE(other->geometry().intersects(text))
                << name << " under " << other->metaObject()->className() << " "
                << other->objectName().toStdString();
        }
    }
    EXPECT_EQ(child<QLabel>(&dialog, "Label4")->text(),
              QStringLiteral("Output Format : DejaVu Sans Mono (12 point) Landscape"));
}

TEST_F(ReportDialogTest, AddRemoveAndTheReportWidth) {
    ReportDialog dialog(*ops);
    auto* list1 = child<QListWidget>(&dialog, "List1");
    auto* list2 = child<QListWidget>(&dialog, "List2");
    auto* text3 = child<QLineEdit>(&dialog, "Text3");
    // Chosen in reverse on purpose: the result has to follow List1 and not the order of selection.
    select(list1, {"Telephone", "Full Name"});
    child<QPushButton>(&dialog, "Command6")->click();
    // In list order, the selection cleared.
    EXPECT_EQ(entries(list2), (QStringList{"Full Name", "Telephone"}));
    EXPECT_TRUE(list1->selectedItems().isEmpty());
    // Telephone counts 22 and Full Name 32, which makes 54. Company Name adds another 32 for 86
    // below, and removing both names leaves 22.
    EXPECT_EQ(text3->text(), QStringLiteral("54"));
    // Adding an entry again changes nothing.
    select(list1, {"Full Name", "Company Name"});
    child<QPushButton>(&dialog, "Command6")->click();
    // Full Name keeps its place and is not doubled, while the new entry goes to the end.
    EXPECT_EQ(entries(list2), (QStringList{"Full Name", "Telephone", "Company Name"}));
    EXPECT_EQ(text3->text(), QStringLiteral("86"));
    select(list2, {"Full Name", "Company Name"});
    child<QPushButton>(&dialog, "Command7")->click();
    EXPECT_EQ(entries(list2), QStringList{"Telephone"});
    EXPECT_EQ(text3->text(), QStringLiteral("22"));
    child<QPushButton>(&dialog, "Command8")->click();
    EXPECT_EQ(list2->count(), 0);
    EXPECT_EQ(text3->text(), QStringLiteral("0"));
}

TEST_F(ReportDialogTest, RunReportPrintsWithTheChoicesAndCloses) {
    // The field's name and length go into the table as well as the header already loaded, so that
    // the two agree.
    state.db->Execute("UPDATE Header SET XF1 = 'Team', XFL1 = 8");
    state.header.XF[0] = QStringLiteral("Team");
    state.header.XFL[0] = 8;
    const int adams =
        addContact({{"Surname", "Adams"}, {"Company_Name", "Zeta"}, {"Extra_Field_1", "Red"}});
    addContact({{"Surname", "Brown"}, {"Company_Name", "Alpha"}, {"Extra_Field_1", "Blue"}});
    show(adams);
    ReportDialog dialog(*ops);
    child<QLineEdit>(&dialog, "Text2")->setText(QStringLiteral("Teams"));
    // By company, Alpha puts Brown before Adams and Zeta. That is the reverse of the surname
    // order, so the output shows that this choice was used.
    child<QComboBox>(&dialog, "Combo1")->setCurrentText(QStringLiteral("Company Name"));
    child<QCheckBox>(&dialog, "Check1")->setChecked(true);
    select(child<QListWidget>(&dialog, "List1"), {"Surname", "Team"});
    child<QPushButton>(&dialog, "Command6")->click();
    dialog.show();
    child<QPushButton>(&dialog, "Command5")->click();
    // The report runs inside the click, so the dialog is closed and the pages are handed over by
    // the time click returns.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.lastText().toStdString();
    ASSERT_EQ(names, QStringList{"Report"});
    ASSERT_EQ(printed.size(), 1u);
    const QStringList lines = printed.at(0).lines();
    EXPECT_EQ(lines[0], QStringLiteral("Quillbox v1.4c  Teams"));
    // A column is its width and two blanks. Surname takes 32 + 2 = 34, and Team with its length of
    // 8 takes 10 + 2 = 12, the same 34 and 12 that the record lines are padded to.
    EXPECT_EQ(lines[3], QStringLiteral("Surname").leftJustified(32) + "  " +
                            QStringLiteral("Team").leftJustified(10) + "  ");
    // The first five lines are the page header, so the records start at index 5, each followed by
    // a line with a single blank.
    EXPECT_EQ(lines.mid(5), (QStringList{QStringLiteral("Brown").leftJustified(34) +
                                             QStringLiteral("Blue").leftJustified(12),
                                         " ",
                                         QStringLiteral("Adams").leftJustified(34) +
                                             QStringLiteral("Red").leftJustified(12),
                                         " "}));
    EXPECT_EQ(child<ProgressStrip>(&dialog, "Picture1")->text(),
              QStringLiteral("Compiling Report (100%)"));
    // The report's own sort must not reach the main list: it stays in surname order with Adams
    // still shown.
    EXPECT_EQ(mainOrder(), (QStringList{"Adams", "Brown"}));
    EXPECT_EQ(shown("Surname"), QStringLiteral("Adams"));
}

TEST_F(ReportDialogTest, NoRecordsInTheDatabase) {
    ReportDialog dialog(*ops);
    select(child<QListWidget>(&dialog, "List1"), {"Surname"});
    child<QPushButton>(&dialog, "Command6")->click();
    child<QPushButton>(&dialog, "Command5")->click();
    EXPECT_EQ(prompter.texts(), QStringList{"There Are No Records Within The Database"});
    // The empty database is noticed before a surface is opened, and the dialog still closes as
    // accepted.
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
} // namespace qb::test
