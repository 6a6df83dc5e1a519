// The CSV window warns, before "&Ok", of every column with data that its
// layout discards.
#include "data/RecordTestFixture.h"
#include "import/widgets/ImportCsvDialog.h"
#include "widgets/LayoutListEditor.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace qb::test {
namespace {

// Works the window through its widgets' object names: List1 offers the field captions, Command1
// adds the selected one to the layout in List2, Command2 takes the current row out, and Command4
// runs the import.
class ImportCsvDialogTest : public RecordTest {
protected:
    // The check is EXPECT because ASSERT returns without a value and cannot stand in a function
    // that gives one. The file closes on return, so its bytes are written before the dialog reads
    // them.
    QString writeFile(const QByteArray& bytes) {
        const QString path = root() + "/contacts.csv";
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    static void click(QWidget& w, const char* name) {
        QTest::mouseClick(w.findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
    }
    static QStringList items(QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    static void removeRow(QWidget& d, QListWidget* list2, int row) {
        list2->setCurrentRow(row);
        click(d, "Command2");
    }
    // The match must be exact and single. A failed ASSERT leaves only this helper, and the calling
    // test goes on.
    static void add(QWidget& d, const QString& caption) {
        auto* list1 = d.findChild<QListWidget*>(QStringLiteral("List1"));
        const auto found = list1->findItems(caption, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << caption.toStdString();
        found.first()->setSelected(true);
        click(d, "Command1");
    }
};

TEST_F(ImportCsvDialogTest, DiscardedColumnsWithDataAreMarkedInTheLayout) {
    state.settingsStore.setInMemory([](Settings& s) { s.Country = QStringLiteral("Australia"); });
    // Bo's pager is a single space, not nothing, and must still count as no data.
    const QString path = writeFile("First Name,Last Name,Pager,Job Title,Street,Postal Code\r\n"
                                   "Ann,Lee,,,1 Long Rd,3000\r\n"
                                   "Bo,Chan, ,Sales,2 Short St,3001\r\n");
    ImportCsvDialog d(*ops, path);
    d.show();
    auto* list2 = d.findChild<QListWidget*>(QStringLiteral("List2"));
    ASSERT_NE(list2, nullptr);
    // The pager column is empty in every row: dropping it loses nothing. The
    // job title has data only after the first row, which counts all the same.
    EXPECT_EQ(items(list2), (QStringList{"Field 01 - First Name", "Field 02 - Surname",
                                         "Field 03 - {Discard Field}",
                                         "Field 04 - {Discard Field}   (Job Title: Data Discarded)",
                                         "Field 05 - Address Line 1", "Field 06 - Postcode"}));
    EXPECT_EQ(list2->item(3)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(list2->item(3)->toolTip(), "(Job Title: Data Discarded)");
    EXPECT_EQ(list2->item(2)->toolTip(), QString());

    // The user keeps the job title in the comments and drops the postcode:
    // the marks follow the layout.
    for (int row : {5, 4, 3})
        removeRow(d, list2, row);
    for (const char* caption : {"Comments", "Address Line 1", "{Discard Field}"})
        add(d, QString::fromLatin1(caption));
    EXPECT_EQ(
        items(list2),
        (QStringList{"Field 01 - First Name", "Field 02 - Surname", "Field 03 - {Discard Field}",
                     "Field 04 - Comments", "Field 05 - Address Line 1",
                     "Field 06 - {Discard Field}   (Postal Code: Data Discarded)"}));
    // The editor gives bare captions: the field numbers and the discard marks belong to the
    // display only.
    EXPECT_EQ(d.layoutEditor()->layoutCaptions(),
              (QStringList{"First Name", "Surname", "{Discard Field}", "Comments", "Address Line 1",
                           "{Discard Field}"}));

    click(d, "Command4");
    EXPECT_FALSE(d.isVisible());
    // The file has three lines, but the heading row is not a record.
    EXPECT_EQ(prompter.texts(), QStringList{"2 Records Imported"});
    auto rs = state.db->OpenRecordset("SELECT First_Name, Comments, Address_Line_1, Postcode FROM "
                                      "Records ORDER BY Record_Number");
    QStringList stored;
    for (; !rs->isEOF(); rs->MoveNext())
        stored << rs->text("First_Name") + "|" + rs->text("Comments") + "|" +
                      rs->text("Address_Line_1") + "|" + rs->text("Postcode");
    // Ann's job title was empty, so her comments are too. Both postcodes had data and are gone, as
    // the mark on field 06 warned.
    EXPECT_EQ(stored, (QStringList{"Ann||1 Long Rd|", "Bo|Sales|2 Short St|"}));
}

} // namespace
} // namespace qb::test
