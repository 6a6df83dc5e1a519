// Times the search for duplicate records (findDuplicates) on a database of
// generated contacts with 2 % of them copied back in, each copy changed as
// people retype a card: letter case, the spacing of a telephone, a middle
// initial added, "Ltd" written "Limited", an accent dropped, or no change at
// all. Prints the time, the pairs found and how many of them are the planted
// ones (precision) and how many planted ones were found (recall); then the
// time to read every group's records for the Duplicates window and the time
// of one merge:
//   duplicates_bench [RECORDS]   (default 100000)
#include "core/AppState.h"
#include "data/ContactReader.h"
#include "data/RecordsTable.h"
#include "data/duplicates/DuplicateKeys.h"
#include "data/duplicates/FindDuplicates.h"
#include "data/duplicates/MergeRecords.h"
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "support/BenchTools.h"
#include "support/ContactGenerator.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <vector>

using namespace qb;
using namespace qb::bench;

namespace {

constexpr int Rounds = 3;
// How many groups are merged one after the other to time a merge.
constexpr int MergesTimed = 50;

// Letters without their accents, the letter case kept ("Müller" -> "Muller").
QString withoutAccents(const QString& text) {
    QString out;
    for (const QChar c : text.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out;
}

// The ways a copy differs from its card.
enum class Change { Case, PhoneSpacing, MiddleInitial, LegalForm, Accent, None, Count };

void change(Contact& c, Change how, std::mt19937& rng) {
    switch (how) {
    case Change::Case:
        c[Contact::Surname] = c[Contact::Surname].toUpper();
        c[Contact::FirstName] = c[Contact::FirstName].toLower();
        break;
    case Change::PhoneSpacing:
        for (const Contact::Field f : {Contact::Telephone, Contact::MobileTelephone}) {
            QString& phone = c[f];
            if (phone.startsWith(u'0') && f == Contact::MobileTelephone)
                phone = QStringLiteral("+61 ") + phone.mid(1);
            else
                phone.remove(u' ').remove(u'(').remove(u')');
        }
        break;
    case Change::MiddleInitial:
        c[Contact::FirstName] += QStringLiteral(" ") + QChar(u'A' + int(rng() % 26));
        break;
    case Change::LegalForm:
        c[Contact::CompanyName].replace(QStringLiteral("Ltd"), QStringLiteral("Limited"));
        c[Contact::CompanyName].replace(QStringLiteral("Inc"), QStringLiteral("Incorporated"));
        break;
    case Change::Accent:
        for (const Contact::Field f : {Contact::FirstName, Contact::Surname})
            c[f] = withoutAccents(c[f]);
        break;
    case Change::None:
    case Change::Count:
        break;
    }
}

// Copies `count` records chosen at random back into the file, each changed
// in one or two ways, through the records' one door; returns the pairs of
// card and copy, the lower number first.
QSet<std::pair<int, int>> plantDuplicates(Database& db, int n, int count) {
    std::mt19937 rng(7);
    std::vector<int> numbers;
    numbers.resize(size_t(n));
    std::iota(numbers.begin(), numbers.end(), 1);
    std::shuffle(numbers.begin(), numbers.end(), rng);
    numbers.resize(size_t(count));

    QSet<std::pair<int, int>> planted;
    RecordsTable records(db);
    db.BeginTrans();
    for (const int number : numbers) {
        auto rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Records WHERE Record_Number = ?"),
                                   {number});
        Contact copy = ContactReader(*rs).read();
        const int ways = 1 + int(rng() % 2);
        for (int i = 0; i < ways; ++i)
            change(copy, Change(rng() % unsigned(Change::Count)), rng);
        QVariantList values;
        for (const QString& value : copy.values())
            values << value;
        planted.insert({number, records.insertNew(values)});
    }
    records.commitNew([&] { db.CommitTrans(); });
    return planted;
}

} // namespace

