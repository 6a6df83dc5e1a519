#include "data/Schema.h"

#include "data/engine/Database.h"

namespace qb {

int extraFieldLength(const QString& length) {
    qsizetype i = 0;
    while (i < length.size() && length[i] == u' ')
        ++i;
    qint64 value = 0;
    for (; i < length.size() && length[i] >= u'0' && length[i] <= u'9'; ++i) {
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
    for (const ExtraFieldDefinition& def : defs) {
        insert += QStringLiteral(",?,?");
        values << def.caption << extraFieldLength(def.length);
    }
    insert += QStringLiteral(")");

    db.BeginTrans();
    try {
        db.Execute(recordsTableSql(defs));
        db.Execute(QStringLiteral(
            "CREATE INDEX Record_Number_Index ON Records (Record_Number) WITH PRIMARY"));
        db.Execute(QStringLiteral("CREATE INDEX Surname_Index ON Records (Surname)"));
        db.Execute(QStringLiteral("CREATE INDEX Company_Name_Index ON Records (Company_Name)"));
        db.Execute(QStringLiteral(
            "CREATE TABLE Header(Record_Count LONG, Next_Record_Number LONG, XF1 TEXT (15), XFL1 "
            "INTEGER, XF2 TEXT (15), XFL2 INTEGER, XF3 TEXT (15), XFL3 INTEGER, XF4 TEXT (15), "
            "XFL4 INTEGER, XF5 TEXT (15), XFL5 INTEGER, XF6 TEXT (15), XFL6 INTEGER, XF7 TEXT "
            "(15), XFL7 INTEGER, XF8 TEXT (15), XFL8 INTEGER, XF9 TEXT (15), XFL9 INTEGER, XF10 "
            "TEXT (15), XFL10 INTEGER)"));
        db.Execute(insert, values);
        db.CommitTrans();
    } catch (...) {
        db.Rollback();
        throw;
    }
}

} // namespace qb
