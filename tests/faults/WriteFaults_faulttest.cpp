// Every operation that writes the database, walked against a file layer that
// fails its 1st, 2nd, 3rd ... read, write, sync, truncate or lock call, or
// writes only half a buffer, once or from then on, until the operation runs
// untouched. After every injected failure:
//   - the file passes integrity_check (read as the next program would, rolling
//     back what was left unfinished);
//   - every record is as it was before or as the operation leaves it, never
//     anything else (whole operations are all or nothing, batched ones are so
//     per record);
//   - Header's Record_Count and Next_Record_Number agree with the rows;
//   - the program reported the failure, or else did all of the operation;
//   - the program still answers: it can do the operation again, or read the
//     file, and the file ends as an untouched run leaves it.
#include "data/CreateAddressDatabase.h"
#include "data/ModifyDatabaseStructure.h"
#include "data/OpenAddressDatabase.h"
#include "data/RecordOperations.h"
#include "data/RecordTestFixture.h"
#include "data/duplicates/MergeRecords.h"
#include "engine/EngineTestSupport.h"
#include "engine/sqlite/LegacyCollation.h"
#include "enhance/EnhanceRun.h"
#include "faults/FaultVfs.h"
#include "import/TextImport.h"
#include "maintenance/BackupDatabase.h"
#include "maintenance/ReserveDatabase.h"
#include "maintenance/RestoreDatabase.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>

namespace qb::test {
namespace {

using faults::Call;

constexpr Call AllCalls[] = {Call::Read, Call::Write,    Call::HalfWrite,
                             Call::Sync, Call::Truncate, Call::Lock};

// The scripted prompter, except that a question asked again and again (a
// retry under a fault that lasts) is cancelled after a few rounds, as a user
// would give up.
class PatientPrompter : public ScriptedPrompter {
public:
    Answer ask(const QString& text, Buttons buttons, Icon icon) override {
        const Answer a = ScriptedPrompter::ask(text, buttons, icon);
        if (messages.size() <= 8)
            return a;
        switch (buttons) {
        case Buttons::YesNo:
            return Answer::No;
        case Buttons::Ok:
            return Answer::Ok;
        default:
            return Answer::Cancel;
        }
    }
};

// One running program of user "alice" on the database folder.
struct Program {
    explicit Program(const QString& folder) {
        state.DatabaseFolder = folder;
        state.UserLockName = QStringLiteral("alice");
        state.settingsStore.setInMemory(
            [](Settings& s) { s.SortSequence = QStringLiteral("Surname"); });
        state.endProgram = [this](int code) { endedWith = code; };
    }
    ~Program() { close(); }
    bool open() {
        if (!OpenAddressDatabase(state, dialogs))
            return false;
        ops = std::make_unique<RecordOperations>(state, card, &dialogs);
        return true;
    }
    void close() {
        ops.reset();
        state.mainRs.reset();
        state.db.reset();
    }
    void show(int number) {
        state.mainRs->FindFirst(QStringLiteral("Record_Number = ?"), {number});
        ops->ShowCurrentRecord();
    }
    void type(const QString& column, const QString& text) {
        card.setText(cardIndexOfColumn(column), text);
    }

