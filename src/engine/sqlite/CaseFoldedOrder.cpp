#include "engine/sqlite/CaseFoldedOrder.h"

#include "engine/sqlite/SqliteStatement.h"
#include "engine/sqlite/TextCollation.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <sqlite3.h>
#include <string>

namespace qb {

// One value as SQLite orders it: null, then numbers, then texts, then blobs.
struct CaseFoldedOrder::SortValue {
    int rank = 0; // 0 null, 1 number, 2 text, 3 blob
    bool real = false;
    qint64 integer = 0;
    double number = 0;
    std::string bytes;
};

namespace {

using SortValue = CaseFoldedOrder::SortValue;

SortValue readValue(sqlite3_stmt* st, int column) {
    SortValue v;
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_INTEGER:
        v.rank = 1;
        v.integer = sqlite3_column_int64(st, column);
        v.number = double(v.integer);
        break;
    case SQLITE_FLOAT:
        v.rank = 1;
        v.real = true;
        v.number = sqlite3_column_double(st, column);
        break;
    case SQLITE_TEXT: {
        v.rank = 2;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
        v.bytes.assign(text ? text : "", size_t(sqlite3_column_bytes(st, column)));
        break;
    }
    case SQLITE_BLOB: {
        v.rank = 3;
        const auto* blob = static_cast<const char*>(sqlite3_column_blob(st, column));
        v.bytes.assign(blob ? blob : "", size_t(sqlite3_column_bytes(st, column)));
        break;
    }
    default:
        break;
    }
    return v;
}

// One value as compared: a SortValue's or a packed one's parts.
struct ValueView {
    int rank;
    bool real;
    qint64 integer;
    double number;
    const char* bytes;
    size_t size;
};

ValueView view(const SortValue& v) {
    return {v.rank, v.real, v.integer, v.number, v.bytes.data(), v.bytes.size()};
}

int compareValues(const ValueView& a, const ValueView& b, bool foldCase) {
    if (a.rank != b.rank)
        return a.rank < b.rank ? -1 : 1;
    switch (a.rank) {
    case 1:
        if (!a.real && !b.real)
            return a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
        return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    case 2:
    case 3: {
        if (a.rank == 2 && foldCase)
            return textrules::compareIgnoringCase(a.bytes, int(a.size), b.bytes, int(b.size));
        const int c = std::memcmp(a.bytes, b.bytes, std::min(a.size, b.size));
        if (c != 0)
            return c;
        return a.size < b.size ? -1 : (a.size > b.size ? 1 : 0);
    }
    default:
        return 0;
    }
}

// The order of two rows by the terms, compareTerm(t, foldCase) comparing
// their values of term t: < 0, 0 or > 0.
template <typename CompareTerm>
int compareByTerms(const std::vector<jetsql::SortTerm>& terms, const CompareTerm& compareTerm) {
    for (size_t t = 0; t < terms.size(); ++t) {
        int c = compareTerm(t, terms[t].text);
        if (terms[t].descending)
            c = -c;
        if (c != 0)
            return c;
    }
    return 0;
}

// Sort values kept in 16 bytes each, their texts one after another in one
// buffer.
class PackedValues {
public:
    void add(const SortValue& v) {
        Slot slot;
        slot.rank = quint8(v.rank);
        slot.real = v.real;
        if (v.rank == 1 && v.real) {
            slot.number = v.number;
        } else if (v.rank == 1) {
            slot.integer = v.integer;
        } else if (v.rank >= 2) {
            slot.text = {quint32(bytes_.size()), quint32(v.bytes.size())};
            bytes_ += v.bytes;
        }
        slots_.push_back(slot);
    }
    // As compareValues compares the values added as a and b.
    int compare(size_t a, size_t b, bool foldCase) const {
        return compareValues(view(slots_[a]), view(slots_[b]), foldCase);
    }

private:
    struct Slot {
        union {
            qint64 integer;
            double number;
            struct {
                quint32 offset;
                quint32 size;
            } text;
        };
        quint8 rank = 0;
        bool real = false;
        Slot() : integer(0) {}
    };
    // Only the union's member the slot's rank set is read.
    ValueView view(const Slot& s) const {
        ValueView v{s.rank, s.real, 0, 0, nullptr, 0};
        if (s.rank == 1 && s.real) {
            v.number = s.number;
        } else if (s.rank == 1) {
            v.integer = s.integer;
            v.number = double(s.integer);
        } else if (s.rank >= 2) {
            v.bytes = bytes_.data() + s.text.offset;
            v.size = s.text.size;
        }
        return v;
    }

    std::vector<Slot> slots_;
    std::string bytes_;
};

} // namespace

int CaseFoldedOrder::compareRows(const SortValue* a, const SortValue* b) const {
    return compareByTerms(terms_, [&](size_t t, bool foldCase) {
        return compareValues(view(a[t]), view(b[t]), foldCase);
    });
}

QVector<qint64> CaseFoldedOrder::keys(SqliteStatement& st) const {
    const size_t n = terms_.size();
    sqlite3_stmt* h = st.handle();
    // Each row is compared with the one before as it is read and only the
    // keys are kept: in the usual case SQLite's order is already final.
    QVector<qint64> keys;
    std::vector<SortValue> previous(n), current(n);
    bool inOrder = true;
    while (st.step()) {
        keys.append(st.int64(0));
        for (size_t t = 0; t < n; ++t)
            current[t] = readValue(h, int(t) + 1);
        if (keys.size() > 1 && compareRows(previous.data(), current.data()) > 0) {
            inOrder = false;
            break;
        }
        std::swap(previous, current);
    }
    if (inOrder)
        return keys;

    // A row out of place: read the rows again with their values, kept
    // packed (a large file has a million of them), and sort them.
    st.reset();
    keys.clear();
    PackedValues values;
    while (st.step()) {
        keys.append(st.int64(0));
        for (size_t t = 0; t < n; ++t)
            values.add(readValue(h, int(t) + 1));
    }
    std::vector<quint32> order(size_t(keys.size()));
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
        return compareByTerms(terms_, [&](size_t t, bool foldCase) {
                   return values.compare(size_t(a) * n + t, size_t(b) * n + t, foldCase);
               }) < 0;
    });
    QVector<qint64> sorted;
    sorted.reserve(keys.size());
    for (quint32 i : order)
        sorted.append(keys[i]);
    return sorted;
}

} // namespace qb
