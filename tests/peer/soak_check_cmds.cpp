// The check at the end of a soak run (bench/soak.sh): the database file
// against the logs the soak peers kept (SoakLog.h).
//
// The logs of different peers have no common order; the tokens give one per
// record. A save writes its token over the token it saw when it claimed the
// record (PREV): the program writes Comments only where it still holds the
// value the card showed, so the tokens of one record form a chain, each
// written over the one before. A write the program reported done is sound
// when its token is still in the file (with the values logged), when a
// later write was made over it (a save whose PREV is this token, itself
// sound or on a record since deleted), or when its record was deleted by a
// peer that meant to. Anything else is a lost write.
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "peer/PeerCommands.h"
#include "peer/SoakLog.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <map>
#include <set>
#include <vector>

using namespace qb::peer;

namespace {

struct Write {
    QString kind;       // save, add or imp
    int number = 0;     // the record (0: not known, an imported one)
    QString prev;       // the token it was written over (saves)
    bool done = false;  // the program reported it done
    QStringList values; // Telephone, Fax, Mobile_Telephone as saved
    QString peer;
};

struct StoredRecord {
    QString token;
    QStringList values;
    QString holder;
};

// What a message box says, in a few kinds.
QString messageKind(const QString& text) {
    const std::pair<const char*, const char*> kinds[] = {
        {"This record is currently locked by", "held by another user"},
        {"This record has been deleted by another user", "deleted by another user"},
        {"This database is currently being used by other users", "backup: others use the database"},
        {"Records Imported", "import finished"},
        {"The current record has changed since you", "changed since shown: refresh offered"},
        {"Unable to release the current record", "claim not released yet"},
        {"Do You Wish To Update Your Changes", "question: update changes"},
        {"has been changed by another user", "changed by another user"},
        {"Another user is writing", "busy"},
        {"Database Error", "database error"},
    };
    for (const auto& [start, kind] : kinds)
        if (text.contains(QLatin1String(start)))
            return QLatin1String(kind);
    return QStringLiteral("other: ") + text.left(70);
}

class SoakCheck {
public:
    void readLogs(const QString& folder) {
        const QFileInfoList logs =
            QDir(folder).entryInfoList({QStringLiteral("*.log")}, QDir::Files);
        for (const QFileInfo& info : logs) {
            ++peers_;
            holding_ = 0;
            finished_ = false;
            for (const QStringList& f : SoakLog::read(info.absoluteFilePath()))
                readLine(info.baseName(), f);
            if (!finished_) {
                ++killed_;
                if (holding_)
                    claimsAtKill_.push_back({holding_, info.baseName()});
            }
        }
    }

