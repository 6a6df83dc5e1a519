// Peer commands of the soak run (bench/soak.sh): a user of the shared
// database working it for a long time at random through the program's own
// operations (claims, saves, additions, deletions, Enhance, imports of CSV
// and vCard files, backups), keeping a log of what the program reported
// done (SoakLog.h), so the run can be killed at any moment and checked.
#include "app/UserName.h"
#include "enhance/EnhanceRun.h"
#include "import/TextImport.h"
#include "maintenance/BackupDatabase.h"
#include "peer/PeerSession.h"
#include "peer/SoakLog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <random>

using namespace qb::peer;

namespace {

// The telephone boxes the edits type into; the clean-up pass never touches
// them, so a saved value stays until the next save.
const char* const PhoneColumns[] = {"Telephone", "Fax", "Mobile_Telephone"};

const QString BackupMade =
    QStringLiteral("A Backup of the Quillbox database was successfully made.");

class SoakUser {
public:
    SoakUser(Session& s, SoakLog& log, const QString& tag, const QString& workFolder,
             const QString& backupFolder, unsigned seed)
        : s_(s), log_(log), tag_(tag), work_(workFolder), backup_(backupFolder), rng_(seed) {
        s_.prompter.onMessage = [this](const QString& text) {
            log_.write({QStringLiteral("M"), text});
            lastMessage_ = text;
        };
    }

    int pick(int n) { return int(rng_() % unsigned(n)); }

    // One move of the user: mostly edits and claims, as many deletions as
    // additions (so the file keeps about its size), now and then one of the
    // rarer commands.
    void turn() {
        if (!s_.state.db && !s_.ops.ReopenAndFind(QString()))
            return; // a backup could not open the database again: next turn
        const int t = pick(1000);
        if (t < 180)
            claimOnly();
        else if (t < 290)
            add();
        else if (t < 500)
            remove();
        else if (t < 530)
            importFile();
        else if (t < 545)
            enhance();
        else if (t < 560)
            backup();
        else
            edit();
        QThread::msleep(pick(100));
    }

    void add() {
        if (!leave())
            return;
        s_.ops.StartNewRecord();
        if (!s_.card.Label22().isEmpty())
            return; // the record shown before could not be left
        const QString token = nextToken();
        s_.card.setText(qb::cardIndexOfColumn(QStringLiteral("Surname")),
                        tag_ + QLatin1Char('-') + QString::number(tokens_));
        s_.card.setText(qb::cardIndexOfColumn(QStringLiteral("First_Name")),
                        QStringLiteral("Soak"));
        s_.card.setText(qb::cardIndexOfColumn(QStringLiteral("Comments")), token);
        s_.card.setText(qb::cardIndexOfColumn(QStringLiteral("Telephone")), phoneNumber());
        log_.write({QStringLiteral("I"), QStringLiteral("add"), token});
        if (s_.ops.SaveRecord() && saved(token))
            log_.write(doneLine(QStringLiteral("add"), token));
    }

    void edit() {
        if (!leave() || !s_.showRandomRecord(rng_))
            return;
        QThread::msleep(pick(150)); // reading the card; others may save meanwhile
        if (!claim())
            return;
        const int number = s_.card.Label22().toInt();
        const int comments = qb::cardIndexOfColumn(QStringLiteral("Comments"));
        const QString prev = s_.card.text(comments);
        const QString token = nextToken();
        log_.write(
            {QStringLiteral("I"), QStringLiteral("save"), QString::number(number), token, prev});
        s_.card.setText(comments, token);
        s_.card.setText(qb::cardIndexOfColumn(QLatin1String(PhoneColumns[pick(3)])), phoneNumber());
        QThread::msleep(pick(20));
        if (s_.ops.SaveRecord() && saved(token))
            log_.write(doneLine(QStringLiteral("save"), token));
        else
            log_.write({QStringLiteral("D"), QStringLiteral("refused"), QStringLiteral("save")});
    }

    // Types into a record and leaves it unchanged: the claim is taken and
    // given back.
    void claimOnly() {
        if (!leave() || !s_.showRandomRecord(rng_) || !claim())
            return;
        QThread::msleep(pick(300));
        leave();
    }

