/*
 * Text is first gathered as pages of positioned items and drawn only when the document ends. The
 * constructor settles on a printer or a PDF file, and that QPrinter then supplies the resolution
 * for measuring text. put() adds items to the open page and moves the current position, while
 * newPage() merely closes the page. endDocument() hands the pages to render(), directly or through
 * Qt's preview, and empties them afterwards. Positions are held in twips, so render() can scale
 * them to the resolution of the printer it is given.
 */
#include "print/widgets/QtPrintSurface.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace qb {

namespace {

// A free file name for the document in the user's documents folder.
QString pdfPathFor(const QString& documentName) {
    // writableLocation() returns an empty string when the location cannot be determined; the home
    // folder then takes its place.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    QDir().mkpath(folder);
    QString base = documentName.trimmed();
    // The name stays one file name inside the folder.
    for (QChar& c : base)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32)
            c = QLatin1Char('-');
    // A leading dot would make a hidden file on Unix systems: ".notes" becomes "Quillbox.notes",
    // and an empty name becomes "Quillbox".
    if (base.isEmpty() || base.startsWith(QLatin1Char('.')))
        base.prepend(QStringLiteral("Quillbox"));
    // The time is written with dots because some file systems refuse colons in names.
    base += QLatin1Char(' ') +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss"));
    QString path = QDir(folder).filePath(base + QStringLiteral(".pdf"));
    // Numbering starts at 2, so the second file of the same name and second ends in " (2).pdf".
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(base + QStringLiteral(" (%1).pdf").arg(n));
    return path;
}

} // namespace

QtPrintSurface::QtPrintSurface(const QString& documentName, Mode mode, QWidget* previewParent)
    : previewParent_(previewParent), mode_(mode) {
    // A system can have printers without a default one; the first available printer is used then,
    // and PDF only when there is none at all.
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull() && !QPrinterInfo::availablePrinters().isEmpty())
        info = QPrinterInfo::availablePrinters().first();
    if (info.isNull()) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setOutputFormat(QPrinter::PdfFormat);
        // The name is fixed here rather than at printing time, so pdfFileName() can report it
        // beforehand.
        printer_->setOutputFileName(pdfPathFor(documentName));
        // The quarter-inch margin of an ordinary office printer.
        printer_->setPageMargins(QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter);
        pdf_ = true;
    } else {
        printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
    printer_->setDocName(documentName);
    printer_->setCreator(QStringLiteral("Quillbox"));
    font_ = QFont(QStringLiteral("Courier"), 12);
    // The hint makes Qt choose a typewriter-like substitute where Courier is not installed.
    font_.setStyleHint(QFont::TypeWriter);
}

QtPrintSurface::~QtPrintSurface() = default;

QString QtPrintSurface::pdfFileName() const {
    return pdf_ ? printer_->outputFileName() : QString();
}

// The printable part of the paper: positions start at its corner, and a line
// cut to the whole paper width would lose its end in the printer's margin.
double QtPrintSurface::pageWidth() const {
    // A point is 20 twips: A4 is 595 points wide, less 18 on each side leaves 559, which gives
    // 11180 twips.
    return printer_->pageLayout().paintRectPoints().width() * 20.0;
}

double QtPrintSurface::pageHeight() const {
    return printer_->pageLayout().paintRectPoints().height() * 20.0;
}

void QtPrintSurface::setFontName(const QString& name) {
    font_.setFamily(name);
}

// Zero and negative sizes leave the font as it is, since QFont accepts only sizes above zero.
void QtPrintSurface::setFontSize(double points) {
    if (points > 0)
        font_.setPointSizeF(points);
}

void QtPrintSurface::setOrientation(PrintOrientation orientation) {
    // The orientation belongs to the whole document.
    if (!pages_.empty())
        return;
    printer_->setPageOrientation(orientation == PrintOrientation::Landscape
                                     ? QPageLayout::Landscape
                                     : QPageLayout::Portrait);
}

PrintOrientation QtPrintSurface::orientation() const {
    return printer_->pageLayout().orientation() == QPageLayout::Landscape
               ? PrintOrientation::Landscape
               : PrintOrientation::Portrait;
}

// An inch has 1440 twips, so at 1200 dots per inch one pixel is 1.2 twips.
double QtPrintSurface::twipsPerPixel() const {
    return 1440.0 / double(printer_->resolution());
}

double QtPrintSurface::lineHeightTwips() const {
    return QFontMetricsF(font_, printer_.get()).height() * twipsPerPixel();
}

// The widest of the lines counts, as line breaks start a new line in put() too.
double QtPrintSurface::textWidth(const QString& text) {
    const QFontMetricsF fm(font_, printer_.get());
    double widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return fromTwips(widest * twipsPerPixel());
}

double QtPrintSurface::textHeight(const QString& text) {
    // Even an empty text is one line high; "a\nb" contains one break and is two lines high.
    return fromTwips(lineHeightTwips() * double(text.count(QLatin1Char('\n')) + 1));
}

void QtPrintSurface::setPosition(double x, double y) {
    x_ = toTwips(x);
    y_ = toTwips(y);
}

