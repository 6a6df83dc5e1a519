// Peer commands that work a database hard, as a busy user would: adding,
// claiming, editing, saving, deleting and cleaning records at random, some
// of them while another program holds the write lock past the busy wait.
#include "enhance/EnhanceRun.h"
#include "peer/PeerSession.h"

#include <QElapsedTimer>
#include <QThread>
#include <random>

using namespace qb::peer;

namespace {

// The fields the edits append their marks to: ones the clean-up pass never
// touches, so every mark a save wrote must still be in the file at the end
// unless another save wrongly overwrote it (or the record was deleted).
const char* const MarkFields[] = {"Telephone", "Fax", "Mobile_Telephone", "Comments"};

class Stress {
public:
    Stress(Session& s, const QString& name, unsigned seed) : s_(s), name_(name), rng_(seed) {}

    int pick(int n) { return int(rng_() % unsigned(n)); }

    QVariant query(const QString& sql, const QVariantList& params = {}) {
        return s_.query(sql, params);
    }

    // The stored text of one field of record `number` ("" when it is gone).
    QString stored(int number, const QString& column) {
        return query(QStringLiteral("SELECT ") + column +
                         QStringLiteral(" FROM Records WHERE Record_Number = ?"),
                     {number})
            .toString();
    }

    // Reports the mark as saved when the file now holds it.
    void reportIfStored(int number, const QString& column, const QString& mark) {
        if (number > 0 && stored(number, column).split(QLatin1Char(' ')).contains(mark))
            say(QStringLiteral("mark %1 %2 %3").arg(number).arg(column, mark));
    }

    // Leaves the shown record; a card that cannot be left now is tried again
    // on a later turn.
    // A typed new card saved on leaving, or a record another user deleted
    // meanwhile kept as a new one: an addition.
    void noteKeptAsNew(const QString& before) {
        const QString after = s_.card.Label22();
        if (!after.isEmpty() && after != before)
            say(QStringLiteral("added ") + after);
    }

    bool leave() {
        const QString before = s_.card.Label22();
        const bool left = s_.ops.SettleCurrentRecord();
        noteKeptAsNew(before);
        if (!left)
            return false;
        // A record another user deleted may have been kept as a new one.
        if (!pendingMark_.isEmpty())
            reportIfStored(s_.card.Label22().toInt(), pendingColumn_, pendingMark_);
        pendingMark_.clear();
        return true;
    }

    bool showRandomRecord() { return s_.showRandomRecord(rng_); }

    void add() {
        if (!leave())
            return;
        s_.ops.StartNewRecord();
        if (!s_.card.Label22().isEmpty())
            return; // the record shown before could not be left
        const QString mark = nextMark();
        s_.card.setText(qb::cardIndexOfColumn(QStringLiteral("Surname")),
                        name_ + QLatin1Char('-') + QString::number(++added_));
        s_.card.setText(qb::cardIndexOfColumn(QStringLiteral("Comments")), mark);
        if (s_.ops.SaveRecord() && !s_.card.Label22().isEmpty()) {
            const int number = s_.card.Label22().toInt();
            say(QStringLiteral("added %1").arg(number));
            reportIfStored(number, QStringLiteral("Comments"), mark);
        } else {
            // Kept on the card: saved (and reported) when it is left later.
            pendingColumn_ = QStringLiteral("Comments");
            pendingMark_ = mark;
        }
    }

    void remove() {
        if (!leave() || !showRandomRecord())
            return;
        const int number = s_.card.Label22().toInt();
        const int before = s_.prompter.count;
        s_.ops.DeleteRecord();
        if (s_.prompter.count == before &&
            stored(number, QStringLiteral("Record_Number")).isEmpty())
            say(QStringLiteral("deleted %1").arg(number));
    }

    void edit() {
        if (!leave() || !showRandomRecord())
            return;
        // The user reads the card a moment before typing; meanwhile other
        // users may save the same record.
        QThread::msleep(pick(150));
        // A refused key (changed since shown: refreshed; locked; busy) is
        // simply typed again once, as a user would.
        if (s_.ops.claimForKeyPress('x') && s_.ops.claimForKeyPress('x'))
            return;
        const QString column = QLatin1String(MarkFields[pick(4)]);
        const int box = qb::cardIndexOfColumn(column);
        const QString mark = nextMark();
        s_.card.setText(box, s_.card.text(box) + QLatin1Char(' ') + mark);
        QThread::msleep(pick(20));
        if (pick(3) == 0) {
            // Left unsaved: the next move asks "Do You Wish To Update Your
            // Changes" and saves then.
            pendingColumn_ = column;
            pendingMark_ = mark;
            return;
        }
        const QString before = s_.card.Label22();
        const bool saved = s_.ops.SaveRecord();
        noteKeptAsNew(before);
        if (saved)
            reportIfStored(s_.card.Label22().toInt(), column, mark);
        else if (s_.ops.unsavedCardKept()) {
            pendingColumn_ = column;
            pendingMark_ = mark;
        }
    }

    // Holds the write lock longer than the other programs wait for it.
    void holdWriteLock(int ms) {
        try {
            qb::Database& db = *s_.state.db;
            db.BeginTrans();
            db.Execute(QStringLiteral("UPDATE Header SET Record_Count = Record_Count"));
            QThread::msleep(ms);
            db.Rollback();
        } catch (const qb::EngineError&) {
        }
    }

    void enhance() {
        if (leave())
            qb::EnhanceAllRecords(s_.ops, qb::EnhanceWindow{});
    }

    // Ends cleanly: the card is saved or dropped and the claim released.
    bool finish() {
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (attempt >= 20)
                s_.prompter.updateAnswer = qb::Answer::No;
            if (leave() && !s_.state.RecordClaimed)
                return true;
            QThread::msleep(50);
        }
        return false;
    }

private:
    QString nextMark() { return QStringLiteral("%1.%2").arg(name_).arg(++marks_); }

    Session& s_;
    QString name_;
    std::minstd_rand rng_;
    int added_ = 0;
    int marks_ = 0;
    QString pendingColumn_;
    QString pendingMark_;
};

} // namespace

// stress PATH NAME SEED SECONDS BUSYMS [enhance] [holder]: works the
// database as NAME for SECONDS (random turns from SEED) with a busy wait of
// BUSYMS: adds, edits (saved at once or on leaving), deletes; with "enhance"
// a clean-up pass now and then, with "holder" the write lock held for 1.5 x
// BUSYMS now and then. Prints "added N", "deleted N" and "mark N FIELD MARK"
// for each mark a save wrote into record N; at the end "done" (or "stuck"
// when the last card could not be settled).
QB_PEER_COMMAND("stress") {
    if (args.size() < 5)
        return 2;
    Session s;
    s.prompter.print = false;
    if (!s.open(args[0], args[1]))
        return 1;
    const int busyMs = args[4].toInt();
    s.state.db->setBusyTimeout(busyMs);
    Stress stress(s, args[1], args[2].toUInt());
    const bool enhance = args.contains(QStringLiteral("enhance"));
    const bool holder = args.contains(QStringLiteral("holder"));
    say(QStringLiteral("ready"));
    waitForLine();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < args[3].toInt() * 1000) {
        const int turn = stress.pick(100);
        if (turn < 15)
            stress.add();
        else if (turn < 22)
            stress.remove();
        else if (holder && turn < 30)
            stress.holdWriteLock(busyMs * 3 / 2);
        else if (enhance && turn < 24)
            stress.enhance();
        else
            stress.edit();
    }
    say(stress.finish() ? QStringLiteral("done") : QStringLiteral("stuck"));
    return 0;
}
