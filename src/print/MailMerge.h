#pragma once

#include "data/OutputRun.h"
#include "print/NameAddressFormat.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace qb {

class RecordOperations;

// The two kinds of mail-merge file: with a header line naming the columns
// ("Word For Windows") or without ("Word Perfect/Comma Delimited").
enum class MailMergeStyle { WordForWindows, CommaDelimited };

// The header line: "Name,", "Company_Name," when the company is included,
// "Address_Line_1,Address_Line_2, Address_Line_3," (a blank after the second
// comma, as word processors have always been given it), the further address
// columns of the layout, and ",Country" when the country is included.
QString MailMergeHeaderLine(const AddressFormat& format);

// The values of one record's line: the name, the company (when included),
// the address values of the layout and the country (when included: empty for
// an address in the user's own country `home`). Every line of a file has the
// same number of values.
QStringList MailMergeValues(const NameFormat& name, const AddressFormat& address,
                            const QString& home, const Contact& c);

// The values as one line without its line end: commas inside values removed
// (there is no quoting), line breaks made blanks, joined by single commas.
QString MailMergeLine(const QStringList& values);

struct MailMergeRequest {
    QString path; // as typed
    MailMergeStyle style = MailMergeStyle::WordForWindows;
    // The progress display: records written of the database's count.
    std::function<void(qint64 written, qint64 total)> progress;
    // Lets pending window events run (from the second record on).
    std::function<void()> processEvents;
};

// "&Ok" of the mail-merge dialog, an output run (RunOutput) that writes
// every record of the main recordset (read afresh, in its order) as one line
// by the settings "Name Format", "Address Format" and "Country" in memory.
OutputOutcome CreateMailMergeFile(RecordOperations& ops, const MailMergeRequest& request);

} // namespace qb
