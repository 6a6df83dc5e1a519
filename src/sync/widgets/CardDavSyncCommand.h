#pragma once

#include "sync/CardDavSync.h"

#include <QString>
#include <optional>

class QWidget;

namespace qb {

class AppState;

// Special > "CardDAV Sync" for the program: the account from the settings
// and the password from where it is kept (SyncPassword.h), a progress window
// while the run goes (CardDavProgress), and the report through the
// prompter: always for a sync by hand, for a timed one only when there were
// conflicts, dropped properties or errors. A second run while one goes is
// refused quietly. Returns the report, none when no run was made (no
// account set, no password, a run already going).
class CardDavSyncCommand {
public:
    enum class Start { ByHand, Timed };
    static std::optional<SyncReport> run(AppState& state, QWidget* parent, Start start);

    static inline const QString NoAccount =
        QStringLiteral("No CardDAV address book is set: enter its URL and your user name under "
                       "Special > CardDAV Sync Settings.");
    // No password kept for `user` at `url`; `file` the password file.
    static QString noPasswordText(const QString& user, const QString& url, const QString& file);
};

} // namespace qb
