/*
 * Checks how start-up fills the application state from the settings file and writes back the
 * defaults that are absent or unusable. Most tests prepare the file, call readStartupSettings()
 * with a working folder and a fixed geometry, and then compare the state, the file and the
 * messages recorded by the prompter. Smaller tests cover the parsing and formatting of window
 * positions and the captions by country. The folders passed in differ from the stored ones, so a
 * value from the wrong source is noticed.
 */
#include "app/StartupSettings.h"
#include "core/AppState.h"
#include "data/FieldCaptions.h"
#include "support/IniValues.h"
#include "support/SmallTmpfs.h"
#include "support/TestEnv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

using namespace qb;
using test::ReadIniValue;
using test::WriteIniValue;

class StartupSettingsTest : public test::TestEnv {
protected:
    QString iniText() {
        QFile f(iniPath());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    // Screen 1920 x 1080 px, window 600 x 400 px standing at 1515, 4440 twips.
    StartupGeometry geometry{1920 * 15., 1080 * 15., 600 * 15., 400 * 15., 1515, 4440};
    // Built on the fixture's prompter, so messages raised during start-up can be read from
    // prompter.messages.
    AppState state{prompter};
};

TEST_F(StartupSettingsTest, FirstStartWritesEveryDefaultInTableOrder) {
    // The whole file is compared, so the order of the keys and the form of each default are both
    // fixed by this test.
    readStartupSettings(state, "/home/ann/work", geometry);
    // Centred: top (16200 - 6000) / 2 = 5100, left (28800 - 9000) / 2 = 9900.
    EXPECT_EQ(iniText(), "[Options]\n"
                         "Country=USA\n"
                         "HomePath32=/home/ann/work\n"
                         "ProgName32=QB320104.EXE\n"
                         "NetworkPath32=/home/ann/work\n"
                         "Address Format=1110\n"
                         "Name Format=1111\n"
                         "Sort Sequence=Surname\n"
                         "Search Display=0\n"
                         "Display Field 1=Full Name\n"
                         "Display Field 2=Company Name\n"
                         "Display Field 3=Telephone\n"
                         "Printer Characteristics=Courier,12,Portrait\n"
                         "QuillboxPos=5100,9900\n"
                         "AbookPos=5100,9900\n"
                         "Auto Backup=0\n"
                         "Start Minimized=0\n"
                         "Always On Top=0\n");
    // The folder in memory ends in a slash although the stored NetworkPath32 has none.
    EXPECT_EQ(state.DatabaseFolder, "/home/ann/work/");
    EXPECT_EQ(state.HelpFilePath, "/home/ann/work/qb0104.html");
    EXPECT_EQ(state.settings.Country, "USA");
    EXPECT_EQ(state.settings.QuillboxPos, "5100,9900");
}

TEST_F(StartupSettingsTest, StoredValuesAreKeptAndLongFoldersComeBackWhole) {
    // 32 + 30 + 1 = 63 characters; the assertion below guards the length the test depends on if
    // the text is edited.
    const QString folder = "/srv/office/shared-address-book/" + QString(30, 'q') + "/";
    ASSERT_GE(folder.size(), 60);
    WriteIniValue("Options", "NetworkPath32", folder);
    WriteIniValue("Options", "Country", "UK");
    WriteIniValue("Options", "Search Display", "abc");
    WriteIniValue("Options", "QuillboxPos", "300,400");
    WriteIniValue("Options", "AbookPos", "no comma here");
    WriteIniValue("Options", "Start Minimized", "1");
    readStartupSettings(state, "/cwd", geometry);
    // The stored folder already ends in a slash, and no second one is added.
    EXPECT_EQ(state.DatabaseFolder, folder);
    EXPECT_EQ(state.settings.Country, "UK");
    EXPECT_EQ(state.settings.StartMinimized, 1);
    // "abc" is no number, so the default takes its place in the file too.
    EXPECT_EQ(ReadIniValue("Options", "Search Display"), "0");
    EXPECT_EQ(state.settings.QuillboxPos, "300,400");
    // A position without a comma counts as missing: the main window's place.
    EXPECT_EQ(state.settings.AbookPos, "1515,4440");
    EXPECT_EQ(ReadIniValue("Options", "AbookPos"), "1515,4440");
}

// A text with a comma parses, but a coordinate counts as present only above zero: "-100,300" gives
// a top of -100 with hasTop() false and a left of 300 with hasLeft() true. Blanks around a number
// and letters after it are ignored, so " 12.5 , 7x" reads as 12.5 and 7.
TEST(WindowPositionTest, ValuesApplyOnlyWhenGreaterThanZero) {
    struct Case {
        const char* text;
        bool ok;
        bool hasTop, hasLeft;
        double top, left;
    } cases[] = {
        {"0,0", true, false, false, 0, 0},           {"-100,300", true, false, true, -100, 300},
        {"1515,4440", true, true, true, 1515, 4440}, {" 12.5 , 7x", true, true, true, 12.5, 7},
        {"1515", false, false, false, 0, 0},         {"", false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        WindowPosition p;
        EXPECT_EQ(parseWindowPosition(c.text, &p), c.ok) << c.text;
        // After a failed parse the position is not looked at.
        if (!c.ok)
            continue;
        EXPECT_EQ(p.hasTop(), c.hasTop) << c.text;
        EXPECT_EQ(p.hasLeft(), c.hasLeft) << c.text;
        EXPECT_DOUBLE_EQ(p.top, c.top) << c.text;
        EXPECT_DOUBLE_EQ(p.left, c.left) << c.text;
    }
    // Whole numbers are written without decimals, fractions with them.
    EXPECT_EQ(formatWindowPosition(1515, 4440.5), "1515,4440.5");
}

TEST(CountryCaptionsTest, ByCountry) {
    EXPECT_EQ(countryCaptions("UK").suburb, "Town");
    EXPECT_EQ(countryCaptions("UK").state, "County");
    EXPECT_EQ(countryCaptions("USA").postcode, "Zipcode");
    const auto au = countryCaptions("Australia");
    // Joins the three captions so that one comparison covers them all.
    EXPECT_EQ(au.suburb + au.state + au.postcode, "CityStatePostcode");
}

TEST_F(StartupSettingsTest, DefaultsThatCannotBeWrittenLeaveTheFileAsItWasAndSaySoOnce) {
    // Put in place before the settings are written, so that the file lies on the small disk that
    // is filled up below.
    test::SmallTmpfs disk(configHome() + "/quillbox", 64);
    if (!disk.mounted())
        GTEST_SKIP() << "needs root to mount a small tmpfs";
    // A file with the database folder only: every other key is missing.
    ASSERT_TRUE(WriteIniValue("Options", "NetworkPath32", "/srv/office book/"));
    // Taken before the disk is filled, as the text the failed write must leave behind.
    const QString before = iniText();
    ASSERT_TRUE(disk.fill());

    readStartupSettings(state, "/cwd", geometry);
    EXPECT_EQ(iniText(), before);
    // Many keys are missing here, yet a single message is expected for all of them together.
    ASSERT_EQ(prompter.messages.size(), 1) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(prompter.messages[0].text,
              QString("Unable To Save The Quillbox Settings In\n%1\n(%2).\n"
                      "The Settings File Has Been Left As It Was.")
                  .arg(iniPath(), qt_error_string(ENOSPC)));
    EXPECT_EQ(prompter.messages[0].icon, Icon::Exclamation);
    // Start-up goes on with the stored folder and the defaults in memory.
    EXPECT_EQ(state.DatabaseFolder, "/srv/office book/");
    EXPECT_EQ(state.settings.Country, "USA");
    EXPECT_EQ(state.settings.SortSequence, "Surname");
}

TEST_F(StartupSettingsTest, AFileWithEveryKeyIsNotWrittenAtAll) {
    readStartupSettings(state, "/home/ann/work", geometry);
    const QDateTime written = QFileInfo(iniPath()).lastModified();
    const QString before = iniText();
    // A file written elsewhere and renamed into place would have the same text but another inode,
    // so this catches a rewrite that the text alone would not show.
    auto inode = [&] {
        struct stat st {};
        ::stat(QFile::encodeName(iniPath()).constData(), &st);
        return st.st_ino;
    };
    const auto firstInode = inode();
    // A fresh state, so nothing carries over from the first start.
    AppState again{prompter};
    // Another working folder than before: it would turn up in the file if defaults were written
    // again.
    readStartupSettings(again, "/elsewhere", geometry);
    EXPECT_EQ(iniText(), before);
    EXPECT_EQ(QFileInfo(iniPath()).lastModified(), written);
    EXPECT_EQ(inode(), firstInode); // not replaced by a new file
    EXPECT_TRUE(prompter.messages.isEmpty());
}
