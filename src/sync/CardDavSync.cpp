/*
 * Syncs the Records table with one CardDAV address book in both directions. RunCardDavSync builds
 * a Sync object and calls go(), which holds the database's sync lock while run() loads the stored
 * state and the records, asks the server what changed, applies that here and then sends what
 * changed here. The state links a record number to its card's path, ETag, UID and a hash of the
 * card as last agreed, so a differing hash means a local edit and a differing ETag a server edit.
 * The server's changes must be taken before the local ones are sent, because they fill handled_,
 * which the sending pass skips. The sync token is stored last, and only when no change was left
 * behind.
 */
#include "sync/CardDavSync.h"

#include "core/AppState.h"
#include "data/ContactReader.h"
#include "data/RecordsTable.h"
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "engine/WriteTransaction.h"
#include "sync/DavClient.h"
#include "sync/DavXml.h"
#include "sync/SyncCard.h"
#include "sync/SyncState.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>

namespace qb {

namespace {

// Cards fetched per addressbook-multiget, and state rows written per commit.
constexpr int FetchBatch = 100;
constexpr int StateBatch = 100;

// Ends a run early: the report's error.
struct SyncStop {
    // Becomes report_.error in go(). Work already committed before the throw stays, and the stored
    // sync token is not moved.
    QString text;
};

const QByteArray VCardType = "text/vcard; charset=utf-8";

// The singular is used for exactly 1: plural(1, "record was", "records were") gives "1 record
// was", while 0 and 2 take the second form.
QString plural(int n, const char* one, const char* many) {
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

class Sync {
public:
    // run_ is a reference, so the caller's SyncRun must outlive this object. The object serves a
    // single run: its counters, maps and report are never reset.
    Sync(const SyncRun& run, const CardDavAccount& account)
        : run_(run), db_(run.db),
          client_(collectionUrl(account.url), account.user, account.password, account.timeoutMs) {}

    // Once the lock is held, a normal end and a SyncStop leave by the same flush and release, so a
    // stopped run still returns the counts and messages gathered so far.
    SyncReport go() {
        if (!db_.tryHoldSyncLock()) {
            report_.error = QStringLiteral(
                "Another Quillbox is syncing this address book with the CardDAV server. "
                "Try again when it has finished.");
            return report_;
        }
        try {
            run();
        } catch (const SyncStop& stop) {
            report_.error = stop.text;
        } catch (...) {
            // Anything other than a SyncStop goes on to the caller, but only after the queued
            // state rows were tried and the lock was given back.
            flushQuietly();
            db_.releaseSyncLock();
            throw;
        }
        flushQuietly();
        db_.releaseSyncLock();
        return report_;
    }

private:
    // The collection's URL ends in "/", so that its members resolve into it.
    static QUrl collectionUrl(QUrl url) {
        // Without the slash, a relative name resolved against "/dav/book" would replace "book";
        // against "/dav/book/" it lands inside it.
        if (!url.path().endsWith(QLatin1Char('/')))
            url.setPath(url.path() + QLatin1Char('/'));
        return url;
    }

    // Decoded, because it is compared with the entry paths in isBook() and is the start of the
    // paths given to new cards.
    QString bookPath() const { return client_.collection().path(QUrl::FullyDecoded); }

    void step(const QString& text, int done, int total) const {
        if (run_.progress)
            run_.progress(text, done, total);
    }

    // The state and the records must both be in memory before the listing is asked for: deciding
    // what a server change means needs both, and maxRequests() is computed from their sizes.
    void run() {
        const QString url = client_.collection().toString();
        fileId_ = syncstate::beginBook(db_, url);
        state_ = syncstate::load(db_);
        for (const syncstate::SyncedRecord& r : std::as_const(state_))
            byHref_.insert(r.href, r.number);
        readRecords();

        step(QStringLiteral("Asking the server what changed"), 0, 0);
        const QString token = syncstate::bookValue(db_, syncstate::SyncTokenName);
        const Listing listing = list(token);
        takeServerChanges(listing);
        sendLocalChanges();
        // The rows go to the database before the token that covers them. If this throws, the old
        // token stays and the next run is told of the same changes again.
        flush();
        // A change that was skipped, for example because its record was in use, keeps the old
        // token so that the server lists it again. A listing without a token, as from listAll(),
        // leaves the stored value alone.
        if (complete_ && !listing.token.isEmpty()) {
            WriteTransaction transaction(db_);
            syncstate::setBookValue(db_, syncstate::SyncTokenName, listing.token);
            transaction.commit();
        }
    }

    // --- The records here ----------------------------------------------------

    void readRecords() {
        // Record_Number must stay the first column, since the loop below reads it as field 0.
        const QString sql = QStringLiteral("SELECT Record_Number, ") +
                            Contact::columns(Contact::allFields()).join(QStringLiteral(", ")) +
                            QStringLiteral(" FROM Records");
        auto rs = db_.OpenRecordset(sql);
        const ContactReader reader(*rs);
        while (!rs->isEOF()) {
            locals_.insert(rs->field(0).toInt(), reader.read());
            rs->MoveNext();
        }
    }

    QString uidOf(int number) const {
        // A UID stored with the state wins, so a card that came from the server keeps the UID it
        // had there. Otherwise the UID is derived from the file id and the record number, the same
        // on each call.
        const auto it = state_.constFind(number);
        if (it != state_.constEnd() && !it->uid.isEmpty())
            return it->uid;
        return SyncUid(fileId_, number);
    }

    QByteArray cardOf(int number, const Contact& contact) const {
        return SyncCardOf(contact, run_.header, uidOf(number));
    }

    syncstate::SyncedRecord stateOf(int number, const QString& href, const QByteArray& etag,
                                    const Contact& contact, const QString& uid) const {
        // The hash is taken from the card this program would write for `contact`, not from the
        // server's bytes. Later comparisons therefore show edits to the record and not differences
        // in how a server lays out its cards.
        syncstate::SyncedRecord r;
        r.number = number;
        r.href = href;
        r.etag = etag;
        r.uid = uid;
        r.hash = SyncCardHash(SyncCardOf(contact, run_.header, uid));
        return r;
    }

    void remember(const syncstate::SyncedRecord& r) {
        // The old entry goes first: if the record moves from one path to another, inserting alone
        // would leave the old path in byHref_ still pointing at it.
        forgetLocally(r.number);
        state_.insert(r.number, r);
        byHref_.insert(r.href, r.number);
    }
    void forgetLocally(int number) {
        const auto it = state_.find(number);
        if (it == state_.end())
            return;
        // The path has to be read from the entry before the entry is erased.
        byHref_.remove(it->href);
        state_.erase(it);
    }

    // State rows are written in batches; a row lost with a stopped run only
    // costs a comparison the next time (a card found equal is taken as it is).
    void keep(const syncstate::SyncedRecord& r) {
        // The maps change at once, so the rest of the run sees the new state even though the
        // database row follows later with a batch.
        remember(r);
        pending_.insert(r.number, r);
        if (pending_.size() >= StateBatch)
            flush();
    }
    void drop(int number) {
        forgetLocally(number);
        // An empty value stands for a row to delete. The queue is keyed by record number, so a
        // drop() after a keep() of the same record replaces the queued save.
        pending_.insert(number, std::nullopt);
        if (pending_.size() >= StateBatch)
            flush();
    }
    void flush() {
        if (pending_.isEmpty())
            return;
        // One transaction covers the batch, and the queue is cleared only after the commit. If a
        // write throws, the rows stay queued and flushQuietly() tries them once more at the end.
        WriteTransaction transaction(db_);
        for (auto it = pending_.cbegin(); it != pending_.cend(); ++it) {
            if (it.value())
                syncstate::save(db_, *it.value());
            else
                syncstate::forget(db_, it.key());
        }
        transaction.commit();
        pending_.clear();
    }
    // Used by go() on its way out, where an engine error must not stop the lock from being
    // released or the report from being returned; it becomes a line among the problems.
    void flushQuietly() {
        try {
            flush();
        } catch (const EngineError& e) {
            report_.problems << QStringLiteral("The sync state could not be written: ") +
                                    e.description();
        }
    }

    // InUse means that somebody holds the record or the claim or update did not succeed; Gone
    // means that the table has no such record any more. Both return before the commit.
    enum class Write { Done, InUse, Gone };

    // Writes `contact` into record `number` as a user's save is written (the
    // claim, the update only a free row takes, the release), with the state
    // `after` in the same transaction. A record anybody claims is left.
    Write writeRecord(int number, const Contact& contact, const syncstate::SyncedRecord& after) {
        // The queue is emptied before this method saves its own state row. An older queued row for
        // the same record would otherwise be written by a later flush() over the newer one. It
        // also has to happen here because flush() opens a transaction of its own.
        flush();
        WriteTransaction transaction(db_);
        RecordsTable table(db_);
        const std::optional<QString> holder = table.holder(number);
        if (!holder)
            return Write::Gone;
        // An empty holder means a free record. The claim can still fail after that check, and then
        // the record is left as well.
        if (!holder->isEmpty() || !table.claim(number, run_.user))
            return Write::InUse;
        QVariantList values;
        for (const QString& v : contact.values())
            values << v;
        // The values are bound by position, so contact.values() must follow the order of
        // Contact::columns(Contact::allFields()).
        if (!table.updateAndRelease(number, Contact::columns(Contact::allFields()), values,
                                    run_.user))
            return Write::InUse;
        syncstate::save(db_, after);
        transaction.commit();
        // The maps follow only after the commit, so a failed write leaves them describing what the
        // database holds.
        locals_[number] = contact;
        remember(after);
        return Write::Done;
    }

    // Adds the server's card as a new record; returns its number.
    int addRecord(const Contact& contact, const QString& href, const QByteArray& etag,
                  const QString& uid) {
        flush();
        WriteTransaction transaction(db_);
        RecordsTable table(db_);
        QVariantList values;
        for (const QString& v : contact.values())
            values << v;
        // The state row needs the new record's number, so it can be built only after the insert.
        // Both are committed together, which keeps a stopped run from leaving a record without its
        // link to the card.
        const int number = table.insertNew(values);
        const syncstate::SyncedRecord after = stateOf(number, href, etag, contact, uid);
        syncstate::save(db_, after);
        table.commitNew([&transaction] { transaction.commit(); });
        locals_.insert(number, contact);
        remember(after);
        return number;
    }

    // Moves the record to the trash with its state; false when in use.
    bool trashRecord(int number) {
        flush();
        WriteTransaction transaction(db_);
        RecordsTable table(db_);
        const std::optional<QString> holder = table.holder(number);
        if (holder && !holder->isEmpty())
            return false;
        // A record that has vanished since it was read needs no removal, but its state row is
        // still forgotten and the call counts as a success.
        if (holder)
            table.remove(number, run_.user);
        syncstate::forget(db_, number);
        transaction.commit();
        locals_.remove(number);
        forgetLocally(number);
        return true;
    }

    // --- The server ----------------------------------------------------------

    DavReply send(const QByteArray& method, const QUrl& url, const QByteArray& body = {},
                  const DavHeaders& headers = {}) {
        // The check comes before the request is sent. With a limit of 420, the 421st call throws
        // and the message says 420.
        if (++requests_ > maxRequests())
            throw SyncStop{QStringLiteral("The sync stopped after %1 requests to the server.")
                               .arg(requests_ - 1)};
        DavReply reply = client_.send(method, url, body, headers);
        // Status 0 stands for no HTTP answer at all. This and a refused login end the whole run,
        // since further requests would meet the same trouble; other statuses are left to the
        // caller.
        if (reply.status == 0)
            throw SyncStop{QStringLiteral("The CardDAV server at %1 did not answer (%2). Nothing "
                                          "is lost: the next sync carries on from here.")
                               .arg(client_.collection().toString(), reply.error)};
        if (reply.status == 401)
            throw SyncStop{QStringLiteral("The CardDAV server at %1 refused the user name or "
                                          "password.")
                               .arg(client_.collection().toString())};
        return reply;
    }

    // Every request of a run is counted: a server answering in circles
    // cannot keep it going for ever.
    qsizetype maxRequests() const {
        // With 40 records and 40 state rows the limit is 100 + 4 * 80 = 420, plus one for each
        // card asked for. It is worked out anew at each request, so it moves as records and state
        // rows come and go.
        return 100 + 4 * (locals_.size() + state_.size()) + fetchedLimit_;
    }

    struct Listing {
        QHash<QString, QByteArray> present; // changed (or, when full, every) card and its ETag
        QStringList gone;                   // cards deleted since the token
        bool full = false;                  // present lists every card
        QString token;                      // the collection's token now, "" without
    };

    bool isBook(const DavEntry& e) const {
        // Servers may list the collection itself among its members, with or without the final
        // slash, so "/dav/book" has to match "/dav/book/". Nested collections are not cards and
        // are passed over too.
        QString path = e.path;
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        return e.collection || path == bookPath();
    }

    Listing list(const QString& token) {
        const DavReply reply = send("REPORT", client_.collection(), SyncCollectionBody(token),
                                    {{"Content-Type", "application/xml; charset=utf-8"}});
        if (reply.status == 207) {
            const DavMultistatus ms = ParseMultistatus(reply.body);
            if (!ms.valid)
                throw SyncStop{QStringLiteral("The CardDAV server's answer could not be read.")};
            Listing out;
            // An empty token asks for everything, and only then may a card missing from the answer
            // be taken as deleted.
            out.full = token.isEmpty();
            out.token = ms.syncToken;
            for (const DavEntry& e : ms.entries) {
                if (isBook(e))
                    continue;
                // In a sync-collection answer, status 404 marks a member removed since the token.
                // Entries that are neither 404 nor 2xx are ignored.
                if (e.status == 404)
                    out.gone << e.path;
                else if (e.status / 100 == 2)
                    out.present.insert(e.path, e.etag);
            }
            return out;
        }
        // The retry has an empty token, so it cannot come back here: it either gets its 207 or
        // falls through to listAll().
        if (!token.isEmpty() && (reply.status == 403 || reply.status == 409 ||
                                 reply.status == 400 || NamesInvalidSyncToken(reply.body)))
            return list(QString()); // a token the server no longer knows: everything
        return listAll();
    }

    // Without sync-collection: every card's ETag.
    Listing listAll() {
        const DavReply reply =
            send("PROPFIND", client_.collection(), EtagPropfindBody(),
                 {{"Depth", "1"}, {"Content-Type", "application/xml; charset=utf-8"}});
        if (reply.status != 207)
            throw SyncStop{QStringLiteral("The CardDAV server did not list the address book %1 "
                                          "(HTTP %2).")
                               .arg(client_.collection().toString())
                               .arg(reply.status)};
        const DavMultistatus ms = ParseMultistatus(reply.body);
        if (!ms.valid)
            throw SyncStop{QStringLiteral("The CardDAV server's answer could not be read.")};
        // The token stays empty, so run() stores none, and deletions are found by comparing the
        // full list with the state.
        Listing out;
        out.full = true;
        for (const DavEntry& e : ms.entries)
            if (!isBook(e) && e.status / 100 == 2)
                out.present.insert(e.path, e.etag);
        return out;
    }

    struct Fetched {
        QByteArray etag;
        QByteArray data;
    };

    // The cards at `paths`, by addressbook-multiget; those the server no
    // longer has are left out.
    QHash<QString, Fetched> fetch(const QStringList& paths) {
        QHash<QString, Fetched> out;
        // The allowance is raised for the worst case, in which each card needs a GET of its own.
        fetchedLimit_ += paths.size();
        // 250 paths make three requests, starting at 0, 100 and 200, the last with 50 paths.
        for (qsizetype at = 0; at < paths.size(); at += FetchBatch) {
            step(QStringLiteral("Receiving cards"), int(at), int(paths.size()));
            const QStringList batch = paths.mid(at, FetchBatch);
            const DavReply reply =
                send("REPORT", client_.collection(), MultigetBody(batch),
                     {{"Depth", "1"}, {"Content-Type", "application/xml; charset=utf-8"}});
            const DavMultistatus ms =
                reply.status == 207 ? ParseMultistatus(reply.body) : DavMultistatus();
            // The choice is made for each batch: a batch without a usable multistatus answer is
            // fetched card by card, while the next one tries the multiget again.
            if (ms.valid) {
                for (const DavEntry& e : ms.entries)
                    if (e.status / 100 == 2 && !e.cardData.isEmpty())
                        out.insert(e.path, {e.etag, e.cardData});
                continue;
            }
            for (const QString& path : batch) { // no multiget: one at a time
                const DavReply one = send("GET", client_.urlOf(path));
                if (one.ok())
                    out.insert(path, {one.etag, one.body});
            }
        }
        return out;
    }

    std::optional<Fetched> fetchOne(const QString& path) {
        // These single fetches follow a refused PUT or DELETE and could not be foreseen when the
        // limit was worked out.
        fetchedLimit_ += 1;
        const DavReply reply = send("GET", client_.urlOf(path));
        if (!reply.ok())
            return std::nullopt;
        return Fetched{reply.etag, reply.body};
    }

    // --- Server changes ------------------------------------------------------

    void noteDropped(int number, const ServerCard& card) {
        if (!card.dropped.isEmpty())
            report_.dropped << QStringLiteral("Record %1: %2 not kept")
                                   .arg(number)
                                   .arg(card.dropped.join(QStringLiteral(", ")));
    }

    bool unchangedHere(int number) const {
        // A record without state, or one that is no longer here, does not count as unchanged.
        // Callers that need to tell those cases apart check locals_ first.
        const auto st = state_.constFind(number);
        return st != state_.constEnd() && locals_.contains(number) &&
               SyncCardHash(cardOf(number, locals_.value(number))) == st->hash;
    }

    // A local record without state whose UID the server's card carries (a
    // state lost, or a second sync of the same file): the same record.
    int ownRecordOf(const ServerCard& card) const {
        // With the file id "F", the UID "F-37" gives record 37, while "F-37x" or a UID from
        // elsewhere gives 0. A record that already has state is refused, since it is linked to
        // another path.
        const QString prefix = fileId_ + QLatin1Char('-');
        if (!card.uid.startsWith(prefix))
            return 0;
        bool ok = false;
        const int number = card.uid.mid(prefix.size()).toInt(&ok);
        return ok && locals_.contains(number) && !state_.contains(number) ? number : 0;
    }

    // A record here never synced whose values are the card's, 0 when none.
    int sameUnsyncedRecord(const Contact& contact) {
        // The index is built on first use, so a run that meets no unknown card does not hash the
        // unsynced records. The UID is left empty on both sides, because equal values under
        // different UIDs must give the same hash.
        if (!unsyncedIndexed_) {
            unsyncedIndexed_ = true;
            for (auto it = locals_.cbegin(); it != locals_.cend(); ++it)
                if (!state_.contains(it.key()))
                    unsynced_.insert(SyncCardHash(SyncCardOf(it.value(), run_.header, {})),
                                     it.key());
        }
        const QByteArray key = SyncCardHash(SyncCardOf(contact, run_.header, {}));
        for (auto it = unsynced_.find(key); it != unsynced_.end() && it.key() == key; ++it) {
            const int number = it.value();
            // The index can be out of date by now, as records gain state during the run, so that
            // is checked again. The values are compared as well, since an equal hash alone is not
            // taken as proof.
            if (!state_.contains(number) && !handled_.contains(number) &&
                locals_.value(number) == contact) {
                // Taken out so that it is matched once: with two identical records here and two
                // identical cards there, each card gets its own record.
                unsynced_.erase(it);
                return number;
            }
        }
        return 0;
    }

    void takeServerChanges(const Listing& listing) {
        QStringList changed;
        for (auto it = listing.present.cbegin(); it != listing.present.cend(); ++it) {
            const int number = byHref_.value(it.key(), 0);
            // A card is fetched when its path is unknown, when its ETag differs from the stored
            // one, or when the server gave no ETag and so nothing can be compared.
            if (number == 0 || state_.value(number).etag != it.value() || it.value().isEmpty())
                changed << it.key();
        }
        // QHash has no fixed order; sorting makes the order in which cards are taken, and new
        // records are added, depend on the paths alone.
        std::sort(changed.begin(), changed.end());
        QStringList gone = listing.gone;
        // A full listing does not name deletions, so a known path that is absent from it is one.
        // The paths are copied into a list first because takeGone() removes entries from state_.
        if (listing.full)
            for (const syncstate::SyncedRecord& r : std::as_const(state_))
                if (!listing.present.contains(r.href))
                    gone << r.href;

        const QHash<QString, Fetched> cards = fetch(changed);
        int done = 0;
        for (const QString& path : std::as_const(changed)) {
            step(QStringLiteral("Receiving cards"), done++, int(changed.size()));
            const auto card = cards.constFind(path);
            if (card == cards.constEnd()) {
                // With the old token kept, the next run lists this path again and learns what
                // became of it.
                complete_ = false; // gone between the listing and the fetch
                continue;
            }
            takeCard(path, card->etag, card->data);
        }
        for (const QString& path : std::as_const(gone))
            takeGone(path);
    }

    void takeCard(const QString& path, const QByteArray& etag, const QByteArray& data) {
        const ServerCard card = ReadServerCard(data, run_.country, run_.header);
        if (!card.read) {
            report_.problems
                << QStringLiteral("The card %1 on the server could not be read.").arg(path);
            return;
        }
        // The record is looked for by path, then by a UID of this file, then by equal values; only
        // a card that fails all three becomes a new record.
        int number = byHref_.value(path, 0);
        if (number == 0)
            number = ownRecordOf(card);
        if (number == 0 && (number = sameUnsyncedRecord(card.contact)) != 0) {
            // The same record, its state lost (a file rebuilt with new extra
            // fields, or synced before under another id): linked, not doubled.
            handled_ << number;
            keep(stateOf(number, path, etag, card.contact,
                         card.uid.isEmpty() ? uidOf(number) : card.uid));
            return;
        }
        if (number == 0) {
            const int added = addRecord(card.contact, path, etag, card.uid);
            ++report_.received;
            noteDropped(added, card);
            return;
        }
        // Set before the cases below, so that the sending pass leaves the record alone even if it
        // was in use. Its old state stays then, and its local version is not sent over the
        // server's newer one.
        handled_ << number;
        if (!locals_.contains(number)) { // deleted here, changed there
            restoreFromServer(number, path, etag, card);
            return;
        }
        const QString uid = card.uid.isEmpty() ? uidOf(number) : card.uid;
        // No local edit stands in the way, so the server's values simply replace the record's. A
        // record found by its UID alone has no state, does not count as unchanged and goes on to
        // the comparison below.
        if (unchangedHere(number)) {
            switch (
                writeRecord(number, card.contact, stateOf(number, path, etag, card.contact, uid))) {
            case Write::Done:
                ++report_.received;
                noteDropped(number, card);
                break;
            case Write::InUse:
                ++report_.skipped;
                complete_ = false;
                break;
            // The record was deleted by somebody after readRecords() ran; this is treated like a
            // deletion made before the sync.
            case Write::Gone:
                restoreFromServer(number, path, etag, card);
                break;
            }
            return;
        }
        if (card.contact == locals_.value(number)) { // the same change on both sides
            keep(stateOf(number, path, etag, card.contact, uid));
            return;
        }
        keepBoth(number, path, etag, card, uid);
    }

    // Changed on both sides: this file's values stay, the server's version
    // goes into the comments, and the result goes back to the server.
    void keepBoth(int number, const QString& path, const QByteArray& etag, const ServerCard& card,
                  const QString& uid) {
        Contact merged = locals_.value(number);
        QString& comments = merged[Contact::Comments];
        if (!comments.isEmpty())
            comments += QStringLiteral("\n\n");
        comments +=
            QStringLiteral("Changed on the CardDAV server too; its version of %1:\n")
                .arg(QDateTime::currentDateTime().toString(QStringLiteral("d MMM yyyy HH:mm"))) +
            ContactAsLines(card.contact, run_.header);
        // The state names the server's card, so that a run stopped here
        // sends the merged record the next time.
        syncstate::SyncedRecord serverState = stateOf(number, path, etag, card.contact, uid);
        // The hash in this state belongs to the server's card and not to the merged text. The
        // record therefore still reads as changed here until put() succeeds and stores a state for
        // the merged card.
        switch (writeRecord(number, merged, serverState)) {
        case Write::Done:
            break;
        case Write::InUse:
            ++report_.skipped;
            complete_ = false;
            return;
        case Write::Gone:
            restoreFromServer(number, path, etag, card);
            return;
        }
        noteDropped(number, card);
        report_.conflicts << QStringLiteral("Record %1 (%2) was changed here and on the server: "
                                            "the server's version is in its comments.")
                                 .arg(number)
                                 .arg(merged.fullName());
        // The ETag is that of the version just merged, so the server accepts the result only if
        // its card has not changed again. A refusal needs no handling here, as the state saved
        // above stays in place.
        put(number, merged, path, etag, uid);
    }

    // Deleted here, changed there: the server's version comes back as a new
    // record.
    void restoreFromServer(int oldNumber, const QString& path, const QByteArray& etag,
                           const ServerCard& card) {
        // Must come before addRecord(): the old and the new state share the same path, and
        // forgetting the old number afterwards would remove the new record's entry from byHref_.
        forgetLocally(oldNumber);
        {
            WriteTransaction transaction(db_);
            syncstate::forget(db_, oldNumber);
            transaction.commit();
        }
        const int number = addRecord(card.contact, path, etag, card.uid);
        noteDropped(number, card);
        report_.conflicts << QStringLiteral("Record %1 (%2) was deleted here but changed on the "
                                            "server: it is back as record %3.")
                                 .arg(oldNumber)
                                 .arg(card.contact.fullName())
                                 .arg(number);
    }

    void takeGone(const QString& path) {
        const int number = byHref_.value(path, 0);
        // An unknown path has nothing to delete here, and a record already settled by a card taken
        // in this run is not undone by a deletion.
        if (number == 0 || handled_.contains(number))
            return;
        handled_ << number;
        if (!locals_.contains(number)) { // deleted on both sides
            drop(number);
            return;
        }
        if (unchangedHere(number)) {
            if (trashRecord(number)) {
                ++report_.deletedHere;
            } else {
                ++report_.skipped;
                // The state and the token both stay, so the next run hears of the deletion again
                // and can retry it.
                complete_ = false;
            }
            return;
        }
        // Changed here, deleted there: kept, and sent as a new card.
        handled_.remove(number);
        // With its state dropped and its number out of handled_, the record looks never synced,
        // and sendLocalChanges() puts it as a new card under the UID derived from its number.
        drop(number);
        report_.conflicts << QStringLiteral("Record %1 (%2) was changed here but deleted on the "
                                            "server: it is kept and sent again.")
                                 .arg(number)
                                 .arg(locals_.value(number).fullName());
    }

    // --- Local changes -------------------------------------------------------

    void sendLocalChanges() {
        // The numbers are copied first, because conflicts met while sending can add records to
        // locals_ during the loop. Records added that way are not visited.
        QList<int> numbers = locals_.keys();
        std::sort(numbers.begin(), numbers.end());
        int done = 0;
        for (const int number : std::as_const(numbers)) {
            if (done % 50 == 0)
                step(QStringLiteral("Sending changes"), done, int(numbers.size()));
            ++done;
            if (handled_.contains(number))
                continue;
            // value() returns a copy, which the reference keeps alive. A reference into locals_
            // itself could be invalidated when keepBoth() writes the merged record.
            const Contact& contact = locals_.value(number);
            const auto st = state_.constFind(number);
            if (st == state_.constEnd()) {
                // The path depends only on the file id and the record number. If an earlier run
                // sent the card but lost its state, this one meets the same path and gets a 412
                // instead of making a second card.
                const QString uid = SyncUid(fileId_, number);
                putNew(number, contact, bookPath() + uid + QStringLiteral(".vcf"), uid);
            } else if (SyncCardHash(cardOf(number, contact)) != st->hash) {
                // Copied because a successful put() replaces this state entry, while putChanged()
                // still uses the path and the ETag.
                const syncstate::SyncedRecord was = *st;
                putChanged(number, contact, was);
            }
        }
        // A state row without a record means that the record was deleted here. The numbers are
        // gathered before any request, since deleteThere() changes state_.
        QList<int> deleted;
        for (const syncstate::SyncedRecord& r : std::as_const(state_))
            if (!locals_.contains(r.number) && !handled_.contains(r.number))
                deleted << r.number;
        std::sort(deleted.begin(), deleted.end());
        for (const int number : std::as_const(deleted))
            deleteThere(state_.value(number));
    }

    // Puts the record's card where the server holds `etag` ("" for a new one).
    // Returns the answer's status.
    int put(int number, const Contact& contact, const QString& path, const QByteArray& etag,
            const QString& uid) {
        const QByteArray card = SyncCardOf(contact, run_.header, uid);
        DavHeaders headers{{"Content-Type", VCardType}};
        // "If-None-Match: *" lets the PUT through only if nothing is at the path, and "If-Match"
        // only if the card still has the known ETag. Otherwise the server answers 412, so a change
        // made there in the meantime is not overwritten.
        headers << (etag.isEmpty() ? std::pair<QByteArray, QByteArray>("If-None-Match", "*")
                                   : std::pair<QByteArray, QByteArray>("If-Match", etag));
        const DavReply reply = send("PUT", client_.urlOf(path), card, headers);
        if (reply.ok()) {
            // Should the answer carry no ETag, an empty one is stored, and takeServerChanges()
            // will fetch the card the next time it is listed.
            keep(stateOf(number, path, reply.etag, contact, uid));
            ++report_.sent;
        } else if (reply.status != 412) {
            report_.problems << QStringLiteral("Record %1 (%2): the server refused it (HTTP %3).")
                                    .arg(number)
                                    .arg(contact.fullName())
                                    .arg(reply.status);
        }
        return reply.status;
    }

    void putNew(int number, const Contact& contact, const QString& path, const QString& uid) {
        // Success and other refusals were already dealt with in put(); only 412 needs a look at
        // what the server has.
        if (put(number, contact, path, {}, uid) != 412)
            return;
        // The server has a card there already: the same record sent by a run
        // whose state was lost, or one changed since.
        const std::optional<Fetched> there = fetchOne(path);
        if (!there)
            return;
        const ServerCard card = ReadServerCard(there->data, run_.country, run_.header);
        // Equal values need only the link, with the ETag just fetched. Differing ones are treated
        // as changed on both sides, because without a state there is no telling which is newer.
        if (card.read && card.contact == contact)
            keep(stateOf(number, path, there->etag, contact, uid));
        else if (card.read)
            keepBoth(number, path, there->etag, card, uid);
    }

    void putChanged(int number, const Contact& contact, const syncstate::SyncedRecord& was) {
        const QString uid = was.uid.isEmpty() ? uidOf(number) : was.uid;
        if (put(number, contact, was.href, was.etag, uid) != 412)
            return;
        // Changed on the server since the listing.
        const std::optional<Fetched> there = fetchOne(was.href);
        if (!there) { // deleted there meanwhile: sent again as new
            // The old link is dropped and the card goes to the path made from the record's own
            // UID, which may differ from the path it had before.
            drop(number);
            const QString ownUid = SyncUid(fileId_, number);
            putNew(number, contact, bookPath() + ownUid + QStringLiteral(".vcf"), ownUid);
            return;
        }
        const ServerCard card = ReadServerCard(there->data, run_.country, run_.header);
        if (card.read)
            keepBoth(number, was.href, there->etag, card, uid);
    }

    void deleteThere(const syncstate::SyncedRecord& r) {
        DavHeaders headers;
        // With a known ETag, the card is deleted only in the version last synced. Without one the
        // request carries no condition.
        if (!r.etag.isEmpty())
            headers << std::pair<QByteArray, QByteArray>("If-Match", r.etag);
        const DavReply reply = send("DELETE", client_.urlOf(r.href), {}, headers);
        // 404 means that the card is already gone, which is the result wanted, so the state is
        // dropped and it counts as deleted.
        if (reply.ok() || reply.status == 404) {
            drop(r.number);
            ++report_.deletedThere;
            return;
        }
        if (reply.status == 412) { // changed there since: it comes back
            const std::optional<Fetched> there = fetchOne(r.href);
            const ServerCard card =
                there ? ReadServerCard(there->data, run_.country, run_.header) : ServerCard();
            // The server's newer version wins over the local deletion, as it does when takeCard()
            // finds the same situation.
            if (card.read)
                restoreFromServer(r.number, r.href, there->etag, card);
            return;
        }
        report_.problems << QStringLiteral(
                                "Record %1: the server did not delete its card (HTTP %2).")
                                .arg(r.number)
                                .arg(reply.status);
    }

    const SyncRun& run_;
    Database& db_;
    DavClient client_;
    SyncReport report_;
    QString fileId_;
    QHash<int, syncstate::SyncedRecord> state_;
    // The reverse of state_, from path to record number. Both are changed together in remember()
    // and forgetLocally(); changing one alone would send a server change to the wrong record.
    QHash<QString, int> byHref_;
    // The records as read at the start, kept up to date with this run's own writes. Edits made by
    // others meanwhile do not show here, which is why the writing methods ask the table for the
    // holder again.
    QHash<int, Contact> locals_;
    QSet<int> handled_; // records the server's changes decided on this run
    QMap<int, std::optional<syncstate::SyncedRecord>> pending_; // state to write; none: forget
    QMultiHash<QByteArray, int> unsynced_; // records without state, by their card's hash
    bool unsyncedIndexed_ = false;
    bool complete_ = true; // every server change was taken, so the token may move on
    qsizetype requests_ = 0;
    // The number of cards asked for so far, added to the request limit in maxRequests().
    qsizetype fetchedLimit_ = 0;
};

} // namespace

QString SyncReport::text() const {
    QStringList lines;
    lines << (error.isEmpty() ? QStringLiteral("CardDAV sync finished.")
                              : QStringLiteral("CardDAV sync stopped: ") + error);
    lines << QStringLiteral("Sent: %1. Received: %2. Deleted here: %3. Deleted on the server: %4.")
                 .arg(sent)
                 .arg(received)
                 .arg(deletedHere)
                 .arg(deletedThere);
    // The error that stopped a run counts as one more: two problems and a stop give "Errors: 3."
    lines << QStringLiteral("Conflicts: %1. Errors: %2.")
                 .arg(conflicts.size())
                 .arg(problems.size() + (error.isEmpty() ? 0 : 1));
    if (skipped > 0)
        lines << plural(skipped, "record was", "records were") +
                     QStringLiteral(" in use and will be synced next time.");
    // The details follow the totals in a fixed order: conflicts, then values not kept, then
    // problems. The values not kept are listed but not counted in a total.
    lines << conflicts << dropped << problems;
    return lines.join(QLatin1Char('\n'));
}

// The Sync object lives only for this call, so `run` needs to stay valid no longer than that, and
// the next sync starts with empty maps and counters.
SyncReport RunCardDavSync(const SyncRun& run, const CardDavAccount& account) {
    return Sync(run, account).go();
}

} // namespace qb
