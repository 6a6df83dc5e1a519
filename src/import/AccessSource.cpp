#include "import/AccessSource.h"

#include "import/ReaderErrors.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cstdlib>
#include <cstring>
#include <mdbtools.h>
#include <vector>

namespace qb {

namespace {

// Long enough for any memo an address book can use; longer ones are cut here.
constexpr size_t kBindSize = 256 * 1024;

struct MdbCloser {
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
using MdbPtr = std::unique_ptr<MdbHandle, MdbCloser>;

// The properties of a catalog object (KKD or MR2): after a 4-byte mark,
// chunks of a 32-bit length (their head included) and a 16-bit type; a
// chunk of type 0x80 lists the property names, each a 16-bit length and
// the name; chunks of types 0 to 2 hold a block name and then properties,
// each a 16-bit length (its 8-byte head included), flags, data type, name
// number and value length, then the value.
bool wellFormedProperties(const QByteArray& blob) {
    const auto* b = reinterpret_cast<const uchar*>(blob.constData());
    const qsizetype size = blob.size();
    if (size < 4 || (!blob.startsWith(QByteArrayView("KKD\0", 4)) &&
                     !blob.startsWith(QByteArrayView("MR2\0", 4))))
        return true; // libmdb passes over properties of another kind
    for (qsizetype pos = 4; pos < size;) {
        if (size - pos < 6)
            return false;
        const qint64 length = qFromLittleEndian<quint32>(b + pos);
        const int type = qFromLittleEndian<quint16>(b + pos + 4);
        if (length < 6 || length > size - pos)
            return false;
        const uchar* chunk = b + pos + 6;
        const qsizetype chunkSize = qsizetype(length) - 6;
        if (type == 0x80) {
            for (qsizetype at = 0; at < chunkSize;) {
                if (chunkSize - at < 2)
                    return false;
                at += 2 + qFromLittleEndian<quint16>(chunk + at);
                if (at > chunkSize)
                    return false;
            }
        } else if (type <= 2) {
            if (chunkSize < 6)
                return false;
            for (qsizetype at = 6 + qFromLittleEndian<quint16>(chunk + 4); at < chunkSize;) {
                if (chunkSize - at < 8)
                    return false;
                const int recordLength = qFromLittleEndian<quint16>(chunk + at);
                if (recordLength < 8 || recordLength > chunkSize - at)
                    return false;
                at += recordLength;
            }
        }
        pos += qsizetype(length);
    }
    return true;
}

// libmdb reads the properties of each table (the LvProp column of the
// catalog, MSysObjects) with its catalog and trusts them: a property whose
// length is zero keeps it reading and allocating for ever. They are read
// here first, as libmdb reads them but never past the file's length (its
// mdb_ole_read_full follows a chain of pages without a bound), and checked.
void checkTableProperties(MdbHandle* mdb, const QString& path) {
    MdbCatalogEntry catalog{};
    catalog.mdb = mdb;
    catalog.object_type = MDB_TABLE;
    catalog.table_pg = 2;
    qstrncpy(catalog.object_name, "MSysObjects", sizeof catalog.object_name);
    MdbTableDef* def = mdb_read_table(&catalog);
    if (!def)
        return; // libmdb finds no catalog either, and says so
    std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)> owner(def, mdb_free_tabledef);
    if (!mdb_read_columns(def))
        return;
    // Bound values are written up to the bind size, whatever their column.
    std::vector<char> type(kBindSize + 1);
    std::vector<char> props(qMax<size_t>(kBindSize, MDB_BIND_SIZE * 64) + 1);
    int propsLength = 0;
    if (mdb_bind_column_by_name(def, const_cast<gchar*>("Type"), type.data(), nullptr) == -1)
        return;
    const int propsColumn =
        mdb_bind_column_by_name(def, const_cast<gchar*>("LvProp"), props.data(), &propsLength);
    if (propsColumn == -1)
        return;
    auto* column = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, propsColumn - 1));
    const qint64 fileSize = QFileInfo(path).size();
    mdb_rewind_table(def);
    while (mdb_fetch_row(def)) {
        if (std::atoi(type.data()) != MDB_TABLE || propsLength <= 0)
            continue;
        char head[MDB_MEMO_OVERHEAD];
        std::memcpy(head, props.data(), sizeof head);
        QByteArray blob(props.data(), qsizetype(mdb_ole_read(mdb, column, head, props.size())));
        // No value holds more bytes than the file: a longer chain loops.
        while (const size_t length = mdb_ole_read_next(mdb, column, head)) {
            blob.append(props.data(), qsizetype(qMin(length, props.size())));
            if (blob.size() > fileSize)
                throw readerNotValid(path, QStringLiteral("its list of tables is damaged"));
        }
        if (!wellFormedProperties(blob))
            throw readerNotValid(path, QStringLiteral("its list of tables is damaged"));
    }
}

MdbPtr openMdb(const QString& path) {
    MdbPtr mdb(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
    if (!mdb)
        throw readerNotValid(path, QStringLiteral("it cannot be opened as an Access database"));
    mdb_set_bind_size(mdb.get(), kBindSize);
    mdb_set_date_fmt(mdb.get(), "%Y-%m-%d %H:%M:%S");
    mdb_set_shortdate_fmt(mdb.get(), "%Y-%m-%d");
    checkTableProperties(mdb.get(), path);
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE))
        throw readerNotValid(path, QStringLiteral("its list of tables cannot be read"));
    return mdb;
}

