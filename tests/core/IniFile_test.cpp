/*
 * Checks reading and writing of the settings file, both value by value and through IniFile.
 * ReadIniValue and WriteIniValue each deal with one key, while an IniFile is loaded once, changed
 * in memory and saved once. Section and key names match in any letter case, a missing value reads
 * as empty, and lines that a write does not concern stay as they were. The fixture reads and
 * writes the raw file, so the tests can compare its exact text.
 */
#include "support/IniValues.h"
#include "support/SmallTmpfs.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

using namespace qb;
using test::ReadIniValue;
using test::WriteIniValue;

class IniFileTest : public test::TestEnv {
protected:
    QString readAll() {
        QFile f(iniPath());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    // The folder must exist already, since QFile does not create it; callers make it with mkpath
    // first.
    void writeAll(const QByteArray& text) {
        QFile f(iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

TEST_F(IniFileTest, CreatesFileAndFolderAndReadsBack) {
    EXPECT_EQ(ReadIniValue("Options", "Country"), "");
    EXPECT_TRUE(WriteIniValue("Options", "Country", "USA"));
    EXPECT_EQ(readAll(), "[Options]\nCountry=USA\n");
    EXPECT_EQ(ReadIniValue("options", "COUNTRY"), "USA");
}

TEST_F(IniFileTest, KeepsOtherSectionsKeysAndComments) {
    QDir().mkpath(configHome() + "/quillbox");
    writeAll("; my notes\n[Other]\nCountry=UK\n\n[OPTIONS]\nsort sequence=Surname\n"
             "Country=USA\n[Last]\nx=1\n");
    EXPECT_TRUE(WriteIniValue("Options", "Country", "UK"));
    EXPECT_TRUE(WriteIniValue("Options", "Auto Backup", "0"));
    // Country is replaced on its own line, and the new key goes to the end of its section, before
    // [Last], not to the end of the file.
    EXPECT_EQ(readAll(), "; my notes\n[Other]\nCountry=UK\n\n[OPTIONS]\nsort sequence=Surname\n"
                         "Country=UK\nAuto Backup=0\n[Last]\nx=1\n");
    EXPECT_EQ(ReadIniValue("Options", "Sort Sequence"), "Surname");
    EXPECT_EQ(ReadIniValue("Other", "Country"), "UK");
}

TEST_F(IniFileTest, LongValuesComeBackWhole) {
    const QString folder = "/srv/shared/" + QString(70, 'x') + "/addresses/";
    EXPECT_TRUE(WriteIniValue("Options", "NetworkPath32", folder));
    EXPECT_EQ(ReadIniValue("Options", "NetworkPath32"), folder);
}

TEST_F(IniFileTest, UnreadableFileReadsAsMissing) {
    // A folder where the file should be cannot be read (even by root).
    QDir().mkpath(iniPath());
    EXPECT_EQ(ReadIniValue("Options", "Country"), "");
    EXPECT_FALSE(WriteIniValue("Options", "Country", "USA"));
}

// Blanks around the value go first, then one pair of quotes, single or double, if it encloses the
// whole value. In a"b" the quotes do not enclose it, so they stay.
TEST_F(IniFileTest, QuotedValuesAreReadWithoutTheirQuotes) {
    QDir().mkpath(configHome() + "/quillbox");
    writeAll("[Options]\n"
             "NetworkPath32=\"/srv/office book\"\n"
             "HomePath32 = '/opt/quillbox' \n"
             "Country=\"UK\n"
             "Name Format=\"\"\n"
             "Sort Sequence=a\"b\"\n");
    struct Case {
        const char* key;
        const char* value;
    } cases[] = {
        {"NetworkPath32", "/srv/office book"},
        {"HomePath32", "/opt/quillbox"},
        {"Country", "\"UK"}, // one quote only: taken as it stands
        {"Name Format", ""},
        {"Sort Sequence", "a\"b\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadIniValue("Options", c.key), c.value) << c.key;
}

TEST_F(IniFileTest, ValuesThatWouldNotReadBackAsWrittenAreWrittenQuoted) {
    const QStringList values = {" /srv/lead blank", "/srv/trail blank ", "\"quoted\"", "'single'",
                                "plain value"};
    for (const QString& v : values) {
        ASSERT_TRUE(WriteIniValue("Options", "NetworkPath32", v));
        EXPECT_EQ(ReadIniValue("Options", "NetworkPath32"), v);
    }
    // Each write replaced the one before, so the file shows only the last value, and a value that
    // needs no quotes is written without them.
    EXPECT_EQ(readAll(), "[Options]\nNetworkPath32=plain value\n");
}

TEST_F(IniFileTest, ALineBreakInAValueIsRefusedAndAddsNoKey) {
    ASSERT_TRUE(WriteIniValue("Options", "Country", "UK"));
    // Written as it stands, this value would end its own line and add a second [Options] header
    // with Country=USA.
    EXPECT_FALSE(WriteIniValue("Options", "NetworkPath32", "/srv\n[Options]\nCountry=USA"));
    EXPECT_EQ(readAll(), "[Options]\nCountry=UK\n");
}

TEST_F(IniFileTest, ManyKeysAreReadFromOneReadAndWrittenInOneSave) {
    IniFile ini(iniPath());
    ASSERT_TRUE(ini.load());
    for (int i = 0; i < 18; ++i)
        ini.setValue("Options", QString("Key %1").arg(i), QString::number(i));
    EXPECT_FALSE(QFile::exists(iniPath())); // nothing written before the save
    ASSERT_TRUE(ini.save()) << ini.errorString().toStdString();
    EXPECT_FALSE(ini.isModified());
    IniFile again(iniPath());
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.value("options", "KEY 17"), "17");
    // Setting a value to what it is changes nothing.
    again.setValue("Options", "Key 3", "3");
    EXPECT_FALSE(again.isModified());
}

TEST_F(IniFileTest, ASaveOnAFullDiskLeavesTheOldFileByteForByte) {
    test::SmallTmpfs disk(configHome() + "/quillbox", 64);
    if (!disk.mounted())
        GTEST_SKIP() << "needs root to mount a small tmpfs";
    for (int i = 0; i < 18; ++i)
        ASSERT_TRUE(WriteIniValue("Options", QString("Key %1").arg(i), QString(20, 'v')));
    const QString before = readAll();
    ASSERT_TRUE(disk.fill());

    IniFile ini(iniPath());
    ASSERT_TRUE(ini.load());
    ini.setValue("Options", "Country", "UK");
    // The long value makes the new content far larger than the old, so it cannot fit on the filled
    // disk.
    ini.setValue("Options", "NetworkPath32", "/srv/" + QString(8000, 'n'));
    EXPECT_FALSE(ini.save());
    EXPECT_EQ(ini.errorString(), qt_error_string(ENOSPC));
    // The changes still count as unsaved after the failure.
    EXPECT_TRUE(ini.isModified());
    EXPECT_FALSE(WriteIniValue("Options", "Country", "UK"));
    EXPECT_EQ(readAll(), before);
    // No temporary file is left behind.
    EXPECT_EQ(QDir(configHome() + "/quillbox").entryList(QDir::Files | QDir::Hidden),
              (QStringList{".filler", "Quillbox.ini"}));
}