    void remove() {
        if (!leave() || !s_.showRandomRecord(rng_))
            return;
        const QString number = s_.card.Label22();
        log_.write({QStringLiteral("I"), QStringLiteral("del"), number,
                    s_.card.textOf(QStringLiteral("Comments"))});
        const int before = s_.prompter.count;
        s_.ops.DeleteRecord();
        if (s_.prompter.count == before && s_.card.Label22() != number)
            log_.write({QStringLiteral("D"), QStringLiteral("del"), number});
        else
            log_.write({QStringLiteral("D"), QStringLiteral("refused"), QStringLiteral("del")});
    }

    // Imports two people from a CSV file or a vCard file, in turn.
    void importFile() {
        if (!leave())
            return;
        const bool vcard = ++imports_ % 2 == 0;
        const QStringList tokens{nextToken(), nextToken()};
        QByteArray text = vcard ? QByteArray() : QByteArray("Last Name,First Name,Notes,Phone\r\n");
        for (const QString& token : tokens) {
            const QByteArray name = (tag_ + QStringLiteral("-imp-") + token).toUtf8();
            const QByteArray phone = phoneNumber().toUtf8();
            text += vcard ? "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + name + ";Import;;;\r\nFN:Import " +
                                name + "\r\nNOTE:" + token.toUtf8() + "\r\nTEL;TYPE=HOME:" + phone +
                                "\r\nEND:VCARD\r\n"
                          : "\"" + name + "\",Import," + token.toUtf8() + "," + phone + "\r\n";
        }
        const QString path = work_ + QLatin1Char('/') + tag_ +
                             (vcard ? QStringLiteral(".vcf") : QStringLiteral(".csv"));
        {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) < 0)
                return;
        }
        log_.write(QStringList{QStringLiteral("I"), QStringLiteral("imp")} + tokens);
        const qb::TextImportResult r =
            vcard ? qb::RunVCardImport(s_.ops, path, {})
                  : qb::RunCsvImport(s_.ops, path,
                                     {QStringLiteral("Surname"), QStringLiteral("First Name"),
                                      QStringLiteral("Comments"), QStringLiteral("Telephone")},
                                     {});
        if (r.end == qb::TextImportEnd::Finished && r.imported == tokens.size())
            log_.write(QStringList{QStringLiteral("D"), QStringLiteral("imp")} + tokens);
        else
            log_.write({QStringLiteral("D"), QStringLiteral("refused"), QStringLiteral("imp")});
    }

    void enhance() {
        if (!leave())
            return;
        const int before = s_.prompter.count;
        qb::EnhanceAllRecords(s_.ops, qb::EnhanceWindow{});
        log_.write(
            {QStringLiteral("D"),
             s_.prompter.count == before ? QStringLiteral("enhance") : QStringLiteral("refused"),
             QStringLiteral("enhance")});
    }

    // "&Backup Database" to the shared backup folder. It needs the database
    // to itself: while other users have it open the program says so and
    // the user cancels.
    void backup() {
        if (!leave())
            return;
        const QString target = backup_;
        s_.dialogs.fileChooser = [target](const qb::FileChoiceRequest&) { return target; };
        lastMessage_.clear();
        qb::BackupDatabase(s_.ops, s_.dialogs, QStringLiteral("0"));
        log_.write(
            {QStringLiteral("D"),
             lastMessage_ == BackupMade ? QStringLiteral("backup") : QStringLiteral("refused"),
             QStringLiteral("backup")});
    }

    // Ends cleanly: the card is saved or dropped and the claim released.
    bool finish() {
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (attempt >= 20)
                s_.prompter.updateAnswer = qb::Answer::No;
            if (s_.state.db && leave() && !s_.state.RecordClaimed)
                return true;
            QThread::msleep(50);
        }
        return false;
    }

