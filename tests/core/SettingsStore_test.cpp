#include "core/AppState.h"
#include "support/IniValues.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qb::test {
namespace {

class SettingsStoreTest : public TestEnv {
protected:
    void SetUp() override {
        TestEnv::SetUp();
        QObject::connect(&state.settingsStore, &SettingsStore::changed,
                         [this](SettingKeys keys) { told << keys; });
    }

    AppState state{prompter};
    QList<SettingKeys> told;
};

TEST_F(SettingsStoreTest, AWriteSetsItsKeysInMemoryAndFileAndTellsWhatChanged) {
    state.settingsStore.setInMemory([](Settings& s) { s.Country = QStringLiteral("UK"); });
    EXPECT_FALSE(QFile::exists(iniPath())); // in memory only
    ASSERT_EQ(told, QList<SettingKeys>{SettingKey::Country});

    // Both keys are written, also the one whose value in memory stays; the
    // key the write does not name is taken neither in memory nor in the file.
    told.clear();
    EXPECT_TRUE(
        state.settingsStore.write(SettingKey::Country | SettingKey::AutoBackup, [](Settings& s) {
            s.Country = QStringLiteral("UK");
            s.AutoBackup = 1;
            s.NameFormat = QStringLiteral("0000");
        }));
    EXPECT_EQ(ReadIniValue(QStringLiteral("Options"), QStringLiteral("Country")),
              QStringLiteral("UK"));
    EXPECT_EQ(ReadIniValue(QStringLiteral("Options"), QStringLiteral("Auto Backup")),
              QStringLiteral("1"));
    EXPECT_EQ(ReadIniValue(QStringLiteral("Options"), QStringLiteral("Name Format")), QString());
    EXPECT_EQ(state.settings.AutoBackup, 1);
    EXPECT_EQ(state.settings.NameFormat, QString());
    EXPECT_EQ(told, QList<SettingKeys>{SettingKey::AutoBackup});

    // The same values again: nothing to tell.
    told.clear();
    EXPECT_TRUE(
        state.settingsStore.write(SettingKey::AutoBackup, [](Settings& s) { s.AutoBackup = 1; }));
    EXPECT_TRUE(told.isEmpty());
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(SettingsStoreTest, AFileThatCannotBeWrittenIsToldAndTheValueStaysInMemory) {
    // A folder where the file should be cannot be read, so it is not written
    // over.
    QDir().mkpath(iniPath());
    EXPECT_FALSE(state.settingsStore.write(SettingKey::NetworkPath32, [](Settings& s) {
        s.NetworkPath32 = QStringLiteral("/srv/office/");
    }));
    EXPECT_EQ(state.settings.NetworkPath32, QStringLiteral("/srv/office/"));
    EXPECT_EQ(told, QList<SettingKeys>{SettingKey::NetworkPath32});
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0].text,
              QStringLiteral("Unable To Save The Quillbox Settings In\n%1\n(the file could not "
                             "be read, so it is not written over).\nThe Settings File Has Been "
                             "Left As It Was.")
                  .arg(iniPath()));
    EXPECT_EQ(prompter.messages[0].icon, Icon::Exclamation);
    EXPECT_TRUE(QFileInfo(iniPath()).isDir());
}

} // namespace
} // namespace qb::test
