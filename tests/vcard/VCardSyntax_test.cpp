// What the writing half of the line syntax makes, the reading half undoes.
#include "vcard/VCardSyntax.h"

#include <gtest/gtest.h>

namespace qb::test {
namespace {

// The logical lines VCardLines joins from `text` split at CR LF.
QList<QByteArray> logicalLines(const QByteArray& text) {
    QList<QByteArray> physical = text.split('\n');
    for (QByteArray& l : physical)
        if (l.endsWith('\r'))
            l.chop(1);
    qsizetype next = 0;
    VCardLines lines([&](QByteArray& line) {
        if (next == physical.size())
            return false;
        line = physical[next++];
        return true;
    });
    QList<QByteArray> out;
    VCardLines::Line line;
    while (lines.next(line))
        out << line.text;
    return out;
}

// Folded at 75 octets, never inside a character, and unfolded to the line
// it was.
TEST(VCardSyntax, FoldedLinesUnfoldToWhatWasWritten) {
    const QString cases[] = {
        QStringLiteral("NOTE:short"),
        QStringLiteral("NOTE:") + QString(75 - 5, QLatin1Char('x')), // exactly 75 octets
        QStringLiteral("NOTE:") + QString(71, QLatin1Char('x')),     // one over
        QStringLiteral("NOTE:") + QString(300, QLatin1Char('a')),
        QStringLiteral("NOTE:") + QString(120, QChar(0x00E9)), // two octets each
        QStringLiteral("NOTE:") + QString(90, QChar(0x65E5)),  // three octets each
        QStringLiteral("NOTE:") + QString::fromUtf8("🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂"
                                                    "🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂"),
    };
    for (const QString& line : cases) {
        QByteArray folded;
        AppendFoldedVCardLine(folded, line);
        ASSERT_TRUE(folded.endsWith("\r\n")) << line.toStdString();
        const QList<QByteArray> physical = folded.chopped(2).split('\n');
        for (qsizetype i = 0; i < physical.size(); ++i) {
            const QByteArray octets = i + 1 < physical.size() ? physical[i].chopped(1) // its CR
                                                              : physical[i];
            EXPECT_LE(octets.size(), 75) << line.toStdString();
            EXPECT_EQ(i > 0, octets.startsWith(' ')) << line.toStdString();
            const QByteArray text = i > 0 ? octets.mid(1) : octets;
            EXPECT_EQ(QString::fromUtf8(text).toUtf8(), text)
                << "cut inside a character: " << line.toStdString();
        }
        EXPECT_EQ(logicalLines(folded), QList<QByteArray>{line.toUtf8()}) << line.toStdString();
    }
}

// Escaped values come back as they were (line ends as line feeds), and a
// structured value's components split where they were joined.
TEST(VCardSyntax, EscapedTextUnescapesToWhatWasWritten) {
    const struct {
        const char* text;
        const char* read; // after the round trip
    } cases[] = {
        {"plain", "plain"},
        {"Smith, Jones; and Co", "Smith, Jones; and Co"},
        {"back\\slash\\n not a break", "back\\slash\\n not a break"},
        {"one\ntwo", "one\ntwo"},
        {"one\r\ntwo\rthree", "one\ntwo\nthree"},
        {"", ""},
        {"ends in a backslash\\", "ends in a backslash\\"},
        {"http://example.com:80", "http://example.com:80"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString escaped = EscapeVCardText(text);
        EXPECT_EQ(UnescapeVCardText(escaped), QString::fromUtf8(c.read)) << c.text;
        const QStringList parts =
            VCardComponents(escaped + QLatin1Char(';') + escaped + QLatin1Char(';'), false);
        EXPECT_EQ(parts,
                  (QStringList{QString::fromUtf8(c.read), QString::fromUtf8(c.read), QString()}))
            << c.text;
    }
}

// A written property reads back as the same name and text.
TEST(VCardSyntax, WrittenPropertiesParseBack) {
    const QString value = QStringLiteral("Line one\nLine two, with; all \\ of it 日本語");
    QByteArray out;
    AppendFoldedVCardLine(out, QStringLiteral("NOTE:") + EscapeVCardText(value).repeated(3));
    const QList<QByteArray> lines = logicalLines(out);
    ASSERT_EQ(lines.size(), 1);
    const std::optional<VCardProperty> p = ParseVCardProperty(lines[0], 1);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->name, QStringLiteral("NOTE"));
    EXPECT_EQ(UnescapeVCardText(p->text().value_or(QString())), value.repeated(3));
}

} // namespace
} // namespace qb::test
