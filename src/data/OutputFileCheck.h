#pragma once

#include <QString>

namespace qb {

class Prompter;

// The file-name part of an output path typed by the user: the text after its
// last "/" (all of it when there is none).
QString outputFileName(const QString& path);

// The checks before an export or a mail-merge file is written, with their
// messages: a path without a file name, an existing file (the user is asked
// whether to overwrite it), and a path that cannot be written (a folder that
// does not exist or cannot be written, a name that is a folder).
enum class OutputFileCheck { Go, NoFileName, Declined, CannotOpen };
OutputFileCheck checkOutputFile(Prompter& prompter, const QString& path);

// The line the final message of a written file adds when `values` values
// held characters that were written as "?" ("" when there were none).
QString lossyValuesNote(int values);

// The message of a write that failed (the error's own text, as the central
// error report words it for `routine`, then what became of the file: an
// existing file was left as it was, a new one was not made).
void reportUnfinishedFile(Prompter& prompter, int number, const QString& description,
                          const QString& routine, const QString& path);

namespace outputtext {
inline const QString NoFileName = QStringLiteral("An Output Filename Must Be Specified");
inline const QString CannotOpen = QStringLiteral("Unable To Open File Or Invalid File Name");
// The path, then this, then the question.
inline const QString AlreadyExists = QStringLiteral(" Already Exists.");
inline const QString Overwrite = QStringLiteral("Do You Wish To Overwrite This File");
} // namespace outputtext

} // namespace qb
