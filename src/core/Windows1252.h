#pragma once

#include <QByteArray>
#include <QStringView>

namespace qb {

// Text for the files other programs read (exports, mail-merge files): one
// byte per character in the Windows-1252 code page. A character the code page
// cannot hold (Greek, Cyrillic, CJK, emoji, control characters of the C1
// block) is written as one "?".
//
// maxChars >= 0 cuts the text to that many characters (a character outside
// the Basic Multilingual Plane counts as one). *lossy, when given, is set to
// whether a character of the (cut) text had to become "?".
QByteArray toWindows1252(QStringView text, qsizetype maxChars = -1, bool* lossy = nullptr);

} // namespace qb
