#pragma once

#include "engine/EngineError.h"
#include "import/ExternalSource.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace qb::test {

// Helpers shared by the external-database reader tests.

inline QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Every row of the open table, from the first.
inline std::vector<QStringList> readAllRows(ExternalSource& source) {
    std::vector<QStringList> rows;
    QStringList values;
    while (source.nextRow(values))
        rows.push_back(values);
    return rows;
}

// Opens a file and reads every row of every table; the EngineError number of
// the first failure, or 0 when everything read.
inline int readEverything(ExternalFormat format, const QString& path) {
    try {
        auto source = OpenExternalSource(format, path);
        for (const QString& table : source->tableNames()) {
            source->openTable(table);
            (void)source->columnNames();
            readAllRows(*source);
        }
        return 0;
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.description().contains(path.section(QLatin1Char('/'), -1)))
            << "the message names no file: " << e.description().toStdString();
        return e.number();
    }
}

} // namespace qb::test

#define QB_REQUIRE_FIXTURES(sub)                                                                   \
    const QString fixtures = ::qb::test::fixturesDir();                                            \
    if (fixtures.isEmpty() || !QFile::exists(fixtures + QStringLiteral("/" sub)))                  \
    GTEST_SKIP() << "sample files not found (../shared/fixtures/" sub "); set QUILLBOX_FIXTURES"