    PatientPrompter prompter;
    AppState state{prompter};
    RecordingCard card;
    FindDialogHost dialogs;
    std::unique_ptr<RecordOperations> ops;
    int endedWith = -1;
};

// What a database file holds, read by a connection of its own as the next
// program would read it.
struct FileState {
    QString integrity;
    QMap<int, QString> rows; // Record_Number -> every column, named
    QString header;          // the Header row, every column named
    QString schema;          // the tables and indexes as created
    qint64 recordCount = 0;
    qint64 nextNumber = 0;
    bool operator==(const FileState& o) const {
        return rows == o.rows && header == o.header && schema == o.schema;
    }
};

QString rowText(sqlite3_stmt* st) {
    QStringList parts;
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
        const auto* value = sqlite3_column_text(st, c);
        // An empty value and none are the same to the program (the card
        // shows both as empty; a save writes the empty text).
        parts << QString::fromUtf8(sqlite3_column_name(st, c)) + QLatin1Char('=') +
                     QString::fromUtf8(reinterpret_cast<const char*>(value));
    }
    return parts.join(QLatin1Char('|'));
}

FileState readFile(const QString& path) {
    FileState s;
    sqlite3* db = nullptr;
    // The system's own file layer: nothing is injected here.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, "unix") !=
        SQLITE_OK) {
        s.integrity = QStringLiteral("cannot open: ") + QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return s;
    }
    sqlite3_busy_timeout(db, 5000);
    // Files of earlier builds name this collation.
    textrules::registerCollation(db);
    auto each = [&](const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            s.integrity += QStringLiteral(" [%1: %2]")
                               .arg(QString::fromUtf8(sql), QString::fromUtf8(sqlite3_errmsg(db)));
            return;
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            row(st);
        if (rc != SQLITE_DONE)
            s.integrity += QStringLiteral(" [%1: %2]")
                               .arg(QString::fromUtf8(sql), QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_finalize(st);
    };
    each("PRAGMA integrity_check", [&](sqlite3_stmt* st) {
        s.integrity += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    });
    each("SELECT * FROM Records ORDER BY Record_Number",
         [&](sqlite3_stmt* st) { s.rows.insert(sqlite3_column_int(st, 0), rowText(st)); });
    each("SELECT sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY name",
         [&](sqlite3_stmt* st) {
             s.schema +=
                 QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) +
                 QLatin1Char(';');
         });
    each("SELECT * FROM Header", [&](sqlite3_stmt* st) {
        s.header += rowText(st);
        s.recordCount = sqlite3_column_int64(st, 0);
        s.nextNumber = sqlite3_column_int64(st, 1);
    });
    sqlite3_close(db);
    return s;
}

QString describe(const QMap<int, QString>& rows, int number) {
    return rows.contains(number) ? rows.value(number) : QStringLiteral("<no record>");
}

// A row's text for a message: long values shortened.
QString shortened(const QString& row) {
    QStringList parts = row.split(QLatin1Char('|'));
    for (QString& part : parts)
        if (part.size() > 60)
            part = part.left(50) + QStringLiteral("...(%1)").arg(part.size());
    return parts.join(QLatin1Char('|'));
}

// Where two states of a file differ, for a failure's message.
std::string difference(const FileState& a, const FileState& b) {
    QStringList out;
    QSet<int> numbers;
    for (const auto* m : {&a.rows, &b.rows})
        for (auto it = m->cbegin(); it != m->cend(); ++it)
            numbers.insert(it.key());
    QList<int> sorted(numbers.begin(), numbers.end());
    std::sort(sorted.begin(), sorted.end());
    for (int n : sorted)
        if (describe(a.rows, n) != describe(b.rows, n))
            out << QStringLiteral("record %1: %2\n    instead of %3")
                       .arg(n)
                       .arg(shortened(describe(a.rows, n)), shortened(describe(b.rows, n)));
    if (a.header != b.header)
        out << QStringLiteral("Header: %1\n    instead of %2").arg(a.header, b.header);
    if (a.schema != b.schema)
        out << QStringLiteral("schema: %1\n    instead of %2").arg(a.schema, b.schema);
    return out.join(QLatin1Char('\n')).toStdString();
}

class WriteFaultTest;

// One injected failure: the nth call of a kind, or it and every later one.
struct Fault {
    Call kind;
    int n;
    bool lasting;
    QString text() const {
        return QStringLiteral("%1 call %2 failed%3")
            .arg(faults::callName(kind))
            .arg(n)
            .arg(lasting ? QStringLiteral(" and every one after") : QString());
    }
};

// An operation as the walk drives it.
struct Operation {
    // Sets the program up for the operation (not counted).
    std::function<void(WriteFaultTest&)> prepare;
    // Runs it; true when the program said it was done.
    std::function<bool(WriteFaultTest&)> run;
    // All or nothing (else each record on its own, as batches commit).
    bool whole = true;
    // Whether running it again after a failure is what a user would do.
    bool again = true;
    // Checks of files beside the database, after each run.
    std::function<void(WriteFaultTest&, bool done)> besides = {};
    // Failures that once found a fault, walked on every run: the walk
    // fails when one of them no longer meets a call.
    QList<Fault> kept = {};
};

class WriteFaultTest : public TestEnv {
public:
    QString path() const { return dbPath(); }