    void readFile(qb::Database& db) {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT Record_Number, Comments, Telephone, Fax, Mobile_Telephone, "
                           "TRIM(COALESCE(Locked_Flag, '')) AS Holder FROM Records"));
        for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
            const int number = rs->text(QStringLiteral("Record_Number")).toInt();
            StoredRecord r{rs->text(QStringLiteral("Comments")),
                           {rs->text(QStringLiteral("Telephone")), rs->text(QStringLiteral("Fax")),
                            rs->text(QStringLiteral("Mobile_Telephone"))},
                           rs->text(QStringLiteral("Holder"))};
            byToken_[r.token].push_back(number);
            stored_[number] = r;
        }
    }

    int faults() const { return faults_; }

    // Checks every logged write against the file.
    void check() {
        for (const auto& [token, w] : writes_) {
            if (!w.done)
                continue;
            ++checked_;
            const auto at = byToken_.find(token);
            if (at != byToken_.end()) {
                checkStored(token, w, at->second);
            } else if (accounted(token)) {
                ++overwrittenOrDeleted_;
            } else {
                ++lost_;
                fault(QStringLiteral("LOST %1 %2 of record %3 (%4): not in the file, no later "
                                     "write over it, no deletion of its record")
                          .arg(w.kind, token)
                          .arg(w.number)
                          .arg(w.peer));
            }
        }
        for (const auto& [token, numbers] : byToken_)
            if (numbers.size() > 1 && !recordOfTokenDeleted(token))
                fault(QStringLiteral("token %1 in %2 records").arg(token).arg(numbers.size()));
        for (int number : deletesDone_)
            if (stored_.count(number))
                fault(QStringLiteral("record %1 deleted, yet in the file").arg(number));
        for (const auto& [number, r] : stored_)
            if (!writes_.count(r.token))
                fault(QStringLiteral("record %1 holds %2, which no peer wrote")
                          .arg(number)
                          .arg(r.token.isEmpty() ? QStringLiteral("nothing") : r.token));
    }

    void report(qb::Database& db) {
        say(QStringLiteral("peers started: %1").arg(peers_));
        for (const auto& [kind, n] : done_)
            say(QStringLiteral("done %1: %2").arg(kind).arg(n));
        for (const auto& [kind, n] : refused_)
            say(QStringLiteral("refused or failed %1: %2").arg(kind).arg(n));
        for (const auto& [kind, n] : openIntents())
            say(QStringLiteral("begun, no outcome logged (killed or failed) %1: %2")
                    .arg(kind)
                    .arg(n));
        for (const auto& [kind, n] : messages_)
            say(QStringLiteral("message %1: %2").arg(kind).arg(n));
        say(QStringLiteral("program ended itself: %1").arg(ended_));
        say(QStringLiteral("writes checked: %1 (in the file %2, kept as a new record after a "
                           "deletion %3, written over or deleted %4)")
                .arg(checked_)
                .arg(inFile_)
                .arg(keptAsNew_)
                .arg(overwrittenOrDeleted_));
        say(QStringLiteral("records in the file: %1").arg(stored_.size()));
        const QString integrity = db.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
        say(QStringLiteral("integrity_check: ") + integrity);
        if (integrity != QLatin1String("ok"))
            fault(QStringLiteral("integrity_check: ") + integrity);
        const int count = db.scalar(QStringLiteral("SELECT Record_Count FROM Header")).toInt();
        const int next = db.scalar(QStringLiteral("SELECT Next_Record_Number FROM Header")).toInt();
        const int highest =
            db.scalar(QStringLiteral("SELECT COALESCE(MAX(Record_Number), 0) FROM Records"))
                .toInt();
        say(QStringLiteral("Header: Record_Count %1 (rows %2), Next_Record_Number %3 (highest %4)")
                .arg(count)
                .arg(stored_.size())
                .arg(next)
                .arg(highest));
        if (count != int(stored_.size()))
            fault(QStringLiteral("Record_Count %1, rows %2").arg(count).arg(stored_.size()));
        if (next <= highest)
            fault(QStringLiteral("Next_Record_Number %1, highest %2").arg(next).arg(highest));
        QStringList claims;
        for (const auto& [number, r] : stored_)
            if (!r.holder.isEmpty())
                claims << QStringLiteral("%1:%2").arg(number).arg(r.holder);
        QStringList atKill;
        int stillHeld = 0;
        for (const auto& [number, peer] : claimsAtKill_) {
            const auto r = stored_.find(number);
            const bool held = r != stored_.end() && !r->second.holder.isEmpty();
            stillHeld += held ? 1 : 0;
            atKill << QStringLiteral("%1:%2%3").arg(peer).arg(number).arg(
                held ? QStringLiteral("(still claimed)") : QString());
        }
        say(QStringLiteral("programs killed: %1; killed holding a claim: %2 %3; of these claims "
                           "still held at the end: %4")
                .arg(killed_)
                .arg(claimsAtKill_.size())
                .arg(atKill.join(QLatin1Char(' ')))
                .arg(stillHeld));
        say(QStringLiteral("claims left in the file: %1 %2")
                .arg(claims.size())
                .arg(claims.join(QLatin1Char(' '))));
        say(QStringLiteral("lost: %1").arg(lost_));
        say(QStringLiteral("faults: %1").arg(faults_));
    }

