#include "import/TextImport.h"
#include "data/engine/TrimBlanks.h"

#include "core/AppState.h"
#include "core/Hourglass.h"
#include "data/FieldCaptions.h"
#include "data/RecordOperations.h"
#include "data/engine/EngineError.h"
#include "import/ImportedRecord.h"
#include "import/ImportedRecordStore.h"
#include "import/SplitFullName.h"
#include "import/TextFieldCutting.h"

#include <QFile>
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

using Body = std::function<void(const QString& text, ImportedRecordStore& store)>;

TextImportResult runTextImport(RecordOperations& ops, const QString& path,
                               ImportedRecordStore::Initials initials, const Body& body) {
    AppState& state = ops.state();
    Prompter& prompter = *state.prompter;
    TextImportResult result;
    std::optional<Hourglass> hourglass(std::in_place);

    QString text;
    if (!ReadImportText(path, text)) {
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
            body(text, store);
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

bool ReadImportText(const QString& path, QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    text = utf8(bytes);
    if (!utf8.hasError()) {
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return true;
    }
    QStringDecoder ansi("windows-1252");
    text = ansi.isValid() ? ansi(bytes) : QString::fromLatin1(bytes);
    return true;
}

TextImportResult RunDelimitedImport(RecordOperations& ops, const QString& path,
                                    const DelimitedLayout& layout, const ImportProgress& progress) {
    return runTextImport(ops, path, ImportedRecordStore::Initials::AsGiven,
                         [&](const QString& text, ImportedRecordStore& store) {
                             importLines(text, layout, ops.state(), store, progress);
                         });
}

TextImportResult RunFixedImport(RecordOperations& ops, const QString& path,
                                const FixedLayout& layout, const ImportProgress& progress) {
    return runTextImport(ops, path, ImportedRecordStore::Initials::FromFirstName,
                         [&](const QString& text, ImportedRecordStore& store) {
                             importBlocks(text, layout, ops.state(), store, progress);
                         });
}

} // namespace qb
