#include "prefs/widgets/PrinterTextHeight.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>

namespace qb {

int printerTextHeight(const QString& font, int size) {
    // A page-sized device at a printer's resolution measures as the printer
    // does, without needing a printer to be installed.
    static QImage page = [] {
        QImage image(1, 1, QImage::Format_Mono);
        image.setDotsPerMeterX(23622); // 600 dpi
        image.setDotsPerMeterY(23622);
        return image;
    }();
    QFont f(font);
    f.setPointSize(size);
    return QFontMetrics(f, &page).height();
}

} // namespace qb
