/*
 * Reads one row of Records back and compares its card fields, as text, with the values given; the
 * first difference, a missing row or an EngineError answers false.
 */
#include "data/RecordStoredAs.h"

#include "data/Card.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/Recordset.h"

namespace qb {

bool recordStoredAs(Database& db, int number, const QVariantList& values) {
    if (db.inTransaction())
        return false; // the commit did not end it: nothing is in the file yet
    try {
        auto row = db.OpenRecordset(QStringLiteral("SELECT ") + cardColumns() +
                                        QStringLiteral(" FROM Records WHERE Record_Number = ?"),
                                    {number});
        if (!row->hasCurrent())
            return false;
        // toString() makes a null and an empty text equal; fields beyond the end of a shorter
        // `values` are not compared.
        for (int i = 0; i < CardFieldCount && i < values.size(); ++i)
            if (row->field(i).toString() != values[i].toString())
                return false;
        return true;
    } catch (const EngineError&) {
        return false;
    }
}

} // namespace qb
