#include "import/TextImport.h"

#include "core/AppState.h"
#include "core/Hourglass.h"
#include "data/FieldCaptions.h"
#include "data/RecordOperations.h"
#include "data/engine/EngineError.h"
#include "data/engine/TrimBlanks.h"
#include "import/CsvReader.h"
#include "import/ImportedRecord.h"
#include "import/ImportedRecordStore.h"
#include "import/SplitFullName.h"
#include "import/TextFieldCutting.h"
#include "import/VCardReader.h"
#include "import/WholeAddress.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cstdlib>
#include <optional>

namespace qb {

namespace {

// Where one field of a layout goes, worked out once per run.
struct FieldPlan {
    QString caption;
    FieldTarget target;
    int width = 0;
};

QList<FieldPlan> planFields(const QStringList& captions, const QList<int>& widths,
                            CaptionRules rules, const AppState& state) {
    QList<FieldPlan> plan;
    for (qsizetype i = 0; i < captions.size(); ++i)
        plan.append({captions[i],
                     ColumnForCaption(captions[i], rules, state.settings.Country, state.header),
                     i < widths.size() ? widths[i] : 0});
    return plan;
}

// A field that reached the record: cleaned, then stored, split or dropped.
void takeField(ImportedRecord& record, const FieldTarget& target, const QString& field) {
    const QString value = StripApostrophes(field);
    record.markData();
    if (target.isFullName())
        record.setName(SplitFullName(value));
    else if (target.isColumn())
        record.set(target.column, value);
}

void store(ImportedRecordStore& store, ImportedRecord& record, const ImportProgress& progress) {
    store.StoreImportedRecord(record);
    record.clear();
    if (progress.recordStored)
        progress.recordStored(store.stored());
}

void letEventsRun(const ImportProgress& progress) {
    if (progress.processEvents)
        progress.processEvents();
}

void importLines(const QString& text, const DelimitedLayout& layout, const AppState& state,
                 ImportedRecordStore& out, const ImportProgress& progress) {
    const QList<FieldPlan> plan = planFields(layout.captions, {}, CaptionRules::Delimited, state);
    ImportedRecord record;
    for (QString line : SplitTextLines(text)) {
        if (trimBlanks(line).isEmpty())
            continue;
        for (const FieldPlan& field : plan) {
            const QString value =
                CutDelimitedField(line, layout.fieldDelimiter, layout.textDelimiter);
            if (field.caption.isEmpty() || value.isEmpty())
                continue;
            takeField(record, field.target, value);
        }
        if (record.hasData())
            store(out, record, progress);
        letEventsRun(progress);
    }
}

void importBlocks(const QString& text, const FixedLayout& layout, const AppState& state,
                  ImportedRecordStore& out, const ImportProgress& progress) {
    QStringList captions;
    QList<int> widths;
    for (const FixedField& f : layout.fields) {
        captions << f.caption;
        widths << f.width;
    }
    const QList<FieldPlan> plan = planFields(captions, widths, CaptionRules::Fixed, state);
    const qsizetype length = layout.recordLength;
    if (length <= 0)
        return;
    ImportedRecord record;
    for (qsizetype at = 0; at < text.size(); at += length) {
        QString block = text.mid(at, length);
        // Past the end of the file the block reads as characters of code 0.
        if (block.size() < length)
            block += QString(length - block.size(), QChar(0));
        const QString trimmed = trimBlanks(block);
        if (trimmed.isEmpty() || trimmed.at(0) == QChar(0))
            continue;
        for (const FieldPlan& field : plan) {
            if (!field.caption.isEmpty() && !block.isEmpty())
                takeField(record, field.target, block.left(qMax(field.width, 0)).remove(QChar(0)));
            block = block.mid(qMax(field.width, 0));
        }
        if (record.hasData())
            store(out, record, progress);
        letEventsRun(progress);
    }
}

bool isDiskFull(const EngineError& e) {
    return e.number() == err::DiskFull || e.number() == err::OsDiskFull;
}

// A card's values go in as they stand (apostrophes too): the fields are
// named, so nothing of the delimited import's clean-up applies. Values under
// a caption of this program land in the field of that caption, or else in
// the comments as labelled lines.
void importCards(const QByteArray& bytes, const QString& fileName, const AppState& state,
                 ImportedRecordStore& out, const ImportProgress& progress, QStringList& problems) {
    VCardReadResult read = ReadVCards(bytes, fileName);
    problems = read.problems;
    ImportedRecord record;
    for (const VCardContact& card : std::as_const(read.contacts)) {
        for (auto it = card.fields.cbegin(); it != card.fields.cend(); ++it)
            record.set(it.key(), it.value());
        for (const auto& [caption, value] : card.captionedFields) {
            const FieldTarget target = ColumnForCaption(caption, CaptionRules::Delimited,
                                                        state.settings.Country, state.header);
            if (target.isColumn()) {
                record.set(target.column, value);
                continue;
            }
            QString comments = record.value(QStringLiteral("Comments"));
            if (!comments.isEmpty())
                comments += QLatin1Char('\n');
            record.set(QStringLiteral("Comments"),
                       comments + caption + QStringLiteral(": ") + value);
        }
        record.markData();
        store(out, record, progress);
        letEventsRun(progress);
    }
}

// One record for each row of a file with headings; `captions` holds one
// caption per column. Values keep their apostrophes and line breaks; a
// whole address in Address Line 1 fills the address fields the layout leaves
// (WholeAddressColumn).
void importCsvRows(const QString& text, const QStringList& captions, const AppState& state,
                   ImportedRecordStore& out, const ImportProgress& progress) {
    const CsvTable table = ReadCsv(text);
    const QList<FieldPlan> plan = planFields(captions, {}, CaptionRules::Delimited, state);
    QStringList columns;
    for (const FieldPlan& f : plan)
        columns << f.target.column;
    const WholeAddressColumn address(columns);
    ImportedRecord record;
    for (const QStringList& row : table.rows) {
        for (qsizetype i = 0; i < plan.size() && i < row.size(); ++i) {
            const FieldPlan& field = plan[i];
            const QString& value = row[i];
            if (value.isEmpty() || field.target.kind == FieldTarget::Kind::None)
                continue;
            record.markData();
            if (field.target.isFullName()) {
                record.setName(SplitFullName(value));
            } else if (field.target.column == QLatin1String("Address_Line_1")) {
                address.fill(record, value);
            } else {
                record.set(field.target.column, value);
            }
        }
        if (record.hasData())
            store(out, record, progress);
        letEventsRun(progress);
    }
}

// What a card file could not give, in one message: the first ten problems
// and how many more there were.
QString problemsMessage(const QStringList& problems) {
    constexpr int Shown = 10;
    QString text = QStringLiteral("These Cards Could Not Be Read And Were Left Out:");
    for (qsizetype i = 0; i < problems.size() && i < Shown; ++i)
        text += QLatin1Char('\n') + problems[i];
    if (problems.size() > Shown)
        text += QStringLiteral("\n... and %1 more").arg(problems.size() - Shown);
    return text;
}

using Body =
    std::function<void(const QByteArray& bytes, ImportedRecordStore& store, QStringList& problems)>;

TextImportResult runTextImport(RecordOperations& ops, const QString& path,
                               ImportedRecordStore::Initials initials, const Body& body) {
    AppState& state = ops.state();
    Prompter& prompter = *state.prompter;
    TextImportResult result;
    std::optional<Hourglass> hourglass(std::in_place);

    QByteArray bytes;
    if (!ReadImportBytes(path, bytes)) {
        hourglass.reset();
        prompter.notify(QStringLiteral("Unable To Open ") + path +
                        QStringLiteral("\nPlease Re-Enter Filename"));
        result.end = TextImportEnd::Unreadable;
        return result;
    }

    std::optional<EngineError> failure;
    try {
        ImportedRecordStore store(state, initials);
        try {
            body(bytes, store, result.problems);
            store.finish();
        } catch (const EngineError&) {
            result.imported = store.committed();
            throw;
        }
        result.imported = store.committed();
        ops.RequeryAndRefind();
    } catch (const EngineError& e) {
        // The store has rolled back its open batch on the way here.
        failure = e;
    }
    hourglass.reset();

    if (!failure) {
        if (!result.problems.isEmpty())
            prompter.ask(problemsMessage(result.problems), Buttons::Ok, Icon::Exclamation);
        prompter.ask(QString::number(result.imported) + QStringLiteral(" Records Imported"),
                     Buttons::Ok, Icon::Information);
        return result;
    }
    try {
        ops.RequeryAndRefind();
    } catch (const EngineError&) {
    }
    if (isDiskFull(*failure)) {
        prompter.notify(
            QStringLiteral("There Is Insufficient Disk Space\nTo Perform This Operation"));
        result.end = TextImportEnd::DiskFull;
        return result;
    }
    prompter.ask(QStringLiteral("Database Error No. ") + QString::number(failure->number()) +
                     QStringLiteral("\nUnable To Continue Processing"),
                 Buttons::Ok, Icon::Critical);
    result.end = TextImportEnd::Failed;
    if (state.endProgram)
        state.endProgram(1);
    else
        std::exit(1);
    return result;
}

} // namespace

bool ReadImportBytes(const QString& path, QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

QString DecodeImportText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError()) {
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    QStringDecoder ansi("windows-1252");
    return ansi.isValid() ? ansi(bytes) : QString::fromLatin1(bytes);
}

bool ReadImportText(const QString& path, QString& text) {
    QByteArray bytes;
    if (!ReadImportBytes(path, bytes))
        return false;
    text = DecodeImportText(bytes);
    return true;
}

TextImportResult RunDelimitedImport(RecordOperations& ops, const QString& path,
                                    const DelimitedLayout& layout, const ImportProgress& progress) {
    return runTextImport(ops, path, ImportedRecordStore::Initials::AsGiven,
                         [&](const QByteArray& bytes, ImportedRecordStore& store, QStringList&) {
                             importLines(DecodeImportText(bytes), layout, ops.state(), store,
                                         progress);
                         });
}

TextImportResult RunFixedImport(RecordOperations& ops, const QString& path,
                                const FixedLayout& layout, const ImportProgress& progress) {
    return runTextImport(ops, path, ImportedRecordStore::Initials::FromFirstName,
                         [&](const QByteArray& bytes, ImportedRecordStore& store, QStringList&) {
                             importBlocks(DecodeImportText(bytes), layout, ops.state(), store,
                                          progress);
                         });
}

TextImportResult RunCsvImport(RecordOperations& ops, const QString& path,
                              const QStringList& captions, const ImportProgress& progress) {
    return runTextImport(ops, path, ImportedRecordStore::Initials::AsGiven,
                         [&](const QByteArray& bytes, ImportedRecordStore& store, QStringList&) {
                             importCsvRows(DecodeImportText(bytes), captions, ops.state(), store,
                                           progress);
                         });
}

TextImportResult RunVCardImport(RecordOperations& ops, const QString& path,
                                const ImportProgress& progress) {
    return runTextImport(
        ops, path, ImportedRecordStore::Initials::AsGiven,
        [&](const QByteArray& bytes, ImportedRecordStore& store, QStringList& problems) {
            importCards(bytes, QFileInfo(path).fileName(), ops.state(), store, progress, problems);
        });
}

} // namespace qb
