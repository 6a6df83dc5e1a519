/*
 * Checks reading and writing of single settings against the exact text of the settings file. The
 * tests write through WriteIniValue or put raw text in place with writeAll(), then compare values
 * and the whole file, so an unwanted change to other lines shows as well.
 */
#include "app/IniFile.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

using namespace qb;

class IniFileTest : public test::TestEnv {
protected:
    QString readAll() {
        QFile f(iniPath());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    // Returns void because ASSERT_TRUE needs it; a failure there leaves this helper but not the
    // calling test.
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
    // Section and key are found whatever their case.
    EXPECT_EQ(ReadIniValue("options", "COUNTRY"), "USA");
}

TEST_F(IniFileTest, KeepsOtherSectionsKeysAndComments) {
    QDir().mkpath(configHome() + "/quillbox");
    writeAll("; my notes\n[Other]\nCountry=UK\n\n[OPTIONS]\nsort sequence=Surname\n"
             "Country=USA\n[Last]\nx=1\n");
    EXPECT_TRUE(WriteIniValue("Options", "Country", "UK"));
    // A new key goes to the end of its own section, before [Last], not to the end of the file.
    EXPECT_TRUE(WriteIniValue("Options", "Auto Backup", "0"));
    EXPECT_EQ(readAll(), "; my notes\n[Other]\nCountry=UK\n\n[OPTIONS]\nsort sequence=Surname\n"
                         "Country=UK\nAuto Backup=0\n[Last]\nx=1\n");
    EXPECT_EQ(ReadIniValue("Options", "Sort Sequence"), "Surname");
    EXPECT_EQ(ReadIniValue("Other", "Country"), "UK");
}

TEST_F(IniFileTest, LongValuesComeBackWhole) {
    const QString folder = "/srv/shared/" + QString(70, 'x') + "/addresses/";
    // The value is 12 + 70 + 11 = 93 characters long.
    EXPECT_TRUE(WriteIniValue("Options", "NetworkPath32", folder));
    EXPECT_EQ(ReadIniValue("Options", "NetworkPath32"), folder);
}

TEST_F(IniFileTest, UnreadableFileReadsAsMissing) {
    // A folder where the file should be cannot be read (even by root).
    QDir().mkpath(iniPath());
    EXPECT_EQ(ReadIniValue("Options", "Country"), "");
    EXPECT_FALSE(WriteIniValue("Options", "Country", "USA"));
}
