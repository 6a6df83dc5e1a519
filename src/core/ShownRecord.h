#pragma once

#include <QString>

namespace qb {

// The record the card shows, as error handling and dialogs reach it without
// knowing the card: the record operations implement it and register
// themselves on the program state while they exist.
class ShownRecord {
public:
    virtual ~ShownRecord() = default;

    // Whether the card differs from the stored record (the field skipName
    // skipped); false when the stored record cannot be read.
    virtual bool cardDiffersFromStoredRecord(const QString& skipName) = 0;
    // Shows the main recordset's current record on the card.
    virtual void ShowCurrentRecord() = 0;
};

} // namespace qb
