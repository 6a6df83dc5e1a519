#pragma once

#include "data/RecordTestFixture.h"

#include <QMap>

namespace qb::test {

// The record test database with contacts written straight into the file, for
// the report tests.
class ReportTest : public RecordTest {
protected:
    // Adds a record with the given columns and returns its number.
    int addContact(const QMap<QString, QString>& values) {
        const int number = header(QStringLiteral("Next_Record_Number"));
        QStringList columns{QStringLiteral("Record_Number"), QStringLiteral("Locked_Flag")};
        QVariantList params{number, QString()};
        for (auto it = values.begin(); it != values.end(); ++it) {
            columns << it.key();
            params << it.value();
        }
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        state.db->Execute(QStringLiteral("INSERT INTO Records (") + columns.join(QLatin1Char(',')) +
                              QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) +
                              QStringLiteral(")"),
                          params);
        state.db->Execute(QStringLiteral("UPDATE Header SET Record_Count = Record_Count + 1, "
                                         "Next_Record_Number = Next_Record_Number + 1"));
        state.mainRs->Requery();
        ops->refreshHeaderCounters();
        return number;
    }
    // Surnames of the main recordset in its order.
    QStringList mainOrder() {
        QStringList out;
        auto rs = state.mainRs->Clone();
        for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext())
            out << rs->text(QStringLiteral("Surname"));
        return out;
    }
};

} // namespace qb::test
