// A peer command of the server benchmark (bench/server_bench.cpp): one of
// many users claiming, editing and saving records as fast as they can, each
// save it was told succeeded written down with its time.
#include "peer/PeerSession.h"

#include <QElapsedTimer>
#include <random>

using namespace qb::peer;

namespace {

double msSince(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

class Cycles {
public:
    Cycles(Session& s, const QString& name, unsigned seed) : s_(s), name_(name), rng_(seed) {}

    // Claims record `number`, appends a mark of its own to its Comments and
    // saves it. A refused key (the card refreshed from another user's save,
    // or the record claimed by another) is typed again a few times, as a
    // user would.
    void edit(int number) {
        QElapsedTimer shown;
        shown.start();
        if (!s_.show(QString::number(number)))
            return;
        const double showMs = msSince(shown);
        QElapsedTimer cycle;
        cycle.start();
        bool refused = true;
        for (int attempt = 0; attempt < 3 && refused; ++attempt)
            refused = s_.ops.claimForKeyPress('x');
        if (refused) {
            say(QStringLiteral("refused %1").arg(number));
            return;
        }
        const double claimMs = msSince(cycle);
        const int box = qb::cardIndexOfColumn(QStringLiteral("Comments"));
        const QString mark = nextMark();
        s_.card.setText(box, s_.card.text(box) + QLatin1Char(' ') + mark);
        QElapsedTimer save;
        save.start();
        const bool saved = s_.ops.SaveRecord();
        const double saveMs = msSince(save);
        if (saved && s_.card.Label22() == QString::number(number))
            say(QStringLiteral("saved %1 %2 %3 %4 %5 %6")
                    .arg(number)
                    .arg(mark)
                    .arg(claimMs + saveMs, 0, 'f', 3)
                    .arg(saveMs, 0, 'f', 3)
                    .arg(showMs, 0, 'f', 3)
                    .arg(settled(), 0, 'f', 3));
        else
            say(QStringLiteral("unsaved %1").arg(number));
    }

    // A new record with the user's mark in its Comments.
    void add() {
        QElapsedTimer save;
        save.start();
        s_.ops.StartNewRecord();
        const QString mark = nextMark();
        s_.card.setText(qb::cardIndexOfColumn(QStringLiteral("Surname")), name_);
        s_.card.setText(qb::cardIndexOfColumn(QStringLiteral("Comments")), mark);
        if (s_.ops.SaveRecord() && !s_.card.Label22().isEmpty())
            say(QStringLiteral("added %1 %2 %3")
                    .arg(s_.card.Label22(), mark)
                    .arg(msSince(save), 0, 'f', 3));
        else
            say(QStringLiteral("unsaved new"));
        settle();
    }

    // A card left unsaved is dropped, so the next turn starts clean.
    void settle() {
        s_.prompter.updateAnswer = qb::Answer::No;
        s_.ops.SettleCurrentRecord();
        s_.prompter.updateAnswer = qb::Answer::Yes;
    }
    // The same, timed (ms).
    double settled() {
        QElapsedTimer t;
        t.start();
        settle();
        return msSince(t);
    }

    int pick(int n) { return int(rng_() % unsigned(n)); }

private:
    QString nextMark() { return QStringLiteral("%1.%2").arg(name_).arg(++marks_); }

    Session& s_;
    QString name_;
    std::minstd_rand rng_;
    int marks_ = 0;
};

} // namespace

// cycles URI NAME SEED CYCLES RECORDS HOT ADDEVERY: as NAME, CYCLES turns
// (random from SEED) once a line arrives; every ADDEVERY-th turn (0: none)
// adds a record, the others claim, edit and save one of the records
// numbered 1 to RECORDS, half of them one of the first HOT (so users meet).
// Prints "ready", then for each save it was told succeeded "saved NUMBER
// MARK CYCLEMS SAVEMS SHOWMS SETTLEMS" (CYCLEMS the claim and the save,
// SHOWMS finding and showing the record before) or "added NUMBER MARK MS", "refused NUMBER" or
// "unsaved ..." for the others, and "done" at the end.
QB_PEER_COMMAND("cycles") {
    if (args.size() < 7)
        return 2;
    Session s;
    s.prompter.print = false;
    if (!s.open(args[0], args[1]))
        return 1;
    Cycles cycles(s, args[1], args[2].toUInt());
    const int turns = args[3].toInt();
    const int records = std::max(1, args[4].toInt());
    const int hot = std::clamp(args[5].toInt(), 1, records);
    const int addEvery = args[6].toInt();
    say(QStringLiteral("ready"));
    waitForLine();
    for (int turn = 1; turn <= turns; ++turn) {
        if (addEvery > 0 && turn % addEvery == 0)
            cycles.add();
        else
            cycles.edit(1 + cycles.pick(cycles.pick(2) == 0 ? hot : records));
    }
    say(QStringLiteral("done"));
    return 0;
}
