// Inputs with which the fuzz targets of this folder once found a fault, kept
// in regressions/<target>/ and run through the same readers the same way:
// each must end quickly with a clear outcome.
#include "engine/EngineError.h"
#include "import/AccessSource.h"
#include "import/ImportTextReader.h"
#include "import/ParadoxSource.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

namespace qb::test {
namespace {

QByteArray regressionInput(const QString& name) {
    QFile f(QStringLiteral(QUILLBOX_FUZZ_REGRESSIONS) + QLatin1Char('/') + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

class FuzzRegressionTest : public TestEnv {
protected:
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = root() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

// Paradox tables whose list of data blocks, as pxlib follows it, never ends
// made pxlib loop until the reader's child process was killed as hung; the
// header check refuses them at once. In the first the list leads back to
// itself; the others hold a key in their header (two bytes of CONTACTS.DB
// and STATES.DB changed), so pxlib decrypts their plain blocks and follows
// the noise.
TEST_F(FuzzRegressionTest, ParadoxBlockListsThatNeverEnd) {
    for (const char* name : {"block-list-loop", "key-in-data-header", "key-in-first-header"}) {
        SCOPED_TRACE(name);
        const QByteArray input = regressionInput(QStringLiteral("paradox_fuzz/") + name);
        ASSERT_GE(input.size(), 2);
        const int tableLength = uchar(input[0]) | uchar(input[1]) << 8;
        const QString path = write(QStringLiteral("t.db"), input.mid(2, tableLength));
        write(QStringLiteral("t.mb"), input.mid(2 + tableLength));
        QElapsedTimer timer;
        timer.start();
        try {
            ParadoxSource source(path);
            source.openTable(QStringLiteral("t"));
            QStringList values;
            while (source.nextRow(values)) {
            }
            ADD_FAILURE() << "the damaged table was read";
        } catch (const EngineError& e) {
            EXPECT_EQ(e.number(), err::UnrecognizedFormat);
            EXPECT_EQ(e.description(), QDir::toNativeSeparators(path) +
                                           " is not a valid database file: its list of blocks is "
                                           "damaged");
        }
        EXPECT_LT(timer.elapsed(), 10000);
    }
}

// An Access database whose catalog gives a table a property of length zero
// (one byte of overflowTestV1997.mdb changed) made libmdb read that property
// again and again, allocating each time, until the reader's child process
// was killed as hung; the catalog check refuses it at once.
TEST_F(FuzzRegressionTest, AccessTablePropertyOfLengthZero) {
    const QString path =
        write(QStringLiteral("t.mdb"),
              regressionInput(QStringLiteral("access_fuzz/property-of-length-zero")));
    QElapsedTimer timer;
    timer.start();
    try {
        AccessSource source(path);
        ADD_FAILURE() << "the damaged database was opened";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.number(), err::UnrecognizedFormat);
        EXPECT_EQ(e.description(), QDir::toNativeSeparators(path) +
                                       " is not a valid database file: its list of tables is "
                                       "damaged");
    }
    EXPECT_LT(timer.elapsed(), 10000);
}

// A piece of a fixed-length file that began with the bytes of U+FEFF (not
// at the start of the file) lost that character, so every later block moved
// by one; the reader even handed over an empty piece.
TEST_F(FuzzRegressionTest, FixedLengthPieceStartingWithZeroWidthNoBreakSpace) {
    const QByteArray input = regressionInput(QStringLiteral("text_fixed_fuzz/feff-at-piece-start"));
    ASSERT_GE(input.size(), 2);
    const qsizetype pieceBytes = 1 + uchar(input[0]);
    ImportTextReader reader(write(QStringLiteral("t.txt"), input.mid(2)));
    ASSERT_TRUE(reader.isOpen());
    QString piece;
    QString text;
    while (reader.readPiece(piece, pieceBytes)) {
        EXPECT_FALSE(piece.isEmpty());
        text += piece;
    }
    // 8 bytes and 7 bytes read as Windows-1252, then U+FEFF in UTF-8.
    EXPECT_EQ(text.size(), 16);
    EXPECT_TRUE(text.endsWith(QChar(0xFEFF)));
}

// A file that holds nothing but a byte-order mark gave one empty piece
// before its end.
TEST_F(FuzzRegressionTest, FixedLengthFileOfOnlyAByteOrderMark) {
    const QByteArray input =
        regressionInput(QStringLiteral("text_fixed_fuzz/only-byte-order-mark"));
    ASSERT_GE(input.size(), 2);
    ImportTextReader reader(write(QStringLiteral("t.txt"), input.mid(2)));
    ASSERT_TRUE(reader.isOpen());
    QString piece;
    EXPECT_FALSE(reader.readPiece(piece, 1 + uchar(input[0])));
    EXPECT_TRUE(piece.isEmpty());
}

} // namespace
} // namespace qb::test
