/*
 * Checks how text becomes Windows-1252 bytes and how AnsiTextFile puts them on disk. toWindows1252
 * writes a question mark for a character the code page lacks and reports the loss. AnsiTextFile
 * collects its output under a temporary name, and commit gives it the real one; a file dropped
 * before that leaves the old one in place. open comes before the writes, and when it fails commit
 * fails too.
 */
#include "core/AnsiTextFile.h"
#include "core/Windows1252.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

namespace qb::test {
namespace {

TEST(Windows1252, EveryCharacterOfTheCodePageIsOneByte) {
    const struct {
        QString text;
        QByteArray bytes;
        bool lossy;
    } cases[] = {
        {QStringLiteral("Smith"), "Smith", false},
        {QStringLiteral("Müller Ærø ÿ"), "M\xFCller \xC6r\xF8 \xFF", false},
        {QStringLiteral("€ „quote“ – — … ™ Œ š Ÿ"),
         "\x80 \x84quote\x93 \x96 \x97 \x85 \x99 \x8C \x9A \x9F", false},
        {QStringLiteral("Ωmega"), "?mega", true},
        {QStringLiteral("Иван"), "????", true},
        {QString::fromUtf8("smile \xF0\x9F\x98\x80!"), "smile ?!", true}, // one "?" for one emoji
        {QString(QChar(0x81)), "?", true}, // a C1 control the code page has no byte for
        {QString(), "", false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected result, so a conversion that leaves the flag
        // unset fails for lossy and lossless text alike.
        bool lossy = !c.lossy;
        EXPECT_EQ(toWindows1252(c.text, -1, &lossy), c.bytes) << qPrintable(c.text);
        EXPECT_EQ(lossy, c.lossy) << qPrintable(c.text);
    }
}

TEST(Windows1252, CuttingCountsCharactersNotCodeUnits) {
    // Each emoji is two UTF-16 code units, so the text has five characters in seven units. A limit
    // of 3 takes both emoji and the a; counted in units it would cut the second emoji in half.
    const QString text = QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80"
                                           "abc");
    EXPECT_EQ(toWindows1252(text, 3), QByteArray("??a"));
    bool lossy = true;
    EXPECT_EQ(toWindows1252(QStringLiteral("abcΩ"), 3, &lossy), QByteArray("abc"));
    EXPECT_FALSE(lossy); // the character cut off is not written at all
}

class AnsiTextFileTest : public TestEnv {
protected:
    QString path() const { return root() + QStringLiteral("/out.txt"); }
    static QByteArray read(const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Hidden files are listed too, so a leftover temporary file whose name starts with a dot would
    // show up.
    QStringList folderEntries() const {
        return QDir(root()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

TEST_F(AnsiTextFileTest, NothingBearsTheNameUntilTheFileIsWhole) {
    AnsiTextFile file(path());
    ASSERT_TRUE(file.open());
    file.writeValue(QStringLiteral("Zürich"));
    file.writeRaw("\r\n");
    // The omega becomes a question mark and the two characters are filled with blanks to five.
    // Only this value counts as lossy, since the code page has the ü of the first.
    file.writeValue(QStringLiteral("Ωx"), 5, 5);
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_TRUE(QFile::exists(file.temporaryPath()));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(read(path()), QByteArray("Z\xFCrich\r\n?x   "));
    EXPECT_EQ(file.lossyValues(), 1);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("out.txt")});
}

TEST_F(AnsiTextFileTest, DiscardedFileLeavesTheOldOneAndNoTemporaryFile) {
    QFile old(path());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    {
        AnsiTextFile file(path());
        ASSERT_TRUE(file.open());
        file.writeValue(QStringLiteral("new"));
        // Dropped without commit, as when the program stops half way.
    }
    EXPECT_EQ(read(path()), QByteArray("old"));
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("out.txt")});
}

TEST_F(AnsiTextFileTest, ReplacedFileKeepsItsPermissions) {
    QFile old(path());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    // Set by chmod because the mode a new file gets depends on the umask.
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0664), 0);
    AnsiTextFile file(path());
    ASSERT_TRUE(file.open());
    file.writeValue(QStringLiteral("x"));
    ASSERT_TRUE(file.commit());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0664u);
}

TEST_F(AnsiTextFileTest, FolderThatDoesNotExistFailsWithItsError) {
    AnsiTextFile file(root() + QStringLiteral("/missing/out.txt"));
    EXPECT_FALSE(file.open());
    EXPECT_EQ(file.errorNumber(), ENOENT);
    EXPECT_FALSE(file.errorText().isEmpty());
    EXPECT_FALSE(file.commit());
}

} // namespace
} // namespace qb::test
