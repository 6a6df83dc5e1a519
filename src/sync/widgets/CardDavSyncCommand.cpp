/*
 * Takes one sync from the checks through the run to the report. The account and the password are
 * checked first, and a failed check ends the call without a report, with a message only for a sync
 * by hand. The run itself blocks the caller while its callback feeds the progress window. A flag
 * shared by all calls turns away a second run meanwhile.
 */
#include "sync/widgets/CardDavSyncCommand.h"

#include "core/AppState.h"
#include "core/Prompter.h"
#include "engine/EngineError.h"
#include "sync/SyncPassword.h"

#include <QFileInfo>
#include <QProgressDialog>
#include <QUrl>

namespace qb {

namespace {

bool running = false; // a run's requests let timers fire: never two at once

bool worthTelling(const SyncReport& r) {
    return !r.error.isEmpty() || !r.conflicts.isEmpty() || !r.dropped.isEmpty() ||
           !r.problems.isEmpty();
}

} // namespace

QString CardDavSyncCommand::noPasswordText(const QString& user, const QString& url,
                                           const QString& file) {
    // One arg call fills all three places at once. With chained calls, a "%2F" in the URL would be
    // taken for place 2 and receive the file path.
    return QStringLiteral("No CardDAV password is kept for %1 at %2. Type it under Special > "
                          "CardDAV Sync Settings, or put it in %3, readable by you alone.")
        .arg(user, url, file);
}

std::optional<SyncReport> CardDavSyncCommand::run(AppState& state, QWidget* parent, Start start) {
    if (running || !state.db)
        return std::nullopt;
    const bool byHand = start == Start::ByHand;
    const Settings& s = state.settings;
    if (s.CardDavUrl.isEmpty() || s.CardDavUser.isEmpty()) {
        if (byHand)
            state.prompter->notify(NoAccount);
        return std::nullopt;
    }
    const PasswordLookup password = LookUpSyncPassword(s.CardDavUrl, s.CardDavUser);
    // Tests whether there is a password, not whether it has text: an empty one is used as it is.
    if (!password.password) {
        // A password file's problem is its own, and so is a locked keyring's;
        // else where to keep one, and why the secret store had none.
        QString text = password.problem;
        // With no file and nothing stored, the user gets the general advice alone; with a store
        // that failed, the advice and then its problem on a new line; with a refused file, just
        // that file's problem.
        if (!QFileInfo::exists(SyncSecretFilePath()) && !password.locked) {
            text = noPasswordText(s.CardDavUser, s.CardDavUrl, SyncSecretFilePath());
            if (!password.problem.isEmpty())
                text += QLatin1Char('\n') + password.problem;
        }
        if (byHand)
            state.prompter->notify(text);
        return std::nullopt;
    }
    // Set after the last early return. A return added between here and the reset below would block
    // every later sync.
    running = true;
    CardDavAccount account;
    account.url = QUrl(s.CardDavUrl);
    account.user = s.CardDavUser;
    account.password = *password.password;

    QProgressDialog progress(QStringLiteral("Syncing with the CardDAV server..."), QString(), 0, 0,
                             parent);
    progress.setObjectName(QStringLiteral("CardDavProgress"));
    progress.setWindowTitle(QStringLiteral("CardDAV Sync"));
    progress.setCancelButton(nullptr);
    // A sync by hand shows the window at once, a timed one only when it takes about a second or
    // more.
    progress.setMinimumDuration(byHand ? 0 : 1000);
    progress.setWindowModality(Qt::WindowModal);
    const SyncRun syncRun{*state.db, state.header, s.Country, state.UserLockName,
                          [&progress](const QString& step, int done, int total) {
                              progress.setLabelText(step + QStringLiteral("..."));
                              // The maximum goes first so that the value lies within the range. A
                              // total of 0 gives the range 0 to 0, which shows a busy bar.
                              progress.setMaximum(total);
                              progress.setValue(total > 0 ? done : 0);
                          }};
    SyncReport report;
    try {
        report = RunCardDavSync(syncRun, account);
    } catch (const EngineError& e) {
        // After a throw the report is still the empty one from above, so it carries this error
        // alone.
        report.error = QStringLiteral("The database could not be written: ") + e.description();
    }
    // The window is closed and the flag cleared before the message box opens, so a box left
    // standing does not hold up the next sync.
    progress.close();
    running = false;
    if (byHand || worthTelling(report))
        state.prompter->ask(report.text(), Buttons::Ok,
                            report.error.isEmpty() ? Icon::Information : Icon::Exclamation);
    return report;
}

} // namespace qb
