#pragma once

#include "data/RecordTestFixture.h"

#include <QFile>
#include <QList>
#include <QPair>

namespace qb::test {

// A database of contacts for the tests of written files (exports, mail
// merge): contacts are stored with the columns given, numbered on from the
// Header, whose count moves with them, as saving them one by one would.
class OutputTest : public RecordTest {
protected:
    using Fields = QList<QPair<QString, QString>>;

    // Stores one contact and returns its record number.
    int addContact(const Fields& fields) {
        const int number = header(QStringLiteral("Next_Record_Number"));
        QString columns = QStringLiteral("Record_Number");
        QString marks = QStringLiteral("?");
        QVariantList values{number};
        for (const auto& [column, value] : fields) {
            columns += QLatin1Char(',') + column;
            marks += QStringLiteral(",?");
            values << value;
        }
        state.db->BeginTrans();
        state.db->Execute(
            QStringLiteral("INSERT INTO Records (%1) VALUES (%2)").arg(columns, marks), values);
        state.db->Execute(QStringLiteral("UPDATE Header SET Record_Count = Record_Count + 1, "
                                         "Next_Record_Number = Next_Record_Number + 1"));
        state.db->CommitTrans();
        state.mainRs->Requery();
        ops->refreshHeaderCounters();
        return number;
    }

    // A path in the test's folder.
    QString outPath(const QString& name) const { return root() + QLatin1Char('/') + name; }

    static QByteArray bytesOf(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray("<missing>");
        return f.readAll();
    }
    // The lines of a file, split at carriage return and line feed.
    static QList<QByteArray> linesOf(const QString& path) {
        QList<QByteArray> lines = bytesOf(path).split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        for (QByteArray& line : lines) {
            EXPECT_TRUE(line.endsWith('\r')) << line.constData();
            line.chop(1);
        }
        return lines;
    }
};

} // namespace qb::test
