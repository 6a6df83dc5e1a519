/*
 * Takes a file name and a format, checks that the file opens, and passes it to the importer for
 * that format. The format is known by its display text: formats() fills the combo box, and ok()
 * compares the chosen text to pick a dialog, the direct vCard import or, through externalFormat(),
 * a database source. Leaving the file name box or browsing for a file can preset the format from
 * the name's ending. A refusal keeps this dialog open with the focus on the input to correct,
 * while a finished or cancelled follow-up dialog closes it.
 */
#include "import/widgets/ImportDialog.h"

#include "core/AppState.h"
#include "core/DialogHost.h"
#include "core/FileChoice.h"
#include "core/Hourglass.h"
#include "data/RecordOperations.h"
#include "engine/EngineError.h"
#include "import/CsvReader.h"
#include "import/TextImport.h"
#include "import/widgets/ImportCsvDialog.h"
#include "import/widgets/ImportDelimitedDialog.h"
#include "import/widgets/ImportDialogParts.h"
#include "import/widgets/ImportExternalDialog.h"
#include "import/widgets/ImportFixedDialog.h"
#include "widgets/ScreenCentre.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <exception>
#include <optional>

namespace qb {

using namespace importui;

namespace {

// These texts are both what the user sees and what the code compares, so each is written once and
// shared.
const QString FixedLength = QStringLiteral("Fixed Length");
const QString TextDelimited = QStringLiteral("Text Delimited");
const QString Access = QStringLiteral("Microsoft Access");
const QString DBase4 = QStringLiteral("dBASE IV");
const QString VCard = QStringLiteral("vCard (*.vcf)");
const QString CsvWithHeadings = QStringLiteral("Comma Separated Values with Headings");

// Gives nullopt for a text that names no database format, which lets ok() go on to its last
// branch. The texts spelled out here must match those in formats() letter for letter.
std::optional<ExternalFormat> externalFormat(const QString& text) {
    if (text == Access)
        return ExternalFormat::Access;
    if (text == QLatin1String("FoxPro version 2.0"))
        return ExternalFormat::FoxPro20;
    if (text == QLatin1String("FoxPro version 2.5"))
        return ExternalFormat::FoxPro25;
    if (text == QLatin1String("dBASE III"))
        return ExternalFormat::DBase3;
    if (text == DBase4)
        return ExternalFormat::DBase4;
    if (text == QLatin1String("Paradox"))
        return ExternalFormat::Paradox;
    return std::nullopt;
}

} // namespace

// An entry added here also needs a branch in ok() or externalFormat(). Without one, choosing it is
// answered with "A File Format Must Be Selected".
QStringList ImportDialog::formats() {
    return {FixedLength,
            TextDelimited,
            Access,
            QStringLiteral("FoxPro version 2.0"),
            QStringLiteral("FoxPro version 2.5"),
            QStringLiteral("dBASE III"),
            DBase4,
            QStringLiteral("Paradox"),
            VCard,
            CsvWithHeadings};
}

ImportDialog::ImportDialog(RecordOperations& ops, DialogHost& dialogs, QWidget* parent)
    : QDialog(parent), ops_(ops), dialogs_(dialogs) {
    setUpDialog(this, "Import", QStringLiteral("Import Data"), true);

    label(this, "Label1", QStringLiteral("Import Data From"), 12, 12, 300);
    text1_ = new QLineEdit(this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setGeometry(12, 32, 300, 24);
    // Has eventFilter() see when the focus leaves this box; combo1_ below gets the same filter.
    text1_->installEventFilter(this);
    QPushButton* browse = button(this, "Command1", QStringLiteral("&Browse..."), 322, 31);
    connect(browse, &QPushButton::clicked, this, &ImportDialog::browse);

    label(this, "Label2", QStringLiteral("Select Import Data Format"), 12, 70, 300);
    combo1_ = new QComboBox(this);
    combo1_->setObjectName(QStringLiteral("Combo1"));
    combo1_->setGeometry(12, 90, 300, 24);
    combo1_->addItems(formats());
    combo1_->setCurrentText(FixedLength);
    combo1_->installEventFilter(this);

    command2_ = button(this, "Command2", QStringLiteral("&Ok"), 322, 70);
    QPushButton* cancel = button(this, "Command3", QStringLiteral("&Cancel"), 322, 104);
    connect(command2_, &QPushButton::clicked, this, &ImportDialog::ok);
    connect(cancel, &QPushButton::clicked, this, &ImportDialog::reject);

    setFixedSize(430, 140);
    centreOnScreen(*this);
    text1_->setFocus();
}

void ImportDialog::run(RecordOperations& ops, DialogHost& dialogs, QWidget* parent) {
    ImportDialog dialog(ops, dialogs, parent);
    // The opener is set here and not in the constructor, so a dialog built directly has none until
    // its creator assigns one.
    dialog.openSource = &OpenExternalSource;
    dialog.exec();
}

bool ImportDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // The popup reason covers the combo box opening its own list, which also takes the focus
        // away for a moment.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving for another window (a message box) is no leaving of the box.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == text1_) {
                formatFromFileName();
            } else if (watched == combo1_ && combo1_->currentText().isEmpty()) {
                ops_.state().prompter->notify(QStringLiteral("A File Format Must Be Selected"));
                combo1_->setFocus();
            }
        }
    }
    // The event is only watched: passing it on lets the widget handle its loss of focus as usual.
    return QDialog::eventFilter(watched, event);
}

