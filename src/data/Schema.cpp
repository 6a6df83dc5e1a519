/*
 * Builds a new address database and tells whether an existing file has the parts the program uses.
 * The building side turns the extra-field definitions into SQL text and one Header row, then runs
 * the statements in one transaction. The checking side compares the names found in the file with
 * two column lists and words the difference as a phrase, which checkAddressSchema puts into the
 * error it throws. The CREATE statements and the column lists are written separately, so a column
 * added to one has to be added to the other, or new files would fail their own check.
 */
#include "data/Schema.h"

#include "core/ListedText.h"
#include "data/AnywhereSearch.h"
#include "data/Contact.h"
#include "data/RecordHistory.h"
#include "engine/WriteTransaction.h"

#include "engine/Database.h"

#include <QFileInfo>

namespace qb {

// Only blanks are skipped at the front, so a sign or a tab ends the reading at once and "-5" gives
// 0.
int extraFieldLength(const QString& length) {
    qsizetype i = 0;
    while (i < length.size() && length[i] == u' ')
        ++i;
    qint64 value = 0;
    for (; i < length.size() && length[i] >= u'0' && length[i] <= u'9'; ++i) {
        // Stopping once the value passes 1000000 keeps it far inside the range of int however many
        // digits follow: "9999999999" stops after seven digits and gives 9999999.
        value = value * 10 + (length[i].unicode() - u'0');
        if (value > 1000000)
            break;
    }
    return int(value);
}

QString recordsTableSql(const std::array<ExtraFieldDefinition, 10>& defs) {
    QString sql = QStringLiteral(
        "CREATE TABLE Records(Record_Number INTEGER, Title TEXT (10), First_Name TEXT (20), "
        "Surname TEXT (30), Initials TEXT (5), Address_Line_1 TEXT (30), Address_Line_2 TEXT "
        "(30), Address_Line_3 TEXT (30), Suburb TEXT (20), State TEXT (20), Postcode TEXT (20), "
        "Country TEXT (20), Telephone TEXT (20), Fax TEXT (20), Mobile_Telephone TEXT (20), "
        "Company_Name TEXT (50), Company_Telephone TEXT (20), Comments LONGTEXT, Locked_Flag "
        "TEXT (10), Extra_Field_1 TEXT (");
    // The text above ends inside the open bracket of Extra_Field_1, so each later pass first
    // closes the bracket before it. Lengths 15 and 20 give "Extra_Field_1 TEXT (15), Extra_Field_2
    // TEXT (20", and the last bracket is closed after the loop. Only the number read from a length
    // enters the SQL, not the text as typed.
    for (int n = 0; n < 10; ++n) {
        if (n > 0)
            sql += QStringLiteral("), Extra_Field_%1 TEXT (").arg(n + 1);
        sql += QString::number(extraFieldLength(defs[n].length));
    }
    sql += QStringLiteral("))");
    return sql;
}

void createAddressSchema(Database& db, const std::array<ExtraFieldDefinition, 10>& defs) {
    QString insert = QStringLiteral(
        "INSERT INTO Header (Record_Count,Next_Record_Number,XF1,XFL1,XF2,XFL2,XF3,XFL3,XF4,"
        "XFL4,XF5,XFL5,XF6,XFL6,XF7,XFL7,XF8,XFL8,XF9,XFL9,XF10,XFL10) VALUES (0,1");
    QVariantList values;
    // Placeholders and values grow in step, caption before length, to match the XF, XFL column
    // pairs above. With the literal 0 and 1 the ten definitions fill the 22 columns named; a
    // definition's place in defs decides its column number.
    for (const ExtraFieldDefinition& def : defs) {
        insert += QStringLiteral(",?,?");
        values << def.caption << extraFieldLength(def.length);
    }
    insert += QStringLiteral(")");

    // The tables have to exist before the indexes and the Header row that refer to them. An
    // exception from any step leaves the scope before commit, which is what undoes the earlier
    // steps.
    WriteTransaction transaction(db);
    db.Execute(recordsTableSql(defs));
    db.Execute(
        QStringLiteral("CREATE INDEX Record_Number_Index ON Records (Record_Number) WITH PRIMARY"));
    db.Execute(QStringLiteral("CREATE INDEX Surname_Index ON Records (Surname)"));
    db.Execute(QStringLiteral("CREATE INDEX Company_Name_Index ON Records (Company_Name)"));
    db.Execute(QStringLiteral(
        "CREATE TABLE Header(Record_Count LONG, Next_Record_Number LONG, XF1 TEXT (15), XFL1 "
        "INTEGER, XF2 TEXT (15), XFL2 INTEGER, XF3 TEXT (15), XFL3 INTEGER, XF4 TEXT (15), "
        "XFL4 INTEGER, XF5 TEXT (15), XFL5 INTEGER, XF6 TEXT (15), XFL6 INTEGER, XF7 TEXT "
        "(15), XFL7 INTEGER, XF8 TEXT (15), XFL8 INTEGER, XF9 TEXT (15), XFL9 INTEGER, XF10 "
        "TEXT (15), XFL10 INTEGER)"));
    db.Execute(insert, values);
    db.Execute(trash::createTableSql());
    db.Execute(changes::createTableSql());
    buildAnywhereIndex(db);
    transaction.commit();
}

QStringList recordsColumnNames() {
    // The table's own order: Company_Name before Company_Telephone, and
    // Locked_Flag before the extra fields.
    QStringList names{QStringLiteral("Record_Number")};
    // Relies on the order of the Contact::Field enumeration: a field that stands before
    // CompanyTelephone is taken up here by itself, while one placed after it must be added by hand
    // below.
    for (const Contact::Field f : Contact::allFields())
        if (f < Contact::CompanyTelephone)
            names << Contact::column(f);
    names << Contact::columns({Contact::CompanyName, Contact::CompanyTelephone, Contact::Comments})
          << QStringLiteral("Locked_Flag");
    for (int n = 1; n <= Contact::ExtraFieldCount; ++n)
        names << Contact::column(Contact::extraField(n));
    return names;
}

QStringList headerColumnNames() {
    QStringList names = {QStringLiteral("Record_Count"), QStringLiteral("Next_Record_Number")};
    for (int n = 1; n <= 10; ++n)
        names << QStringLiteral("XF%1").arg(n) << QStringLiteral("XFL%1").arg(n);
    return names;
}

namespace {

// Compares names without regard to case and keeps the order of `wanted`. Types, lengths and
// additional columns in the file play no part, so a table with more columns than the program knows
// still passes.
QStringList missingColumns(Database& db, const QString& table, const QStringList& wanted) {
    const QStringList present = db.fieldNames(table);
    QStringList missing;
    for (const QString& column : wanted)
        if (!present.contains(column, Qt::CaseInsensitive))
            missing << column;
    return missing;
}

} // namespace

// Collects missing tables apart from the other parts so that they can be put first in the phrase.
// With no table Header and no column Fax in Records, the parts are "the table Header" and "the
// column Fax of the table Records".
QString missingSchemaParts(Database& db) {
    const QStringList tables = db.tableNames();
    QStringList missingTables;
    QStringList parts;
    const std::pair<QString, QStringList> wanted[] = {
        {QStringLiteral("Records"), recordsColumnNames()},
        {QStringLiteral("Header"), headerColumnNames()}};
    for (const auto& [table, columns] : wanted) {
        // An absent table is reported as a whole; its columns are neither read nor listed one by
        // one.
        if (!tables.contains(table, Qt::CaseInsensitive)) {
            missingTables << table;
            continue;
        }
        const QStringList missing = missingColumns(db, table, columns);
        if (missing.size() == 1)
            parts << QStringLiteral("the column ") + missing[0] + QStringLiteral(" of the table ") +
                         table;
        else if (!missing.isEmpty())
            parts << QStringLiteral("the columns ") + listedText(missing) +
                         QStringLiteral(" of the table ") + table;
    }
    if (missingTables.size() == 1)
        parts.prepend(QStringLiteral("the table ") + missingTables[0]);
    else if (!missingTables.isEmpty())
        parts.prepend(QStringLiteral("the tables ") + listedText(missingTables));
    // The rows can be counted only when the table is there, as the query would fail otherwise.
    // missingTables holds the spelling used in `wanted`, so this exact comparison works whatever
    // letter case the file uses.
    if (!missingTables.contains(QStringLiteral("Header")) &&
        db.scalar(QStringLiteral("SELECT count(*) FROM Header")).toLongLong() == 0)
        parts << QStringLiteral("the one row of the table Header");
    return listedText(parts);
}

void checkAddressSchema(Database& db) {
    const QString missing = missingSchemaParts(db);
    if (missing.isEmpty()) {
        // Every program reads and counts through the one Header row; a
        // second one would be found only when the next record is saved.
        const qint64 rows = db.scalar(QStringLiteral("SELECT count(*) FROM Header")).toLongLong();
        // Zero rows cannot arrive here, since missingSchemaParts reports them as a missing part;
        // only a surplus is left to test.
        if (rows > 1)
            throw EngineError(err::UnrecognizedFormat,
                              QStringLiteral("The database file ") + db.path() +
                                  QStringLiteral(" has a damaged table Header: it holds %1 rows "
                                                 "where it must hold one.")
                                      .arg(rows));
        return;
    }
    // A file of 0 bytes lacks everything, so it gets a message of its own in place of a list of
    // tables.
    if (QFileInfo(db.path()).size() == 0)
        throw EngineError(err::UnrecognizedFormat,
                          QStringLiteral("The database file ") + db.path() +
                              QStringLiteral(" is empty (0 bytes): it holds no address book."));
    throw EngineError(err::UnrecognizedFormat, QStringLiteral("The database file ") + db.path() +
                                                   QStringLiteral(" lacks ") + missing +
                                                   QLatin1Char('.'));
}

} // namespace qb
