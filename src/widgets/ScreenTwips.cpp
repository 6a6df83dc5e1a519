/*
 * Converts between pixels and twips, and builds a text measurer on that conversion. The measurer
 * ties its font metrics to a tiny image set to the wanted resolution and remembers each
 * character's advance, so later calls mostly add up stored numbers.
 */
#include "widgets/ScreenTwips.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QScreen>

#include <cmath>
#include <memory>
#include <vector>

namespace qb {

namespace {
constexpr double TwipsPerInch = 1440;
} // namespace

int screenDpi() {
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return int(std::lround(screen->logicalDotsPerInchX()));
    return 96;
}

double pixelsToScreenTwips(double pixels, int dpi) {
    return pixels * TwipsPerInch / dpi;
}

int screenTwipsToPixels(double twips, int dpi) {
    // Rounds up, so the place is never narrower than asked: 100 twips at 96 dpi are 6.67 pixels
    // and give 7.
    return int(std::ceil(twips * dpi / TwipsPerInch));
}

std::function<int(const QString&)> twipsTextWidth(const QFont& font, int dpi) {
    struct Advances {
        Advances(const QFont& f, int dpi)
            : device(1, 1, QImage::Format_ARGB32), bmp(0x10000, -1.0) {
            // Images take dots per metre: 96 dpi gives 3780.
            const int dotsPerMeter = int(std::lround(dpi / 0.0254));
            device.setDotsPerMeterX(dotsPerMeter);
            device.setDotsPerMeterY(dotsPerMeter);
            metrics = std::make_unique<QFontMetricsF>(f, &device);
            dpi_ = dpi;
        }
        QImage device;
        std::unique_ptr<QFontMetricsF> metrics;
        std::vector<double> bmp;
        QHash<char32_t, double> others;
        int dpi_ = 96;
    };
    // Copies of the returned function share this one cache, which calls modify, so they must not
    // run on several threads at once.
    auto advances = std::make_shared<Advances>(font, dpi);
    return [advances](const QString& text) {
        Advances& a = *advances;
        double pixels = 0;
        const qsizetype size = text.size();
        for (qsizetype i = 0; i < size; ++i) {
            const QChar c = text.at(i);
            // A surrogate pair is measured as one character and its second half skipped; a lone
            // surrogate goes through the table below.
            if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
                const char32_t code = QChar::surrogateToUcs4(c, text.at(i + 1));
                auto it = a.others.find(code);
                if (it == a.others.end())
                    it = a.others.insert(code, a.metrics->horizontalAdvance(text.mid(i, 2)));
                pixels += *it;
                ++i;
                continue;
            }
            double& w = a.bmp[c.unicode()];
            // Negative marks a character not measured yet.
            if (w < 0)
                w = a.metrics->horizontalAdvance(c);
            pixels += w;
        }
        return int(std::lround(pixelsToScreenTwips(pixels, a.dpi_)));
    };
}

} // namespace qb
