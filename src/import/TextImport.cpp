/*
 * Imports delimited, fixed-length, comma separated and vCard files into the open database through
 * one frame, runTextImport. The frame opens the file, creates the record store, runs the body its
 * caller passes in and turns the way that ended into messages and a TextImportResult. A body fills
 * one reused ImportedRecord per line, block, row or card and hands it to the store. Engine errors
 * leave a body as exceptions and are handled in the frame. Counts are taken from the store after
 * its finish, and messages wait until the store is gone.
 */
#include "import/TextImport.h"

#include "core/AppState.h"
#include "core/Hourglass.h"
#include "data/FieldCaptions.h"
#include "data/RecordOperations.h"
#include "engine/EngineError.h"
#include "engine/TrimBlanks.h"
#include "import/CsvReader.h"
#include "import/ImportTextReader.h"
#include "import/ImportedRecord.h"
#include "import/ImportedRecordStore.h"
#include "import/SplitFullName.h"
#include "import/TextFieldCutting.h"
#include "import/VCardReader.h"
#include "import/WholeAddress.h"

#include <QBuffer>
#include <QFileInfo>
#include <cstdlib>
#include <optional>

namespace qb {

namespace {

// Problems of a card file named in its message; the rest are counted.
constexpr int ShownProblems = 10;

// Where one field of a layout goes, worked out once per run.
struct FieldPlan {
    // Kept beside the target because an empty caption makes the delimited and fixed loops pass
    // over the field.
    QString caption;
    FieldTarget target;
    // Stays 0 for the delimited and comma separated plans, which pass no widths.
    int width = 0;
};

// Resolving the captions once keeps ColumnForCaption out of the per-record loops. The plan has one
// entry per caption in file order, unmapped ones too, since position decides which text belongs to
// which entry.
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
    // The record is marked before the target is looked at, so a value whose target is neither a
    // name nor a column still marks it. importCsvRows differs here: it drops such values before
    // marking.
    const QString value = StripApostrophes(field);
    record.markData();
    if (target.isFullName())
        record.setName(SplitFullName(value));
    else if (target.isColumn())
        record.set(target.column, value);
}

// Clearing right after storing lets the loops reuse one record without values running over into
// the next. A caller that skips this call has set nothing, because the loops mark the record
// whenever they set a value.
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

void importLines(ImportTextReader& reader, const DelimitedLayout& layout, const AppState& state,
                 ImportedRecordStore& out, const ImportProgress& progress) {
    const QList<FieldPlan> plan = planFields(layout.captions, {}, CaptionRules::Delimited, state);
    ImportedRecord record;
    QString line;
    while (reader.readLine(line) == ImportTextReader::Read::Line) {
        if (trimBlanks(line).isEmpty())
            continue;
        // The cut comes before the caption test because it also shortens the line: a discarded
        // field must still be consumed, or later captions would get their neighbour's text. Fields
        // beyond the last caption are dropped with the rest of the line, and captions beyond the
        // last field get empty values, which are skipped.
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

// The file's text, read a piece at a time; blocks of recordLength characters
// are cut from it.
void importBlocks(ImportTextReader& reader, const FixedLayout& layout, const AppState& state,
                  ImportedRecordStore& out, const ImportProgress& progress) {
    constexpr qsizetype Piece = 64 * 1024;
    QStringList captions;
    QList<int> widths;
    for (const FixedField& f : layout.fields) {
        captions << f.caption;
        widths << f.width;
    }
    const QList<FieldPlan> plan = planFields(captions, widths, CaptionRules::Fixed, state);
    const qsizetype length = layout.recordLength;
    // With no positive length there are no blocks to cut, so the run ends normally with nothing
    // stored.
    if (length <= 0)
        return;
    ImportedRecord record;
    QString text;
    qsizetype at = 0;
    QString piece;
    bool more = true;
    for (;;) {
        // Tops up the text until a whole block is there or the file ends. The used front is
        // removed first, so the buffer holds less than one block before a piece is added. With a
        // length of 100, a text of 65536 and at = 65500, the last 36 characters move to the front
        // and the next piece follows them.
        while (more && text.size() - at < length) {
            if (at > 0) {
                text.remove(0, at);
                at = 0;
            }
            more = reader.readPiece(piece, Piece);
            text += piece;
        }
        if (at >= text.size())
            break;
        QString block = text.mid(at, length);
        // Moves on before the blank test below, since its continue would otherwise cut the same
        // block again without end. The position passes the end of the text only after a short last
        // block, when nothing more is read.
        at += length;
        // Past the end of the file the block reads as characters of code 0.
        if (block.size() < length)
            block += QString(length - block.size(), QChar(0));
        const QString trimmed = trimBlanks(block);
        if (trimmed.isEmpty() || trimmed.at(0) == QChar(0))
            continue;
        for (const FieldPlan& field : plan) {
            // The padding keeps a short last block going through the later fields. With a length
            // of 10, widths 4 and 6 and "Jo" left over, the first field gives "Jo" and the second
            // is taken as an empty value. Fields whose widths run past the record length find the
            // block used up and are skipped.
            if (!field.caption.isEmpty() && !block.isEmpty())
                takeField(record, field.target, block.left(qMax(field.width, 0)).remove(QChar(0)));
            block = block.mid(qMax(field.width, 0));
        }
        if (record.hasData())
            store(out, record, progress);
        letEventsRun(progress);
    }
}

// Separates the failure after which the program carries on from those that end it.
bool isDiskFull(const EngineError& e) {
    return e.number() == err::DiskFull || e.number() == err::OsDiskFull;
}

// A card's values go in as they stand (apostrophes too): the fields are
// named, so nothing of the delimited import's clean-up applies. Values under
// a caption of this program land in the field of that caption, or else in
// the comments as labelled lines. Returns the number of cards read.
qint64 importCards(ImportTextReader& text, const QString& fileName, const AppState& state,
                   ImportedRecordStore& out, const ImportProgress& progress,
                   TextImportResult& result) {
    VCardReader reader(
        [&text](QByteArray& line) { return text.nextLine(line) == ImportTextReader::Read::Line; },
        fileName, ShownProblems);
    ImportedRecord record;
    VCardContact card;
    qint64 cards = 0;
    while (reader.next(card)) {
        ++cards;
        // Replaces the contact part of the record as a whole, so it has to come before
        // PlaceCaptionedFields, which adds to those fields. Cards are stored without the hasData
        // test of the other loops.
        static_cast<Contact&>(record) = card.fields;
        PlaceCaptionedFields(record, card.captionedFields, state.settings.Country, state.header);
        record.markData();
        store(out, record, progress);
        letEventsRun(progress);
    }
    result.problems = reader.problems();
    result.problemCount = reader.problemCount();
    return cards;
}

// One record for each row of a file with headings; `captions` holds one
// caption per column. Values keep their apostrophes and line breaks; a
// whole address in Address Line 1 fills the address fields the layout leaves
// (WholeAddressColumn). Returns the number of rows read, or -1 when the
// heading row is refused.
qint64 importCsvRows(ImportTextReader& text, const QStringList& captions, const AppState& state,
                     ImportedRecordStore& out, const ImportProgress& progress) {
    CsvRecordReader reader(text);
    QStringList headings;
    // The headings are read to get past them and to check them; the columns are matched by
    // position in `captions`, not by heading text.
    if (!reader.readHeadings(headings))
        return -1;
    const QList<FieldPlan> plan = planFields(captions, {}, CaptionRules::Delimited, state);
    QStringList columns;
    for (const FieldPlan& f : plan)
        columns << f.target.column;
    // Needs the columns of the whole layout before the first row, because what a whole address may
    // fill depends on what other columns fill.
    const WholeAddressColumn address(columns);
    ImportedRecord record;
    QStringList row;
    qint64 rows = 0;
    // Rows are counted even when they give no record. A file whose rows hold values only in
    // dropped columns therefore ends with a count of 0 records, not with the message for a file
    // without rows.
    while (reader.next(row, plan.size())) {
        ++rows;
        for (qsizetype i = 0; i < plan.size() && i < row.size(); ++i) {
            const FieldPlan& field = plan[i];
            const QString& value = row[i];
            if (value.isEmpty() || field.target.kind == FieldTarget::Kind::None)
                continue;
            record.markData();
            if (field.target.isFullName()) {
                record.setName(SplitFullName(value));
            } else if (field.target.column == Contact::column(Contact::AddressLine1)) {
                address.fill(record, value);
            } else {
                record.set(field.target.column, value);
            }
        }
        if (record.hasData())
            store(out, record, progress);
        letEventsRun(progress);
    }
    return rows;
}

// What a card file could not give, in one message: the first ten problems
// and how many more there were.
QString problemsMessage(const QStringList& problems, qint64 count) {
    // The list may already be cut to ten while the count runs on: 13 problems give ten lines and
    // "... and 3 more".
    QString text = QStringLiteral("These Cards Could Not Be Read And Were Left Out:");
    for (qsizetype i = 0; i < problems.size() && i < ShownProblems; ++i)
        text += QLatin1Char('\n') + problems[i];
    if (count > ShownProblems)
        text += QStringLiteral("\n... and %1 more").arg(count - ShownProblems);
    return text;
}

// The sentences after the count that say what was mended on the way.
QString mendedSentences(const TextImportResult& result) {
    QString text;
    if (result.nonUtf8Lines > 0)
        text += QStringLiteral("\n%1 Lines Had Bytes That Were Not UTF-8 And Were Read As "
                               "Windows-1252")
                    .arg(result.nonUtf8Lines);
    text += ControlCharactersSentence(result.controlRecords);
    return text;
}

// How a body ended when it did not end with the count: the message shown
// instead, and whether the file was refused before anything was stored.
struct BodyEnd {
    // Empty means that the record count is shown.
    QString instead;
    // When set, `instead` is shown alone and the requery is left out, as nothing was stored.
    bool refused = false;
};

using Body = std::function<BodyEnd(ImportTextReader& text, ImportedRecordStore& store,
                                   TextImportResult& result)>;

// Shared course of the four imports. The body reads from `text` and writes to the store; it
// returns a BodyEnd for an ordinary end and lets an EngineError pass through.
TextImportResult runTextImport(RecordOperations& ops, const QString& path,
                               ImportedRecordStore::Initials initials, const Body& body) {
    AppState& state = ops.state();
    Prompter& prompter = *state.prompter;
    TextImportResult result;
    // Optional, so that it can be ended before a message box opens, not at the end of the
    // function.
    std::optional<Hourglass> hourglass(std::in_place);

    ImportTextReader text(path);
    if (!text.isOpen()) {
        hourglass.reset();
        prompter.notify(QStringLiteral("Unable To Open ") + path +
                        QStringLiteral("\nPlease Re-Enter Filename"));
        result.end = TextImportEnd::Unreadable;
        return result;
    }

    // Keeps the error for later, so that its message is shown after the store has been destroyed
    // and the hourglass ended.
    std::optional<EngineError> failure;
    BodyEnd ended;
    try {
        ImportedRecordStore store(state, initials);
        try {
            ended = body(text, store, result);
            store.finish();
        } catch (const EngineError&) {
            // The store is gone once the outer handler runs, so the number of committed records is
            // saved here before the error goes on.
            result.imported = store.committed();
            throw;
        }
        result.imported = store.committed();
        result.controlRecords = store.recordsWithControlCharacters();
        result.nonUtf8Lines = text.nonUtf8Lines();
        // Stands inside the try, so an error while requerying ends the run as a failure, with the
        // counts above already set.
        if (!ended.refused)
            ops.RequeryAndRefind();
    } catch (const EngineError& e) {
        // The store has rolled back its open batch on the way here.
        failure = e;
    }
    hourglass.reset();

    if (!failure) {
        if (ended.refused) {
            prompter.notify(ended.instead);
            result.end = TextImportEnd::Refused;
            return result;
        }
        // Left-out cards are named first, so that the closing count is read with them in mind.
        if (!result.problems.isEmpty())
            prompter.ask(problemsMessage(result.problems, result.problemCount), Buttons::Ok,
                         Icon::Exclamation);
        const QString count = ended.instead.isEmpty() ? QString::number(result.imported) +
                                                            QStringLiteral(" Records Imported")
                                                      : ended.instead;
        prompter.ask(count + mendedSentences(result), Buttons::Ok, Icon::Information);
        return result;
    }
    // Tries to show the records of batches committed before the failure. A second error here is
    // dropped, because the first one is the one to report.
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
    // The return below is reached only when an endProgram handler is set and comes back; std::exit
    // does not return.
    if (state.endProgram)
        state.endProgram(1);
    else
        std::exit(1);
    return result;
}

} // namespace

// Works on a copy because QBuffer takes a pointer to a non-const array; the array is declared
// first so that it outlives the buffer. Lines are joined with nothing between them.
QString DecodeImportText(const QByteArray& bytes) {
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    ImportTextReader reader(buffer);
    QString text;
    QString line;
    while (reader.readLine(line, true) == ImportTextReader::Read::Line)
        text += line;
    return text;
}

// When the file cannot be opened, `text` keeps its old content. When reading fails later, it holds
// the part read so far and the result is false.
bool ReadImportText(const QString& path, QString& text) {
    ImportTextReader reader(path);
    if (!reader.isOpen())
        return false;
    text.clear();
    QString line;
    while (reader.readLine(line, true) == ImportTextReader::Read::Line)
        text += line;
    return !reader.failed();
}

TextImportResult RunDelimitedImport(RecordOperations& ops, const QString& path,
                                    const DelimitedLayout& layout, const ImportProgress& progress) {
    return runTextImport(
        ops, path, ImportedRecordStore::Initials::AsGiven,
        [&](ImportTextReader& text, ImportedRecordStore& store, TextImportResult&) {
            importLines(text, layout, ops.state(), store, progress);
            return BodyEnd{};
        });
}

// Of the four imports, this one alone asks the store for initials FromFirstName; the others use
// AsGiven.
TextImportResult RunFixedImport(RecordOperations& ops, const QString& path,
                                const FixedLayout& layout, const ImportProgress& progress) {
    return runTextImport(
        ops, path, ImportedRecordStore::Initials::FromFirstName,
        [&](ImportTextReader& text, ImportedRecordStore& store, TextImportResult&) {
            importBlocks(text, layout, ops.state(), store, progress);
            return BodyEnd{};
        });
}

TextImportResult RunCsvImport(RecordOperations& ops, const QString& path,
                              const QStringList& captions, const ImportProgress& progress) {
    return runTextImport(
        ops, path, ImportedRecordStore::Initials::AsGiven,
        [&](ImportTextReader& text, ImportedRecordStore& store, TextImportResult&) {
            const qint64 rows = importCsvRows(text, captions, ops.state(), store, progress);
            // A negative number means refused headings and skips the requery. Zero rows only
            // replaces the count and otherwise ends like a normal run.
            if (rows < 0)
                return BodyEnd{CsvHeadingsRefusedMessage(path), true};
            if (rows == 0)
                return BodyEnd{QStringLiteral("No Rows Were Found In ") + path};
            return BodyEnd{};
        });
}

TextImportResult RunVCardImport(RecordOperations& ops, const QString& path,
                                const ImportProgress& progress) {
    return runTextImport(
        ops, path, ImportedRecordStore::Initials::AsGiven,
        [&](ImportTextReader& text, ImportedRecordStore& store, TextImportResult& result) {
            const qint64 cards =
                importCards(text, QFileInfo(path).fileName(), ops.state(), store, progress, result);
            // importCards has filled in problemCount by now. A file with nothing but unreadable
            // cards therefore gets the list of problems and a count of 0 records, not this
            // message.
            if (cards == 0 && result.problemCount == 0)
                return BodyEnd{QStringLiteral("No Cards Were Found In ") + path};
            return BodyEnd{};
        });
}

} // namespace qb
