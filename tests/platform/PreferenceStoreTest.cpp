#include "platform/PreferenceStore.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>

namespace {

class PreferenceFileTest : public VkTest {
protected:
    QString path() const { return tempPath(QStringLiteral("prefs/preferences.json")); }
};

TEST_F(PreferenceFileTest, ValuesSurviveARestart)
{
    {
        JsonFilePreferenceStore store(path());
        EXPECT_TRUE(store.setString(QStringLiteral("app_language"), QStringLiteral("de")));
        EXPECT_TRUE(store.setBool(QStringLiteral("flag_v1"), true));
        EXPECT_TRUE(store.setInt(QStringLiteral("count_v1"), 1234567890123LL));
        EXPECT_TRUE(store.setDouble(QStringLiteral("ratio_v1"), 0.25));
        EXPECT_TRUE(store.setStringList(QStringLiteral("list_v1"), {QStringLiteral("a"), QStringLiteral("ü")}));
        EXPECT_TRUE(store.setString(QStringLiteral("gone_v1"), QStringLiteral("x")));
        EXPECT_TRUE(store.remove(QStringLiteral("gone_v1")));
        EXPECT_FALSE(store.setDouble(QStringLiteral("nan_v1"), std::nan("")));
    }
    JsonFilePreferenceStore reopened(path());
    EXPECT_EQ(reopened.getString(QStringLiteral("app_language")), QStringLiteral("de"));
    EXPECT_EQ(reopened.getBool(QStringLiteral("flag_v1")), true);
    EXPECT_EQ(reopened.getInt(QStringLiteral("count_v1")), 1234567890123LL);
    EXPECT_EQ(reopened.getDouble(QStringLiteral("ratio_v1")), 0.25);
    EXPECT_EQ(reopened.getStringList(QStringLiteral("list_v1")), (QStringList{QStringLiteral("a"), QStringLiteral("ü")}));
    EXPECT_FALSE(reopened.contains(QStringLiteral("gone_v1")));
    EXPECT_FALSE(reopened.contains(QStringLiteral("nan_v1")));
    // A value of another type is not served as the asked type.
    EXPECT_FALSE(reopened.getBool(QStringLiteral("app_language")).has_value());
    EXPECT_EQ(QFileInfo(path()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

TEST_F(PreferenceFileTest, InterruptedWriteLeavesThePreviousFileReadable)
{
    JsonFilePreferenceStore store(path());
    ASSERT_TRUE(store.setString(QStringLiteral("teams_v1"), QStringLiteral("[1,2,3]")));
    store.setWriteHook([](const QByteArray&) { return false; });
    EXPECT_FALSE(store.setString(QStringLiteral("teams_v1"), QStringLiteral("[]")));
    // The failed write is not served from memory either.
    EXPECT_EQ(store.getString(QStringLiteral("teams_v1")), QStringLiteral("[1,2,3]"));

    JsonFilePreferenceStore reopened(path());
    EXPECT_EQ(reopened.getString(QStringLiteral("teams_v1")), QStringLiteral("[1,2,3]"));
}

TEST_F(PreferenceFileTest, UnreadableFileIsSetAsideBeforeBeingReplaced)
{
    QDir().mkpath(QFileInfo(path()).absolutePath());
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{ not json");
    f.close();

    JsonFilePreferenceStore store(path());
    EXPECT_TRUE(store.keys().isEmpty());
    ASSERT_TRUE(store.setBool(QStringLiteral("x_v1"), true));
    QFile aside(path() + QStringLiteral(".unreadable"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("{ not json"));
}

TEST_F(PreferenceFileTest, FacadeServesTheInstalledStore)
{
    EXPECT_TRUE(Preferences::store().setString(QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_EQ(prefs().getString(QStringLiteral("k")), QStringLiteral("v"));
    prefs().setFailWrites(true);
    EXPECT_FALSE(Preferences::store().setString(QStringLiteral("k"), QStringLiteral("w")));
}

} // namespace
