#pragma once

#include <QString>

namespace qb {

class AppState;
class EngineError;

// The program's central error message. Shows the message for error `number`
// (the table of known numbers, or a general text naming the routine and the
// error's description) with the exclamation icon, then ends the program when
// `endProgram` is set, except for 3197 (row changed by another user) and 3260
// (row locked), which are handled here and always return.
//
// The program is ended through state.endProgram(1), or std::exit(1) when that
// hook is unset. Error 3197 uses state.shownRecord. Both 3197 and 3260 may leave ReplyFlag "1".
void ReportError(AppState& state, int number, const QString& description, const QString& routine,
                 bool endProgram);
void ReportError(AppState& state, const EngineError& error, const QString& routine,
                 bool endProgram);

// The error number ReportError knows for an operating-system error (errno):
// 61 disk full (or the file too large for it), 70 not writable, 76 path not found, 3043
// input/output error; 75 (path or file access error) for anything else.
int osErrorNumber(int errnoValue);

// The text ReportError shows for a number other than 3197 and 3260.
QString errorMessageText(int number, const QString& description, const QString& routine);

} // namespace qb