private:
    void readLine(const QString& peer, const QStringList& f) {
        const QString& type = f.value(0);
        const QString& kind = f.value(1);
        if (type == QLatin1String("M")) {
            ++messages_[messageKind(f.mid(1).join(QLatin1Char('\t')))];
        } else if (type == QLatin1String("E")) {
            ++ended_;
            finished_ = true;
        } else if (type == QLatin1String("I")) {
            ++intents_[kind];
            if (kind == QLatin1String("save")) {
                Write& w = writes_[f.value(3)];
                w.kind = kind;
                w.number = f.value(2).toInt();
                w.prev = f.value(4);
                w.peer = peer;
                successors_.insert({w.prev, f.value(3)});
            } else if (kind == QLatin1String("add") || kind == QLatin1String("imp")) {
                for (const QString& token : f.mid(2)) {
                    writes_[token].kind = kind;
                    writes_[token].peer = peer;
                }
            } else if (kind == QLatin1String("del")) {
                deleteIntents_.insert(f.value(2).toInt());
                shownDeleted_.insert({f.value(3), f.value(2).toInt()});
            }
        } else if (type == QLatin1String("D")) {
            if (kind == QLatin1String("refused")) {
                ++refused_[f.value(2)];
                ++outcomes_[f.value(2)];
                return;
            }
            ++done_[kind];
            if (kind == QLatin1String("claim"))
                holding_ = f.value(2).toInt();
            else if (kind == QLatin1String("release") || kind == QLatin1String("save"))
                holding_ = 0;
            else if (kind == QLatin1String("finished"))
                finished_ = true;
            if (kind == QLatin1String("save") || kind == QLatin1String("add")) {
                ++outcomes_[kind];
                Write& w = writes_[f.value(3)];
                w.done = true;
                w.number = f.value(2).toInt();
                w.values = f.mid(4, 3);
            } else if (kind == QLatin1String("imp")) {
                ++outcomes_[kind];
                done_[QStringLiteral("imported records")] += int(f.size()) - 2;
                for (const QString& token : f.mid(2))
                    writes_[token].done = true;
            } else if (kind == QLatin1String("del")) {
                ++outcomes_[kind];
                deletesDone_.insert(f.value(2).toInt());
            }
        }
    }

    // Whether the record a token was written into was deleted: copies of it
    // that users who had it on their cards kept as new records are no fault.
    // An imported token's record is known by the deletion that showed it.
    bool recordOfTokenDeleted(const QString& token) const {
        const auto w = writes_.find(token);
        if (w != writes_.end() && w->second.number > 0 && deleted(w->second.number))
            return true;
        const auto [from, to] = shownDeleted_.equal_range(token);
        for (auto it = from; it != to; ++it)
            if (deleted(it->second))
                return true;
        return false;
    }

    // Whether record `number` is gone from the file, deleted by a peer that
    // meant to.
    bool deleted(int number) const {
        return !stored_.count(number) && deleteIntents_.count(number);
    }

    // A write whose token the file holds in the records `numbers`: in its
    // own record with the values saved, or, when its record was deleted
    // while another user had it on the card, in a copy that user kept as a
    // new record ("save it as a new record?").
    void checkStored(const QString& token, const Write& w, const std::vector<int>& numbers) {
        const auto holds = [&](int number) {
            return w.kind == QLatin1String("imp") || stored_[number].values == w.values;
        };
        const bool own = std::find(numbers.begin(), numbers.end(), w.number) != numbers.end();
        if (w.kind == QLatin1String("imp") || (own && holds(w.number))) {
            ++inFile_;
            return;
        }
        if (!own && deleted(w.number) && std::any_of(numbers.begin(), numbers.end(), holds)) {
            ++keptAsNew_;
            return;
        }
        const int at = own ? w.number : numbers.front();
        fault(QStringLiteral("%1 %2 (%3) saved %4 = %5, the file has %6 = %7")
                  .arg(w.kind, token, w.peer)
                  .arg(w.number)
                  .arg(w.values.join(QLatin1Char(' ')))
                  .arg(at)
                  .arg(stored_[at].values.join(QLatin1Char(' '))));
    }

    std::map<QString, int> openIntents() const {
        std::map<QString, int> open;
        for (const auto& [kind, n] : intents_) {
            const auto o = outcomes_.find(kind);
            open[kind] = n - (o == outcomes_.end() ? 0 : o->second);
        }
        return open;
    }

    // Whether the write of `token` is in the file, was written over, or its
    // record deleted by a peer that meant to.
    bool accounted(const QString& token) {
        const auto known = memo_.find(token);
        if (known != memo_.end())
            return known->second;
        memo_[token] = false; // no chain runs in a circle; guards all the same
        bool result = byToken_.count(token) > 0;
        std::set<int> numbers;
        if (const auto w = writes_.find(token); w != writes_.end() && w->second.number)
            numbers.insert(w->second.number);
        for (auto [it, end] = shownDeleted_.equal_range(token); it != end; ++it)
            numbers.insert(it->second);
        for (auto [it, end] = successors_.equal_range(token); it != end; ++it)
            numbers.insert(writes_[it->second].number);
        for (int number : numbers)
            result = result || deleted(number);
        for (auto [it, end] = successors_.equal_range(token); it != end && !result; ++it)
            result = accounted(it->second);
        memo_[token] = result;
        return result;
    }

    void fault(const QString& text) {
        ++faults_;
        say(QStringLiteral("FAULT ") + text);
    }

    int peers_ = 0;
    int killed_ = 0;
    // While reading one log: the record it holds a claim on, and whether it
    // ran to its end (a log that did not is a killed program's).
    int holding_ = 0;
    bool finished_ = false;
    std::vector<std::pair<int, QString>> claimsAtKill_;
    int ended_ = 0;
    int faults_ = 0;
    int lost_ = 0;
    int checked_ = 0;
    int inFile_ = 0;
    int overwrittenOrDeleted_ = 0;
    int keptAsNew_ = 0;
    std::map<QString, Write> writes_;
    std::multimap<QString, QString> successors_; // PREV -> token written over it
    std::set<int> deleteIntents_;
    std::multimap<QString, int> shownDeleted_; // token shown -> record deleted
    std::set<int> deletesDone_;
    std::map<QString, int> done_;
    std::map<QString, int> refused_;
    std::map<QString, int> intents_;
    std::map<QString, int> outcomes_;
    std::map<QString, int> messages_;
    std::map<QString, std::vector<int>> byToken_;
    std::map<int, StoredRecord> stored_;
    std::map<QString, bool> memo_;
};

} // namespace

// soak-check PATH LOGFOLDER: checks the database at PATH against the soak
// logs in LOGFOLDER (every *.log): prints the totals, a line "FAULT ..."
// for each write lost or wrong and each counter or file fault, then "lost
// N" and "faults N". Exit code 0 only without faults.
QB_PEER_COMMAND("soak-check") {
    if (args.size() < 2)
        return 2;
    SoakCheck check;
    check.readLogs(args[1]);
    auto db = qb::Database::open(args[0]);
    check.readFile(*db);
    check.check();
    check.report(*db);
    return check.faults() ? 1 : 0;
}
