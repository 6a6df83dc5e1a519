#pragma once

#include <QString>
#include <QStringList>

namespace qb {

class AppState;
class PrintSurface;
class RecordOperations;

// The message of every printout that the printer failed.
inline const QString UnableToPrint =
    QStringLiteral("Unable to print. Please ensure that you have a printer connected, installed "
                   "and on-line and try again.");

// The lines of the one-record printout of what the card shows (unsaved edits
// too), before paging: labels in a 20-character column, rules of 200 "-",
// the comments as one block with "\n" breaks.
QStringList recordPrintoutLines(RecordOperations& ops);

// Prints the card's record on the surface with page headers and breaks in
// the font of "Printer Characteristics". "There Is No Detail To Print" when
// the card is empty; a printer failure is reported, never ends the program.
void PrintCurrentRecord(RecordOperations& ops, PrintSurface& surface);

// After a document ended: tells the user where the PDF went when the system
// had no printer.
void reportWrittenFile(AppState& state, const PrintSurface& surface);

} // namespace qb
