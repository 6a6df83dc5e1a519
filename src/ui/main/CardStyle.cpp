/*
 * Holds the fixed colours and the one font that the main window's widgets share.
 */
#include "ui/main/CardStyle.h"

#include <QFontDatabase>

namespace qb::cardstyle {

QColor grey() {
    return {0xC0, 0xC0, 0xC0};
}

QColor darkGrey() {
    return {0x80, 0x80, 0x80};
}

QColor boxFace() {
    return {0xE4, 0xE4, 0xE4};
}

QColor captionBlue() {
    return {0x00, 0x00, 0x80};
}

QFont boxFont() {
    // Keeps the system's own family, so only size and weight are set here.
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(8.25);
    f.setBold(true);
    return f;
}

QFont captionFont() {
    return boxFont();
}

} // namespace qb::cardstyle