    std::unique_ptr<Program> program;

protected:
    void SetUp() override {
        TestEnv::SetUp();
        QDir().mkpath(dbFolder());
    }
    void TearDown() override {
        faults::disarm();
        program.reset();
        TestEnv::TearDown();
    }

    // A new database of `records` records with lower-case texts that the
    // clean-up pass rewrites, kept as the starting point of every run.
    void makeStart(int records) {
        {
            Program p(dbFolder());
            ASSERT_EQ(CreateAddressDatabase(p.state, p.dialogs), CreateOutcome::Created);
            ASSERT_TRUE(p.open());
            Database& db = *p.state.db;
            db.BeginTrans();
            for (int n = 1; n <= records; ++n)
                db.Execute(QStringLiteral("INSERT INTO Records (Record_Number, Surname, "
                                          "First_Name, Address_Line_1, Suburb, Comments, "
                                          "Locked_Flag) VALUES (?, ?, ?, ?, ?, ?, '')"),
                           {n, QStringLiteral("surname %1").arg(n), QStringLiteral("first"),
                            QStringLiteral("%1 high st").arg(n), QStringLiteral("nth ridge"),
                            QString(200, QLatin1Char('a' + n % 26))});
            db.Execute(QStringLiteral("UPDATE Header SET Record_Count = ?, Next_Record_Number = ?"),
                       {records, records + 1});
            db.CommitTrans();
        }
        keepStart();
    }
    void keepStart() {
        QFile f(dbPath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        start_ = f.readAll();
    }
    // Puts the starting file back, with an empty journal, and starts a
    // program on it unless `open` is false.
    void restart(bool open = true) {
        program.reset();
        for (const QString& leftover : QDir(dbFolder()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(dbFolder() + leftover);
        QFile f(dbPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(start_);
        f.close();
        program = std::make_unique<Program>(dbFolder());
        if (open) {
            ASSERT_TRUE(program->open());
        }
    }

    // Checks the file against what it held before and what an untouched run
    // leaves.
    void expectSound(const FileState& now, const FileState& before, const FileState& after,
                     bool whole) {
        EXPECT_EQ(now.integrity, QStringLiteral("ok"));
        EXPECT_EQ(now.recordCount, now.rows.size()) << "Record_Count";
        if (!now.rows.isEmpty()) {
            EXPECT_GT(now.nextNumber, now.rows.lastKey()) << "Next_Record_Number";
        }
        if (whole) {
            EXPECT_TRUE(now == before || now == after) << "neither before nor after";
            return;
        }
        QSet<int> numbers;
        for (const auto* m : {&before.rows, &after.rows, &now.rows})
            for (auto it = m->cbegin(); it != m->cend(); ++it)
                numbers.insert(it.key());
        for (int n : numbers) {
            const QString is = describe(now.rows, n);
            EXPECT_TRUE(is == describe(before.rows, n) || is == describe(after.rows, n))
                << "record " << n << " is " << shortened(is).toStdString();
        }
    }

    // Walks the operation through every kind of failed call.
    void walk(const Operation& op, bool open = true) {
        // The untouched run gives the file as the operation leaves it.
        restart(open);
        op.prepare(*this);
        const FileState before = readFile(dbPath());
        ASSERT_EQ(before.integrity, QStringLiteral("ok"));
        ASSERT_TRUE(op.run(*this))
            << program->prompter.texts().join(QLatin1Char('\n')).toStdString();
        const FileState after = readFile(dbPath());
        ASSERT_FALSE(after == before) << "the operation changed nothing";
        if (op.besides)
            op.besides(*this, true);

        QStringList walked;
        for (const Call kind : AllCalls) {
            for (const bool lasting : {false, true}) {
                for (int n = 1;; ++n) {
                    ASSERT_LT(n, 2000) << "the operation never ran untouched";
                    const Fault fault{kind, n, lasting};
                    SCOPED_TRACE(fault.text().toStdString());
                    restart(open);
                    op.prepare(*this);
                    faults::arm(kind, n, lasting);
                    const bool done = op.run(*this);
                    const bool fired = faults::fired();
                    faults::disarm();
                    const QStringList told = program->prompter.texts();

                    const FileState now = readFile(dbPath());
                    expectSound(now, before, after, op.whole);
                    if (done) {
                        EXPECT_TRUE(now == after) << "reported done but not all of it is there:\n"
                                                  << difference(now, after) << "\ntold:\n"
                                                  << told.join(QLatin1Char('\n')).toStdString();
                    }
                    if (!fired) {
                        EXPECT_TRUE(done) << "an untouched run failed";
                        break;
                    }
                    walked << fault.text();
                    if (op.besides)
                        op.besides(*this, done);
                    if (done)
                        continue;
                    EXPECT_FALSE(told.isEmpty() && !reportedByResult_)
                        << "a failure nobody was told of";
                    // The program answers: the user does the operation again
                    // (a save again, say, with the card as typed), and the
                    // file ends as an untouched run leaves it, the operation
                    // done once; or it at least reads the file it is on.
                    if (op.again) {
                        program->prompter.messages.clear();
                        const bool doneAgain = op.run(*this);
                        if (!(now == after)) {
                            EXPECT_TRUE(doneAgain)
                                << "again: "
                                << program->prompter.texts().join(QLatin1Char('\n')).toStdString();
                        }
                        const FileState final = readFile(dbPath());
                        EXPECT_TRUE(final == after) << "again, not as once:\n"
                                                    << difference(final, after);
                        if (op.besides)
                            op.besides(*this, true);
                    } else if (program->state.db && program->endedWith == -1) {
                        EXPECT_EQ(program->state.db->scalar(
                                      QStringLiteral("SELECT count(*) FROM Records")),
                                  QVariant(qint64(now.rows.size())));
                        EXPECT_FALSE(program->state.db->inTransaction());
                    }
                    if (HasFatalFailure())
                        return;
                }
            }
        }
        std::printf("  %lld injected failures walked\n", qlonglong(walked.size()));
        EXPECT_FALSE(walked.isEmpty());
        for (const Fault& fault : op.kept)
            EXPECT_TRUE(walked.contains(fault.text())) << "not met: " << fault.text().toStdString();
    }

    // Set by operations that report through their result (no message box).
    bool reportedByResult_ = false;

private:
    QByteArray start_;
};

// ---------------------------------------------------------------------------
// Record commands

TEST_F(WriteFaultTest, SavingAClaimedRecord) {
    makeStart(8);
    walk({.prepare =
              [](WriteFaultTest& t) {
                  t.program->show(3);
                  ASSERT_FALSE(t.program->ops->claimForKeyPress('x'));
                  t.program->type(QStringLiteral("Comments"), QStringLiteral("saved text"));
              },
          .run = [](WriteFaultTest& t) { return t.program->ops->SaveRecord(); }});
}

TEST_F(WriteFaultTest, AddingARecord) {
    makeStart(8);
    walk({.prepare =
              [](WriteFaultTest& t) {
                  t.program->ops->StartNewRecord();
                  t.program->type(QStringLiteral("Surname"), QStringLiteral("Newman"));
                  t.program->type(QStringLiteral("Comments"), QString(3000, QLatin1Char('n')));
              },
          .run = [](WriteFaultTest& t) { return t.program->ops->SaveRecord(); },
          // The commit's last step (the journal's flush) failed after the
          // record was in the file: saving again added it twice.
          .kept = {{Call::Sync, 4, false}, {Call::Sync, 4, true}}});
}

TEST_F(WriteFaultTest, DeletingARecord) {
    makeStart(8);
    walk({.prepare = [](WriteFaultTest& t) { t.program->show(5); },
          .run =
              [](WriteFaultTest& t) {
                  const int before = t.program->card.deletions;
                  t.program->ops->DeleteRecord();
                  return t.program->card.deletions > before;
              }});
}

TEST_F(WriteFaultTest, ClaimingARecord) {
    makeStart(8);
    walk({.prepare = [](WriteFaultTest& t) { t.program->show(2); },
          .run =
              [](WriteFaultTest& t) {
                  return !t.program->ops->claimForKeyPress('x') && t.program->state.RecordClaimed;
              }});
}

// Leaving a claimed record unchanged (moving on, closing) ends the claim.
TEST_F(WriteFaultTest, EndingAClaim) {
    makeStart(8);
    walk({.prepare =
              [](WriteFaultTest& t) {
                  t.program->show(2);
                  ASSERT_FALSE(t.program->ops->claimForKeyPress('x'));
              },
          .run = [](WriteFaultTest& t) { return t.program->ops->SettleCurrentRecord(); }});
}

// Two records merged into the lower one, the other to the trash: the
// merge window reports a failure from mergeRecords' outcome.
TEST_F(WriteFaultTest, MergingDuplicates) {
    makeStart(8);
    reportedByResult_ = true;
    auto records = std::make_shared<QList<MergeRecord>>();
    walk({.prepare =
              [records](WriteFaultTest& t) {
                  *records = readMergeRecords(*t.program->state.db, {2, 5});
                  ASSERT_EQ(records->size(), 2);
              },
          .run =
              [records](WriteFaultTest& t) {
                  AppState& state = t.program->state;
                  return mergeRecords(*state.db, *records, defaultMergeChoice(*records), QString(),
                                      state.header, state.UserLockName)
                             .kind == MergeOutcome::Kind::Merged;
              },
          // "Nothing was changed" is told only when it is so.
          .besides = [](WriteFaultTest& t,
                        bool done) { EXPECT_EQ(readFile(t.path()).rows.contains(5), !done); }});
}

// ---------------------------------------------------------------------------
// Runs over many records, committed in batches

TEST_F(WriteFaultTest, EnhancingEveryRecord) {
    // More records than one batch of the pass.
    makeStart(60);
    walk({.prepare = [](WriteFaultTest& t) { t.program->show(1); },
          .run =
              [](WriteFaultTest& t) {
                  const qsizetype told = t.program->prompter.messages.size();
                  EnhanceAllRecords(*t.program->ops, {});
                  return t.program->prompter.messages.size() == told;
              },
          .whole = false});
}

TEST_F(WriteFaultTest, ImportingATextFile) {
    makeStart(4);
    const QString file = root() + QStringLiteral("/import.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // More lines than one batch of the import.
        for (int n = 1; n <= 150; ++n)
            f.write(QStringLiteral("imported %1,first %1\n").arg(n).toUtf8());
    }
    // What the import said it stored: the records it counts are in the file.
    auto imported = std::make_shared<qint64>(0);
    walk({.prepare = [](WriteFaultTest&) {},
          .run =
              [file, imported](WriteFaultTest& t) {
                  const TextImportResult r =
                      RunDelimitedImport(*t.program->ops, file,
                                         {{QStringLiteral("Surname"), QStringLiteral("First Name")},
                                          QStringLiteral(","),
                                          QStringLiteral("\"")},
                                         {});
                  *imported = r.imported;
                  return r.end == TextImportEnd::Finished;
              },
          .whole = false,
          // A second import of the same file would add its records twice.
          .again = false,
          .besides =
              [imported](WriteFaultTest& t, bool) {
                  EXPECT_EQ(*imported, readFile(t.path()).rows.size() - 4) << "records counted";
              },
          // A batch's commit failed at its last step with the batch in the
          // file: the import counted a hundred records too few.
          .kept = {{Call::Sync, 4, false}, {Call::Sync, 8, false}}});
}

// ---------------------------------------------------------------------------
// Whole-file work

TEST_F(WriteFaultTest, BackingUp) {
    makeStart(8);
    // An older backup is there: a failed backup must leave it whole.
    const QString folder = root() + QStringLiteral("/backups/");
    const QString backup = folder + QStringLiteral("QBBACKUP.MDB");
    QDir().mkpath(folder);
    {
        restart(false);
        ASSERT_TRUE(QFile::copy(dbPath(), backup));
        auto db = Database::open(backup);
        db->Execute(QStringLiteral("DELETE FROM Records WHERE Record_Number > 2"));
        db->Execute(QStringLiteral("UPDATE Header SET Record_Count = 2"));
    }
    const FileState olderBackup = readFile(backup);
    ASSERT_EQ(olderBackup.rows.size(), 2);
    QFile olderFile(backup);
    ASSERT_TRUE(olderFile.open(QIODevice::ReadOnly));
    const QByteArray olderBytes = olderFile.readAll();
    // The database itself is not changed by a backup: the walk sees the
    // change in a record claimed before and saved by the settling.
    walk({.prepare =
              [folder, backup, olderBytes](WriteFaultTest& t) {
                  QDir(folder).removeRecursively();
                  QDir().mkpath(folder);
                  QFile older(backup);
                  ASSERT_TRUE(older.open(QIODevice::WriteOnly));
                  older.write(olderBytes);
                  older.close();
                  t.program->dialogs.fileChooser = [folder](const FileChoiceRequest&) {
                      return folder;
                  };
                  t.program->show(4);
                  ASSERT_FALSE(t.program->ops->claimForKeyPress('x'));
                  t.program->type(QStringLiteral("Comments"), QStringLiteral("settled first"));
              },
          .run =
              [](WriteFaultTest& t) {
                  BackupDatabase(*t.program->ops, t.program->dialogs, QStringLiteral("4"));
                  return t.program->prompter.lastText() ==
                         QStringLiteral("A Backup of the Quillbox database was successfully made.");
              },
          .besides =
              [backup, olderBackup, folder](WriteFaultTest& t, bool done) {
                  const FileState b = readFile(backup);
                  EXPECT_EQ(b.integrity, QStringLiteral("ok")) << "the backup";
                  const FileState db = readFile(t.path());
                  if (done) {
                      EXPECT_EQ(b.rows, db.rows) << "the backup is not the database";
                      EXPECT_EQ(QDir(folder).entryList({QStringLiteral(".*")},
                                                       QDir::Files | QDir::Hidden),
                                QStringList())
                          << "a copy was left behind";
                  } else {
                      EXPECT_TRUE(b.rows == db.rows || b == olderBackup)
                          << "the older backup was damaged";
                  }
              },
          // A read failed while the claimed record was saved first: the
          // backup went on and showed the record from the file, and the
          // typed text was gone.
          .kept = {{Call::Read, 10, false}}});
}

TEST_F(WriteFaultTest, Restoring) {
    makeStart(8);
    const QString backup = root() + QStringLiteral("/QBBACKUP.MDB");
    {
        restart(false);
        ASSERT_TRUE(QFile::copy(dbPath(), backup));
        auto db = Database::open(backup);
        db->Execute(QStringLiteral("UPDATE Records SET Surname = 'restored' WHERE "
                                   "Record_Number < 4"));
        db->Execute(QStringLiteral("DELETE FROM Records WHERE Record_Number = 7"));
        db->Execute(QStringLiteral("UPDATE Header SET Record_Count = 7"));
    }
    walk({.prepare =
              [backup](WriteFaultTest& t) {
                  t.program->dialogs.fileChooser = [backup](const FileChoiceRequest&) {
                      return backup;
                  };
                  t.program->show(2);
              },
          .run =
              [](WriteFaultTest& t) {
                  RestoreDatabase(*t.program->ops, t.program->dialogs, QStringLiteral("2"));
                  return t.program->prompter.lastText() ==
                         QStringLiteral("The Quillbox database was successfully Restored.");
              },
          .besides =
              [backup](WriteFaultTest&, bool) {
                  EXPECT_EQ(readFile(backup).integrity, QStringLiteral("ok")) << "the backup";
              }});
}

TEST_F(WriteFaultTest, ChangingTheExtraFields) {
    makeStart(120);
    walk({.prepare =
              [](WriteFaultTest& t) {
                  QString code;
                  ReserveDatabase(t.program->state, code);
                  ASSERT_TRUE(code.isEmpty());
              },
          .run =
              [](WriteFaultTest& t) {
                  AppState& s = t.program->state;
                  if (!s.db || s.db->mode() != Database::Mode::Exclusive) {
                      QString code;
                      ReserveDatabase(s, code);
                      if (!code.isEmpty())
                          return false;
                  }
                  StructureForm form;
                  form.captions[0] = QStringLiteral("Birthday");
                  form.lengths[0] = QStringLiteral("30");
                  for (int n = 1; n < 10; ++n)
                      form.lengths[n] = QStringLiteral("0");
                  const bool done = ModifyDatabaseStructure(s, form) == ModifyOutcome::Replaced;
                  // The program opens the file shared again afterwards.
                  if (done)
                      t.program->open();
                  return done;
              }});
}

TEST_F(WriteFaultTest, RewritingAFileOfAnEarlierBuild) {
    makeEarlierBuildDatabase(dbPath());
    keepStart();
    reportedByResult_ = true;
    walk({.prepare = [](WriteFaultTest&) {},
          .run = [](WriteFaultTest& t) { return legacy::convertFile(t.path()); }},
         false);
}

} // namespace
} // namespace qb::test