// ".MDB" means Access, ".DBF" dBASE IV, ".VCF" vCard; the focus then moves
// to "&Ok".
void ImportDialog::formatFromFileName() {
    // The last four characters in capitals, so "people.dbf" gives ".DBF". With any other ending
    // the format and the focus stay as they are.
    const QString ending = text1_->text().right(4).toUpper();
    if (ending == QLatin1String(".MDB"))
        combo1_->setCurrentText(Access);
    else if (ending == QLatin1String(".DBF"))
        combo1_->setCurrentText(DBase4);
    else if (ending == QLatin1String(".VCF"))
        combo1_->setCurrentText(VCard);
    else
        return;
    command2_->setFocus();
}

void ImportDialog::browse() {
    AppState& state = ops_.state();
    try {
        // Held in an optional so that it can be ended by reset() as soon as a file is chosen,
        // before the boxes are changed. If the chooser throws, leaving the block ends it.
        std::optional<Hourglass> hourglass(std::in_place);
        const QString chosen = dialogs_.chooseFile(
            state, {QString(), QDir::currentPath(), QStringLiteral("Import Data To Quillbox")});
        hourglass.reset();
        // An empty name, like an exception, leads to the last line, which returns the focus to the
        // file name box and keeps its text.
        if (!chosen.isEmpty()) {
            text1_->setText(chosen);
            formatFromFileName();
            // Needed for endings that formatFromFileName() does not know, as it leaves the focus
            // alone for those.
            command2_->setFocus();
            return;
        }
    } catch (const std::exception&) {
    }
    text1_->setFocus();
}

void ImportDialog::refuse(const QString& message) {
    ops_.state().prompter->notify(message);
    text1_->setFocus();
    // With the whole name selected, the next key typed replaces it.
    text1_->selectAll();
}

// Returns false after a refusal, so that ok() leaves this dialog open, and true once the external
// dialog has been shown, however it was closed.
bool ImportDialog::openExternal(ExternalFormat format) {
    const QString path = text1_->text();
    if (!openSource) {
        refuse(QStringLiteral("Importing ") + combo1_->currentText() +
               QStringLiteral(" Files Is Not Available"));
        return false;
    }
    // Declared outside the try block so that exec() runs after it. The hourglass is gone by then,
    // and an EngineError from the import itself is not reported as an invalid database.
    std::unique_ptr<ImportExternalDialog> external;
    try {
        std::optional<Hourglass> hourglass(std::in_place);
        std::unique_ptr<ExternalSource> source = openSource(format, path);
        // The names must be read before the source is moved into the dialog, since source is empty
        // after that. A file that cannot be listed is also refused here, before any window exists.
        const QStringList tables = source->tableNames();
        const bool choice = format == ExternalFormat::Access;
        external =
            std::make_unique<ImportExternalDialog>(ops_, std::move(source), path,
                                                   choice ? ImportExternalDialog::Mode::TableChoice
                                                          : ImportExternalDialog::Mode::SingleTable,
                                                   this);
        if (choice) {
            // For Access the first table is chosen in advance. With no tables the dialog still
            // opens, with nothing chosen.
            external->setTables(tables);
            if (!tables.isEmpty())
                external->chooseTable(tables.first());
        } else {
            // The table is the file name up to its first ".".
            const QString name = QFileInfo(path).fileName();
            // "people.old.dbf" gives the table "people"; a name without a dot is used whole.
            const qsizetype dot = name.indexOf(QLatin1Char('.'));
            external->chooseTable(dot < 0 ? name : name.left(dot));
        }
    } catch (const EngineError&) {
        refuse(path + QStringLiteral(" is not a valid ") + combo1_->currentText() +
               QStringLiteral(" Database"));
        return false;
    }
    external->exec();
    return true;
}

void ImportDialog::ok() {
    const QString path = text1_->text();
    if (path.isEmpty()) {
        ops_.state().prompter->notify(QStringLiteral("You Must Select A File To Import Data From"));
        text1_->setFocus();
        return;
    }
    // Proves that the file exists and can be read.
    bool readable = false;
    {
        // The inner block ends the hourglass and closes the file before a message is shown or an
        // importer opens the file again. isFile() turns away folders.
        Hourglass hourglass;
        QFile file(path);
        readable = QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
    }
    if (!readable) {
        refuse(QStringLiteral("Unable To Open ") + path +
               QStringLiteral("\nPlease Re-Enter Filename"));
        return;
    }
    const QString format = combo1_->currentText();
    // The results of these dialogs are not looked at, so cancelling one also reaches accept() and
    // closes this dialog.
    if (format == FixedLength) {
        ImportFixedDialog(ops_, path, this).exec();
    } else if (format == TextDelimited) {
        ImportDelimitedDialog(ops_, path, this).exec();
    } else if (format == CsvWithHeadings) {
        // A first row past the limits of a heading row is refused at once,
        // before a window lists it.
        bool refused = false;
        {
            Hourglass hourglass;
            // No data rows are asked for, as only the verdict on the headings counts here.
            // ImportCsvDialog reads its own preview later.
            refused = PreviewCsvFile(path, 0).refused;
        }
        if (refused) {
            refuse(CsvHeadingsRefusedMessage(path));
            return;
        }
        ImportCsvDialog(ops_, path, this).exec();
    } else if (format == VCard) {
        // A card file needs no layout: it is imported at once.
        ImportProgress progress;
        // There is no count label in this window, so recordStored stays unset. Handling events
        // keeps the window painted during the import.
        progress.processEvents = [] { QCoreApplication::processEvents(); };
        RunVCardImport(ops_, path, progress);
    } else if (const auto external = externalFormat(format)) {
        if (!openExternal(*external))
            return;
    } else {
        // Reached when the text matches no known format, such as an empty one.
        ops_.state().prompter->notify(QStringLiteral("A File Format Must Be Selected"));
        combo1_->setFocus();
        return;
    }
    accept();
}

} // namespace qb