int main(int argc, char** argv) {
    return runOnGeneratedContacts(
        argc, argv, "duplicates_bench", [&](const QString& file, const QString&, int n) {
            auto db = Database::open(file);
            const int count = std::max(1, n / 50);
            const QSet<std::pair<int, int>> planted = plantDuplicates(*db, n, count);
            std::printf("%d generated records, %d copies planted\n", n, count);

            const HeaderRow header; // no extra fields: no e-mail field
            QList<DuplicateGroup> groups;
            const Timing time = timeRuns(Rounds, [&] {
                groups = findDuplicates(*db, header).value_or(QList<DuplicateGroup>{});
            });

            qint64 pairs = 0;
            qint64 right = 0;
            qint64 others = 0; // pairs found that were not planted
            qint64 grouped = 0;
            QHash<int, qsizetype> groupOf; // by record number
            for (qsizetype i = 0; i < groups.size(); ++i) {
                pairs += groups[i].pairs.size();
                for (const DuplicatePair& p : groups[i].pairs) {
                    if (planted.contains({p.first, p.second})) {
                        ++right;
                    } else if (++others <= 5) {
                        QStringList why;
                        for (const DuplicateReason reason : p.reasons)
                            why << duplicateReasonText(reason);
                        std::printf("not planted: %d and %d, %s\n", p.first, p.second,
                                    qPrintable(why.join(QStringLiteral(", "))));
                    }
                }
                for (const int record : groups[i].records)
                    groupOf.insert(record, i);
            }
            // A planted pair counts as found when both stand in one group.
            for (const auto& [card, copy] : planted)
                grouped +=
                    groupOf.contains(card) && groupOf.value(card, -1) == groupOf.value(copy, -2)
                        ? 1
                        : 0;
            std::printf("findDuplicates (%d runs): least %.0f ms, median %.0f ms\n", Rounds,
                        time.min, time.median);
            std::vector<DuplicateKeys> records;
            const Timing reading = timeRuns(Rounds, [&] {
                records = readDuplicateKeys(*db, header).value_or(std::vector<DuplicateKeys>{});
            });
            const Timing grouping = timeRuns(Rounds, [&] { groupDuplicates(records); });
            std::printf("  of which reading the records: least %.0f ms, median %.0f ms\n",
                        reading.min, reading.median);
            std::printf("  and pairing and grouping:     least %.0f ms, median %.0f ms\n",
                        grouping.min, grouping.median);
            std::printf("groups %lld, records in them %lld, pairs found %lld\n",
                        qint64(groups.size()), qint64(groupOf.size()), pairs);
            std::printf("precision %.2f %% (%lld of the pairs found are planted)\n",
                        pairs ? 100.0 * double(right) / double(pairs) : 100.0, right);
            std::printf("recall    %.2f %% (%lld of %lld planted pairs in one group; %lld as a "
                        "pair)\n",
                        100.0 * double(grouped) / double(planted.size()), grouped,
                        qint64(planted.size()), right);

            // What the Duplicates window reads to list the groups: each
            // group's records, as the Merge dialog reads them too.
            qint64 listed = 0;
            const Timing listing = timeRuns(Rounds, [&] {
                listed = 0;
                for (const DuplicateGroup& g : groups)
                    listed += readMergeRecords(*db, g.records).size();
            });
            std::printf("reading the groups' records for the list (%lld records): least %.0f ms, "
                        "median %.0f ms\n",
                        listed, listing.min, listing.median);

            // Merges, each a write transaction of its own as the Merge
            // dialog makes it (the last thing done: it changes the file).
            const int merges = int(std::min<qsizetype>(MergesTimed, groups.size()));
            std::vector<double> mergeMs;
            int merged = 0;
            for (int i = 0; i < merges; ++i) {
                const QList<MergeRecord> group = readMergeRecords(*db, groups[i].records);
                QElapsedTimer clock;
                clock.start();
                const MergeOutcome outcome =
                    mergeRecords(*db, group, defaultMergeChoice(group), QString(), header,
                                 QStringLiteral("bench"));
                mergeMs.push_back(double(clock.nsecsElapsed()) / 1e6);
                merged += outcome.kind == MergeOutcome::Kind::Merged ? 1 : 0;
            }
            if (!mergeMs.empty()) {
                std::sort(mergeMs.begin(), mergeMs.end());
                std::printf("merging a group (%d of %d merged): least %.1f ms, median %.1f ms, "
                            "most %.1f ms\n",
                            merged, merges, mergeMs.front(), mergeMs[mergeMs.size() / 2],
                            mergeMs.back());
            }
            std::printf("peak memory %.0f MiB\n", peakMemoryMiB());
            return 0;
        });
}