// The page is opened by the first text on it, not by newPage(), so a page without text never
// reaches the printer.
void QtPrintSurface::put(const QString& text, bool lineEnd) {
    if (!pageOpen_) {
        pages_.emplace_back();
        pageOpen_ = true;
    }
    // split() returns at least one entry, so lines.last() is valid and an empty text with a line
    // end still moves down one line.
    const QStringList lines = text.split(QLatin1Char('\n'));
    const double height = lineHeightTwips();
    // Only the first line starts at the current x; the others start at the left edge. Each item
    // keeps its own copy of the font, so later font changes do not alter text already placed.
    for (int i = 0; i < lines.size(); ++i)
        pages_.back().push_back(Item{i == 0 ? x_ : 0, y_ + height * i, lines[i], font_});
    // With a line height of 240, two lines from y = 1000 leave y at 1480 with a line end, and at
    // 1240, the last line's own top, without one.
    if (lineEnd) {
        x_ = 0;
        y_ += height * double(lines.size());
    } else {
        x_ +=
            QFontMetricsF(font_, printer_.get()).horizontalAdvance(lines.last()) * twipsPerPixel();
        y_ += height * double(lines.size() - 1);
    }
}

void QtPrintSurface::printLine(const QString& text) {
    put(text, true);
}

void QtPrintSurface::printText(const QString& text) {
    put(text, false);
}

// Calling this twice in a row makes one page break, and a call after the last text adds no blank
// sheet.
void QtPrintSurface::newPage() {
    // Before anything was printed there is no sheet to finish.
    if (!pages_.empty())
        pageOpen_ = false;
    x_ = y_ = 0;
}

// The pages are only read here, because the preview can ask for them several times, on screen and
// again for printing.
void QtPrintSurface::render(QPrinter* printer) const {
    QPainter painter;
    if (!painter.begin(printer))
        throw PrintError(QStringLiteral("The printer could not be opened."));
    const double scale = double(printer->resolution()) / 1440.0;
    bool first = true;
    for (const std::vector<Item>& page : pages_) {
        // begin() already supplies the first page, so newPage() is called only between pages.
        if (!first && !printer->newPage())
            throw PrintError(QStringLiteral("The printer could not begin a new page."));
        first = false;
        for (const Item& item : page) {
            // Blanks carry no ink (the underlined space that readies the font
            // at the top of every page would otherwise leave a mark).
            if (item.text.trimmed().isEmpty())
                continue;
            painter.setFont(item.font);
            const QFontMetricsF fm(item.font, printer);
            // drawText() takes the baseline, but an item's y is the top of its line; the ascent
            // makes up the difference.
            painter.drawText(QPointF(item.x * scale, item.y * scale + fm.ascent()), item.text);
        }
    }
    // The painter's destructor would end the job as well, but without telling whether that worked.
    if (!painter.end())
        throw PrintError(QStringLiteral("The printer could not finish the document."));
}

void QtPrintSurface::endDocument() {
    pageOpen_ = false;
    if (pages_.empty())
        return;
    printed_ = false;
    // Filled again only after the PDF file has been found on disk, so a failed run names no file.
    written_.clear();
    if (mode_ == Mode::Preview) {
        QPrintPreviewDialog preview(printer_.get(),
                                    previewParent_ ? previewParent_ : QApplication::activeWindow());
        preview.setObjectName(QStringLiteral("PrintPreview"));
        preview.setWindowTitle(QStringLiteral("Quillbox - Print Preview"));
        bool failed = false;
        // An exception must not travel through Qt's signal and event handling. The failure is
        // noted instead and thrown after exec() has returned, and only if the user did print.
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                         [this, &failed](QPrinter* printer) {
                             try {
                                 render(printer);
                             } catch (const PrintError&) {
                                 failed = true;
                             }
                         });
        if (pdf_)
            printStraightToTheFile(preview);
        // Qt's preview dialog is accepted once its Print has been carried out; closing it in
        // another way counts as not printed.
        printed_ = preview.exec() == QDialog::Accepted;
        if (failed && printed_)
            throw PrintError(QStringLiteral("The document could not be printed."));
    } else {
        render(printer_.get());
        printed_ = true;
    }
    if (printed_ && pdf_) {
        if (!QFileInfo::exists(printer_->outputFileName()))
            throw PrintError(QStringLiteral("The PDF file could not be written."));
        written_ = printer_->outputFileName();
    }
    // The pages are dropped even when the user closed the preview without printing, so the next
    // document starts empty.
    pages_.clear();
}

// Without a printer the preview's Print saves the file the surface chose and
// the program says where: the print dialog, whose only printer would be
// "Print to File", would ask a second time for what is already settled.
void QtPrintSurface::printStraightToTheFile(QPrintPreviewDialog& preview) {
    // The dialog gives no direct access to its Print action, so it is recognised by its text,
    // translated in the same context that Qt uses.
    const QString printText = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    auto* widget = preview.findChild<QPrintPreviewWidget*>();
    for (QAction* action : preview.findChildren<QAction*>()) {
        if (action->text() != printText || !widget)
            continue;
        action->setObjectName(QStringLiteral("PrintAction"));
        action->setToolTip(QStringLiteral("Save as PDF"));
        // Qt's own handler has to go first, or the print dialog would open as well.
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        QObject::connect(action, &QAction::triggered, &preview, [widget, &preview] {
            // print() asks for the pages through paintRequested, and so through render(); accept()
            // then makes endDocument() see the document as printed.
            widget->print();
            preview.accept();
        });
    }
}

// The family list is fetched on first use and kept.
int QtPrintSurface::fontCount() {
    if (families_.isEmpty())
        families_ = QFontDatabase::families();
    return int(families_.size());
}

QString QtPrintSurface::fontNameAt(int index) {
    // fontCount() also fills the list, so this works without an earlier call to it.
    if (index < 0 || index >= fontCount())
        throw PrintError(QStringLiteral("No font %1.").arg(index));
    return families_.at(index);
}

} // namespace qb