// User tables: system tables carry an attribute of the mask 0x80000002, and
// Access's own tables are named MSys...
bool isUserTable(const MdbCatalogEntry* entry) {
    if (entry->object_type != MDB_TABLE)
        return false;
    if (quint32(entry->flags) & 0x80000002u)
        return false;
    return qstrnicmp(entry->object_name, "MSys", 4) != 0;
}

void listTables(const QString& path, FrameWriter& out) {
    const MdbPtr mdb = openMdb(path);
    QStringList names;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        const auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (isUserTable(entry))
            names << QString::fromUtf8(entry->object_name);
    }
    out.write(names);
}

// Drops the zeros after the second decimal of Access's four-place currency.
QString moneyText(QString text) {
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0)
        while (text.size() > point + 3 && text.endsWith(QLatin1Char('0')))
            text.chop(1);
    return text;
}

QString valueText(int type, const char* bound, int length) {
    if (length <= 0)
        return {}; // null
    const QString text = QString::fromUtf8(bound, qstrnlen(bound, size_t(length)));
    switch (type) {
    case MDB_BOOL:
        return text == QLatin1String("0") ? QStringLiteral("No") : QStringLiteral("Yes");
    case MDB_MONEY:
        return moneyText(text);
    case MDB_DATETIME:
        return text.endsWith(QLatin1String(" 00:00:00")) ? text.chopped(9) : text;
    case MDB_OLE:
    case MDB_BINARY:
    case MDB_COMPLEX:
        return {}; // pictures, documents, attachments: nothing a text column can hold
    default:
        return text;
    }
}

void readTable(const QString& path, const QString& table, FrameWriter& out) {
    const MdbPtr mdb = openMdb(path);
    const QByteArray wanted = table.toUtf8();
    MdbCatalogEntry* found = nullptr;
    for (unsigned i = 0; i < mdb->num_catalog && !found; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && wanted == entry->object_name)
            found = entry;
    }
    if (!found)
        throw readerCannotOpen(path, QStringLiteral("it holds no table named %1").arg(table));
    MdbTableDef* def = mdb_read_table(found);
    if (!def)
        throw readerNotValid(path, QStringLiteral("the table %1 cannot be read").arg(table));
    std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)> owner(def, mdb_free_tabledef);
    if (!mdb_read_columns(def) || def->num_cols == 0)
        throw readerNotValid(path, QStringLiteral("the columns of %1 cannot be read").arg(table));

    const unsigned count = def->num_cols;
    QStringList names;
    std::vector<int> types(count);
    std::vector<std::vector<char>> buffers(count, std::vector<char>(kBindSize + 1));
    std::vector<int> lengths(count);
    for (unsigned i = 0; i < count; ++i) {
        const auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i));
        names << QString::fromUtf8(col->name);
        types[i] = col->col_type;
        mdb_bind_column(def, int(i) + 1, buffers[i].data(), &lengths[i]);
    }
    out.write(names);
    mdb_rewind_table(def);
    QStringList values;
    while (mdb_fetch_row(def)) {
        values.clear();
        for (unsigned i = 0; i < count; ++i)
            values << valueText(types[i], buffers[i].data(), lengths[i]);
        out.write(values);
    }
}

} // namespace

AccessSource::AccessSource(const QString& path) : path_(path) {
    checkFirstPage();
    IsolatedReader reader(path, [path](FrameWriter& out) { listTables(path, out); });
    if (!reader.next(tables_))
        throw readerNotValid(path, QStringLiteral("its list of tables cannot be read"));
}

// The first page names the engine and its version, and the file is made of
// whole pages: a file cut short, or not an Access file at all, is refused
// before libmdb reads it.
void AccessSource::checkFirstPage() {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        throw readerCannotOpen(path_, file.errorString());
    const QByteArray head = file.read(0x20);
    const qint64 size = file.size();
    if (head.size() < 0x20 || !head.startsWith(QByteArrayView("\x00\x01\x00\x00", 4)) ||
        (head.mid(4, 16) != QByteArrayView("Standard Jet DB\0", 16) &&
         head.mid(4, 16) != QByteArrayView("Standard ACE DB\0", 16)))
        throw readerNotValid(path_, QStringLiteral("it does not begin as an Access database"));
    const int version = uchar(head.at(0x14));
    const qint64 pageSize = version == 0 ? 2048 : 4096;
    if (size % pageSize != 0 || size < 3 * pageSize)
        throw readerNotValid(path_, QStringLiteral("the file is cut short (%1 bytes)").arg(size));
}

void AccessSource::openTable(const QString& table) {
    if (!tables_.contains(table))
        throw readerCannotOpen(path_, QStringLiteral("it holds no table named %1").arg(table));
    table_ = table;
    columns_.clear();
    startTable();
}

void AccessSource::startTable() {
    rows_.reset();
    const QString path = path_;
    const QString table = table_;
    rows_ = std::make_unique<IsolatedReader>(
        path, [path, table](FrameWriter& out) { readTable(path, table, out); });
    QStringList names;
    if (!rows_->next(names))
        throw readerNotValid(path_, QStringLiteral("the columns of %1 cannot be read").arg(table));
    columns_ = names;
}

bool AccessSource::nextRow(QStringList& values) {
    if (!rows_)
        throw readerCannotOpen(path_, QStringLiteral("no table is open"));
    return rows_->next(values);
}

void AccessSource::rewind() {
    if (!table_.isEmpty())
        startTable();
}

} // namespace qb
