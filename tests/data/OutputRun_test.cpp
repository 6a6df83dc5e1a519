// The record on the card after an output run, for both runs that write every
// record to a file: the one shown before, shown again as the file holds it.
#include "data/OutputRun.h"

#include "data/LayoutEntries.h"
#include "export/ExportData.h"
#include "print/MailMerge.h"
#include "support/OutputTestFixture.h"

#include <functional>

namespace qb::test {
namespace {

// One output run under a common signature, so that both tests can put each run through the same
// checks. The name labels a failed check and also becomes the output file's name.
struct Caller {
    const char* name;
    std::function<OutputOutcome(RecordOperations& ops, const QString& path)> run;
};

const Caller Callers[] = {
    {"export",
     [](RecordOperations& ops, const QString& path) {
         ExportRequest r;
         r.path = path;
         AddToLayout(r.layout, {QStringLiteral("Surname"), QStringLiteral("Telephone")});
         return ExportData(ops, r);
     }},
    {"mail merge",
     [](RecordOperations& ops, const QString& path) {
         MailMergeRequest r;
         r.path = path;
         return CreateMailMergeFile(ops, r);
     }},
};

class OutputRunTest : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so this one must stop
        // by itself before it adds records.
        if (IsSkipped())
            return;
        // These two stay in the table throughout, so a blank card after a deletion cannot come
        // from an empty table.
        addContact({{"Surname", "Adams"}});
        addContact({{"Surname", "Clark"}});
    }
    QString path(const Caller& c) const { return outPath(QString::fromLatin1(c.name) + ".txt"); }
};

TEST_F(OutputRunTest, TheShownRecordIsShownAgainAsAnotherUserLeftIt) {
    const int brown = addContact({{"Surname", "Brown"}, {"Telephone", "0171 1"}});
    auto peer = otherConnection();
    int call = 0;
    for (const Caller& c : Callers) {
        show(brown);
        // A new value on each pass, 0181 1 and then 0181 2, so the second run cannot pass on what
        // the first left on the card.
        const QString changed = QStringLiteral("0181 %1").arg(++call);
        ASSERT_EQ(peer->Execute(
                      QStringLiteral("UPDATE Records SET Telephone = ? WHERE Record_Number = ?"),
                      {changed, brown}),
                  1);
        // The card still holds the old telephone here, since the peer wrote after show; only a
        // fresh read can bring up the new one.
        ASSERT_EQ(c.run(*ops, path(c)), OutputOutcome::Written) << c.name;
        EXPECT_EQ(card.Label22(), QString::number(brown)) << c.name;
        EXPECT_EQ(shown(QStringLiteral("Telephone")), changed) << c.name;
        EXPECT_EQ(state.mainRs->field(QStringLiteral("Record_Number")).toInt(), brown) << c.name;
    }
}

TEST_F(OutputRunTest, AShownRecordAnotherUserDeletedGivesANewCard) {
    auto peer = otherConnection();
    for (const Caller& c : Callers) {
        // Added on each pass, because the peer deletes it before the run.
        const int gone = addContact({{"Surname", "Gone"}});
        show(gone);
        ASSERT_EQ(card.Label22(), QString::number(gone));
        ASSERT_EQ(
            peer->Execute(QStringLiteral("DELETE FROM Records WHERE Record_Number = ?"), {gone}),
            1);
        ASSERT_EQ(c.run(*ops, path(c)), OutputOutcome::Written) << c.name;
        // Number and surname must both be blank: neither the deleted record nor a neighbour such
        // as Adams may be shown.
        EXPECT_EQ(card.Label22(), QString()) << c.name;
        EXPECT_EQ(shown(QStringLiteral("Surname")), QString()) << c.name;
    }
}

} // namespace
} // namespace qb::test
