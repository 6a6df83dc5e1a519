// The packed lines against a plain list of the same lines: every line (and
// its last field alone) reads back exactly (Latin-1, other characters, a lone surrogate, empty
// lines, lines longer than a block) through appends and removals anywhere.
#include "core/PackedLines.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace qb::test {
namespace {

void expectSame(const PackedLines& packed, const QStringList& lines) {
    ASSERT_EQ(packed.size(), lines.size());
    for (int row = 0; row < lines.size(); ++row) {
        ASSERT_EQ(packed.at(row), lines.at(row)) << row;
        // The last field read alone (a run of nine blanks is packed with a
        // length that is a tab's code).
        const qsizetype tab = lines.at(row).lastIndexOf(QLatin1Char('\t'));
        const QString field = packed.afterLast(row, QLatin1Char('\t'));
        ASSERT_EQ(field.isNull(), tab < 0) << row;
        if (tab >= 0) {
            ASSERT_EQ(field, lines.at(row).mid(tab + 1)) << row;
        }
    }
}

// Line i of a long list: mostly Latin-1 record lines, some with characters
// beyond it, some empty, one far longer than a block.
QString sampleLine(int i) {
    if (i % 97 == 0)
        return QString();
    if (i == 2500)
        return QString(70000, QLatin1Char('x')) + QString::number(i);
    QString line = QStringLiteral("Sm\u00eeth%1,  Mary\tAcme %2\t555 %1\t\t%1").arg(i).arg(i % 13);
    if (i % 10 == 3)
        line += QStringLiteral("\u0141\u00f3d\u017a \u4e2d");
    if (i % 500 == 7)
        line += QChar(0xd800); // half a surrogate pair, as a cut might leave it
    // Padding as cells have it, runs longer than a unit can count, and zero
    // characters, alone and beside blanks.
    if (i % 7 == 2)
        line = QStringLiteral("Smith,  Mary") + QString(i % 40, QLatin1Char(' ')) + line +
               QString(3, QLatin1Char(' '));
    if (i % 11 == 5)
        line += QString(70000 + i % 300, QLatin1Char(' ')) + QChar(0) + QStringLiteral("  ") +
                QChar(0) + QChar(0) + QString(256, QLatin1Char(' ')) + QChar(0);
    return line;
}

TEST(PackedLinesTest, LinesReadBackExactlyThroughAppendsAndRemovals) {
    PackedLines packed;
    QStringList lines;
    for (int i = 0; i < 6000; ++i) {
        packed.append(sampleLine(i));
        lines << sampleLine(i);
    }
    expectSame(packed, lines);

    // The last, the first, one inside a block, the long one, and enough at
    // one place to empty whole blocks.
    auto remove = [&](int row) {
        packed.removeAt(row);
        lines.removeAt(row);
    };
    for (int row : {int(lines.size()) - 1, 0, 1234})
        remove(row);
    remove(int(lines.indexOf(sampleLine(2500))));
    expectSame(packed, lines);
    for (int n = 0; n < 3000; ++n)
        remove(1000);
    expectSame(packed, lines);

    // Appending goes on after removals at the end.
    while (lines.size() > 10)
        remove(int(lines.size()) - 1);
    for (int i = 0; i < 50; ++i) {
        packed.append(sampleLine(i + 7));
        lines << sampleLine(i + 7);
    }
    expectSame(packed, lines);

    packed.clear();
    EXPECT_TRUE(packed.isEmpty());
    packed.append(QStringLiteral("again"));
    expectSame(packed, {QStringLiteral("again")});
}

TEST(PackedLinesTest, ReorderedLinesReadBackInTheNewOrderThroughAppendsAndRemovals) {
    // Lines added in one order and shown in another, as a list made from
    // rows read in file order is; then reordered once more.
    PackedLines packed;
    std::vector<int> order;
    for (int i = 0; i < 6000; ++i) {
        packed.append(sampleLine(i));
        order.push_back((i * 2957) % 6000); // every row once, scattered
    }
    QStringList lines;
    for (int place : order)
        lines << sampleLine(place);
    packed.reorder(order);
    expectSame(packed, lines);

    std::vector<int> reversed;
    for (int row = 5999; row >= 0; --row)
        reversed.push_back(row);
    packed.reorder(reversed);
    std::reverse(lines.begin(), lines.end());
    expectSame(packed, lines);

    for (int row : {5999, 0, 1234, 1234, 3000})
        packed.removeAt(row), lines.removeAt(row);
    for (int i = 0; i < 20; ++i)
        packed.append(sampleLine(i + 3)), lines << sampleLine(i + 3);
    expectSame(packed, lines);
    while (!lines.isEmpty())
        packed.removeAt(0), lines.removeAt(0);
    expectSame(packed, lines);
    packed.append(QStringLiteral("again"));
    expectSame(packed, {QStringLiteral("again")});
}

} // namespace
} // namespace qb::test
