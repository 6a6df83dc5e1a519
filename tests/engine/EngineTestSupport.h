#pragma once

// Helpers of the engine tests: a second program on the same database file,
// file systems that refuse writes or run full, and a quick address database.

#include "core/AppState.h"
#include "data/Schema.h"
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "engine/sqlite/TextCollation.h"
#include "support/EngineErrorOf.h"
#include "support/PeerProcess.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

namespace qb::test {

// The peer program running "engine-session" on a database file.
class PeerSession {
public:
    explicit PeerSession(const QString& dbPath, const QString& mode = QStringLiteral("shared"))
        : peer_(QStringLiteral(QUILLBOX_PEER_PATH),
                {QStringLiteral("engine-session"), dbPath, mode}) {
        first_ = peer_.line();
    }
    ~PeerSession() { quit(); }
    PeerSession(const PeerSession&) = delete;
    PeerSession& operator=(const PeerSession&) = delete;

    // "ready" once the peer has the file open, else "error NUMBER ...".
    const QString& firstLine() const { return first_; }
    bool ready() const { return first_ == QLatin1String("ready"); }

    // Sends one command (fields joined by tabs) and returns the reply line.
    QString call(const QStringList& fields) {
        peer_.send(fields.join(QLatin1Char('\t')));
        return peer_.line();
    }

    // Ends the session: the peer closes the database and exits.
    void quit() {
        if (!peer_.running())
            return;
        peer_.send(QStringLiteral("quit"));
        peer_.finish();
    }

private:
    PeerProcess peer_;
    QString first_;
};

// A folder mounted over itself read-only (needs root) or, without root, a
// folder without write permission. ok() false: the test cannot run here.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& folder) : folder_(QFile::encodeName(folder)) {
        if (::geteuid() != 0) {
            chmodded_ =
                QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            return;
        }
        if (::mount(folder_.constData(), folder_.constData(), nullptr, MS_BIND, nullptr) != 0)
            return;
        mounted_ = true;
        remounted_ = ::mount(nullptr, folder_.constData(), nullptr,
                             MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    ~ReadOnlyFolder() {
        if (mounted_)
            ::umount2(folder_.constData(), MNT_DETACH);
        if (chmodded_)
            QFile::setPermissions(QFile::decodeName(folder_), QFileDevice::ReadOwner |
                                                                  QFileDevice::WriteOwner |
                                                                  QFileDevice::ExeOwner);
    }
    bool ok() const { return chmodded_ || (mounted_ && remounted_); }

private:
    QByteArray folder_;
    bool mounted_ = false;
    bool remounted_ = false;
    bool chmodded_ = false;
};

// A small tmpfs mounted on a folder (needs root and a kernel that allows it).
class SmallDisk {
public:
    SmallDisk(const QString& folder, const char* size) : folder_(QFile::encodeName(folder)) {
        QDir().mkpath(folder);
        const QByteArray options = QByteArray("size=") + size;
        mounted_ = ::mount("tmpfs", folder_.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk() {
        if (mounted_)
            ::umount2(folder_.constData(), MNT_DETACH);
    }
    bool ok() const { return mounted_; }

private:
    QByteArray folder_;
    bool mounted_ = false;
};

// Creates an address database (no extra fields) at path and returns it open.
inline std::unique_ptr<Database> createAddressDatabase(const QString& path) {
    auto db = Database::create(path);
    createAddressSchema(*db, std::array<ExtraFieldDefinition, 10>{});
    return db;
}

struct SampleContact {
    int number;
    QString surname;
    QString company = {};
    QString lockedFlag = {};
};

inline void addSampleContacts(Database& db, const std::vector<SampleContact>& contacts) {
    db.BeginTrans();
    for (const SampleContact& c : contacts)
        db.Execute(QStringLiteral("INSERT INTO Records (Record_Number, Surname, Company_Name, "
                                  "Locked_Flag) VALUES (?, ?, ?, ?)"),
                   {c.number, c.surname, c.company, c.lockedFlag});
    db.CommitTrans();
}

// The values of one field over the whole set, in its order.
inline QStringList column(Recordset& rs, const QString& field) {
    QStringList out;
    for (rs.MoveFirst(); !rs.isEOF(); rs.MoveNext())
        out << rs.text(field);
    return out;
}

// The surnames of the records, in surname order.
inline QStringList surnames(Database& db) {
    return column(*db.OpenRecordset(QStringLiteral("SELECT * FROM Records ORDER BY Surname")),
                  QStringLiteral("Surname"));
}

// A database as earlier builds made it: every text column declares the
// program's own collation, and the indexes inherit it.
inline void makeEarlierBuildDatabase(const QString& path) {
    QString schema = recordsTableSql({}) +
                     QStringLiteral(";CREATE UNIQUE INDEX Record_Number_Index ON Records "
                                    "(Record_Number);CREATE INDEX Surname_Index ON Records "
                                    "(Surname);CREATE INDEX Company_Name_Index ON Records "
                                    "(Company_Name);CREATE TABLE Header(Record_Count INTEGER, "
                                    "Next_Record_Number INTEGER");
    for (int n = 1; n <= 10; ++n)
        schema += QStringLiteral(", XF%1 TEXT (15), XFL%1 INTEGER").arg(n);
    schema += QStringLiteral(");");
    schema.replace(QRegularExpression(QStringLiteral("TEXT \\((\\d+)\\)")),
                   QStringLiteral("TEXT (\\1) COLLATE QB_NOCASE"));
    schema.replace(QStringLiteral("LONGTEXT"), QStringLiteral("TEXT COLLATE QB_NOCASE"));
    schema += QStringLiteral("INSERT INTO Header (Record_Count, Next_Record_Number) VALUES (4, 5);"
                             "INSERT INTO Records (Record_Number, Surname, Locked_Flag) VALUES "
                             "(1, 'MÜLLER', ''), (2, 'adams', ''), (3, 'Müller', ''), "
                             "(4, 'ADAMS', '');"
                             "DELETE FROM Records WHERE Record_Number = 3;"
                             "INSERT INTO Records (Record_Number, Surname, Locked_Flag) VALUES "
                             "(3, 'Müller', '');");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    textrules::registerCollation(db);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, schema.toUtf8().constData(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

} // namespace qb::test