private:
    QString nextToken() { return tag_ + QLatin1Char('.') + QString::number(++tokens_); }
    QString phoneNumber() {
        return QStringLiteral("0%1").arg(pick(100000000), 8, 10, QLatin1Char('0'));
    }

    // Leaves the shown record (a card that cannot be left now is tried
    // again on a later turn); logs the end of a claim it held.
    bool leave() {
        const bool held = s_.state.RecordClaimed;
        const QString number = s_.card.Label22();
        const bool left = s_.ops.SettleCurrentRecord();
        if (held && !s_.state.RecordClaimed)
            log_.write({QStringLiteral("D"), QStringLiteral("release"), number});
        return left;
    }

    // Types a key into the shown record; a refused key (changed since shown:
    // refreshed; held; busy) is typed once more, as a user would.
    bool claim() {
        if (s_.ops.claimForKeyPress('x') && s_.ops.claimForKeyPress('x')) {
            log_.write({QStringLiteral("D"), QStringLiteral("refused"), QStringLiteral("claim")});
            return false;
        }
        log_.write({QStringLiteral("D"), QStringLiteral("claim"), s_.card.Label22()});
        return true;
    }

    // Whether the save the program reported done wrote `token`: the card
    // then shows a stored record holding it.
    bool saved(const QString& token) const {
        return !s_.card.Label22().isEmpty() && s_.card.textOf(QStringLiteral("Comments")) == token;
    }

    QStringList doneLine(const QString& kind, const QString& token) const {
        QStringList line{QStringLiteral("D"), kind, s_.card.Label22(), token};
        for (const char* column : PhoneColumns)
            line << s_.card.textOf(QLatin1String(column));
        return line;
    }

    Session& s_;
    SoakLog& log_;
    QString tag_;
    QString work_;
    QString backup_;
    std::minstd_rand rng_;
    int tokens_ = 0;
    int imports_ = 0;
    QString lastMessage_;
};

} // namespace

// soak PATH LOGFOLDER BACKUPFOLDER TAG SEED SECONDS [ADDS]: works the
// database as the login user for SECONDS (random turns from SEED), first
// adding ADDS records, logging to LOGFOLDER/TAG.log (SoakLog.h) and writing
// its import files there; backups go to BACKUPFOLDER (ending in "/").
// Answers Cancel to every Retry/Cancel question. Prints "done" at the end
// ("stuck" when the last card could not be settled, "ended" when the
// program ended itself after an error, as the program would).
QB_PEER_COMMAND("soak") {
    if (args.size() < 6)
        return 2;
    SoakLog log(args[1] + QLatin1Char('/') + args[3] + QStringLiteral(".log"));
    if (!log.ok()) {
        say(QStringLiteral("cannot write the log"));
        return 1;
    }
    Session s;
    s.prompter.print = false;
    s.prompter.retryAnswer = qb::Answer::Cancel;
    bool ended = false;
    s.state.endProgram = [&ended, &log](int code) {
        ended = true;
        log.write({QStringLiteral("E"), QString::number(code)});
    };
    if (!s.open(args[0], qb::lockNameFor(qb::GetNetworkUserName())))
        return 1;
    SoakUser user(s, log, args[3], args[1], args[2], args[4].toUInt());
    for (int i = 0; i < args.value(6).toInt() && !ended; ++i)
        user.add();
    QElapsedTimer clock;
    clock.start();
    while (!ended && clock.elapsed() < qint64(args[5].toDouble() * 1000))
        user.turn();
    if (ended) {
        say(QStringLiteral("ended"));
        return 3;
    }
    const bool finished = user.finish();
    log.write({QStringLiteral("D"), QStringLiteral("finished")});
    say(finished ? QStringLiteral("done") : QStringLiteral("stuck"));
    return 0;
}

// soak-retake PATH: as the login user, takes back every claim of this
// user's name left in the file (by a program of this user that was killed)
// and gives it back, through the record operations. Prints "retook N" for
// each, "held N" for one that could not be taken back, then "done".
QB_PEER_COMMAND("soak-retake") {
    if (args.isEmpty())
        return 2;
    Session s;
    s.prompter.print = false;
    s.prompter.retryAnswer = qb::Answer::Cancel;
    const QString name = qb::lockNameFor(qb::GetNetworkUserName());
    if (!s.open(args[0], name))
        return 1;
    auto rs = s.state.db->OpenRecordset(
        QStringLiteral("SELECT Record_Number FROM Records WHERE TRIM(Locked_Flag) = ?"), {name});
    QStringList numbers;
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext())
        numbers << rs->text(QStringLiteral("Record_Number"));
    rs.reset();
    int failed = 0;
    for (const QString& number : numbers) {
        const bool ok = s.show(number) && !s.ops.claimForKeyPress('x') &&
                        s.ops.SettleCurrentRecord() && !s.state.RecordClaimed &&
                        s.query(QStringLiteral("SELECT TRIM(COALESCE(Locked_Flag, '')) FROM "
                                               "Records WHERE Record_Number = ?"),
                                {number.toInt()})
                            .toString()
                            .isEmpty();
        say((ok ? QStringLiteral("retook ") : QStringLiteral("held ")) + number);
        failed += ok ? 0 : 1;
    }
    say(QStringLiteral("done"));
    return failed ? 1 : 0;
}
