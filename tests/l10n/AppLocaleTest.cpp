/*
 * Checks how AppLocale picks, stores, previews and hands out the interface language. Two states
 * are kept apart: the choice, changed by select(), preview() and revert(), and the language in
 * effect, which select() leaves alone until load() or adopt() is called. The fixture fixes the
 * device languages so that the device resolves to German, which differs from the Italian in effect
 * before loading. Results are compared with the stored preference, read directly, to tell a saved
 * choice from one held in memory.
 */
#include "l10n/AppLocale.h"

#include "platform/PreferenceStore.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>

namespace {

class AppLocaleTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        setDevice({QStringLiteral("de-AT"), QStringLiteral("en-US")});
    }

    static void setDevice(const QStringList& languages)
    {
        // The list is captured by value because the provider is called later, when the caller's
        // temporary list no longer exists.
        AppLocale::setDeviceLanguagesProvider([languages] { return languages; });
    }

    // Bypasses AppLocale, so a test sees what was really written.
    std::optional<QString> stored() { return prefs().getString(QStringLiteral("app_language")); }
};

} // namespace

TEST_F(AppLocaleTest, ItalianUntilLoaded)
{
    // The device asks for German, yet Italian is in effect because load() has not been called.
    EXPECT_EQ(AppLocale::effectiveCode(), QStringLiteral("it"));
    EXPECT_FALSE(AppLocale::selected());
    EXPECT_EQ(AppLocale::texts().localeName(), QStringLiteral("it"));
}

TEST_F(AppLocaleTest, DeviceLanguagesResolveToTheFirstSupportedOne)
{
    // Entries are tried in order and matched by their language part, with a hyphen or an
    // underscore before the region. For zh-Hans-CN, ja-JP, fr the first has no catalog, so ja wins
    // over fr. English serves when nothing matches and when the list is empty.
    const struct {
        QStringList device;
        const char* expected;
    } cases[] = {
        {{"pt-BR", "de-AT", "en-US"}, "de"},
        {{"pt-BR"}, "en"},
        {{}, "en"},
        {{"zh-Hans-CN", "ja-JP", "fr"}, "ja"},
        {{"tr_TR"}, "tr"},
        {{"nb-NO", "pl"}, "pl"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppLocale::resolve(c.device), QString::fromLatin1(c.expected)) << c.device.join(',').toStdString();
}

TEST_F(AppLocaleTest, LoadFollowsTheStoredChoiceElseTheDevice)
{
    // A stored choice has to match a code exactly: JA and pl-PL are ignored, although device tags
    // with a region are accepted. Those cases fall to the device list, where pt-BR is skipped and
    // de-AT gives de.
    const struct {
        std::optional<QString> stored;
        std::optional<QString> selected;
        const char* effective;
    } cases[] = {
        {std::nullopt, std::nullopt, "de"},
        {QStringLiteral("ja"), QStringLiteral("ja"), "ja"},
        {QStringLiteral("JA"), std::nullopt, "de"},
        {QStringLiteral("xx"), std::nullopt, "de"},
        {QStringLiteral("pl-PL"), std::nullopt, "de"},
    };
    for (const auto& c : cases) {
        // Each case starts from a reset state, so a choice loaded by the case before cannot leak
        // in.
        AppLocale::reset();
        setDevice({QStringLiteral("pt-BR"), QStringLiteral("de-AT")});
        if (c.stored)
            ASSERT_TRUE(prefs().setString(QStringLiteral("app_language"), *c.stored));
        else
            ASSERT_TRUE(prefs().remove(QStringLiteral("app_language")));
        AppLocale::load();
        EXPECT_EQ(AppLocale::selected(), c.selected);
        EXPECT_EQ(AppLocale::effectiveCode(), QString::fromLatin1(c.effective));
        EXPECT_EQ(AppLocale::texts().localeName(), QString::fromLatin1(c.effective));
        EXPECT_EQ(stored(), c.stored) << "an unreadable choice stays stored";
    }
}

TEST_F(AppLocaleTest, SelectStoresTheChoiceAndTellsOnlyOnChange)
{
    QSignalSpy changed(&AppLocale::instance(), &AppLocale::changed);
    EXPECT_TRUE(AppLocale::select(QStringLiteral("fr")));
    EXPECT_EQ(stored(), QStringLiteral("fr"));
    EXPECT_EQ(AppLocale::selected(), QStringLiteral("fr"));
    EXPECT_EQ(changed.count(), 1);
    // Choosing the same language again succeeds but sends no signal.
    EXPECT_TRUE(AppLocale::select(QStringLiteral("fr")));
    EXPECT_EQ(changed.count(), 1);

    // Following the device again removes the choice; the next start resolves the device.
    EXPECT_TRUE(AppLocale::select(std::nullopt));
    EXPECT_FALSE(stored());
    EXPECT_EQ(changed.count(), 2);
    AppLocale::load();
    EXPECT_EQ(AppLocale::effectiveCode(), QStringLiteral("de"));

    // A code without a catalog is refused, and the absent choice stays as it was.
    EXPECT_FALSE(AppLocale::select(QStringLiteral("pt")));
    EXPECT_FALSE(stored());
    EXPECT_FALSE(AppLocale::selected());
}

TEST_F(AppLocaleTest, ASelectThatCannotBeStoredSaysSo)
{
    prefs().setFailWrites(true);
    // The return value reports the storing only: the choice still applies in memory although
    // nothing was written.
    EXPECT_FALSE(AppLocale::select(QStringLiteral("es")));
    EXPECT_EQ(AppLocale::selected(), QStringLiteral("es"));
    EXPECT_FALSE(stored());
}

TEST_F(AppLocaleTest, PreviewChangesTheLanguageWithoutStoringIt)
{
    ASSERT_TRUE(AppLocale::select(QStringLiteral("it")));
    QSignalSpy changed(&AppLocale::instance(), &AppLocale::changed);

    EXPECT_EQ(AppLocale::preview(QStringLiteral("ja")), QStringLiteral("ja"));
    EXPECT_EQ(AppLocale::preview(QStringLiteral("pl")), QStringLiteral("pl"));
    EXPECT_EQ(AppLocale::selected(), QStringLiteral("pl"));
    EXPECT_EQ(stored(), QStringLiteral("it"));
    EXPECT_TRUE(AppLocale::previewing());
    // After two previews the revert goes back to the choice held before the first one, it, and not
    // to ja.
    AppLocale::revert();
    EXPECT_EQ(AppLocale::selected(), QStringLiteral("it"));
    EXPECT_FALSE(AppLocale::previewing());
    // The three signals are it to ja, ja to pl, and the revert to it.
    EXPECT_EQ(changed.count(), 3);

    // Confirming a preview stores it; a later revert has nothing to undo.
    AppLocale::preview(std::nullopt);
    EXPECT_FALSE(AppLocale::selected());
    // The choice already equals the preview, so this call serves to confirm it and end the
    // preview. That is why the revert that follows changes nothing.
    EXPECT_TRUE(AppLocale::select(std::nullopt));
    AppLocale::revert();
    EXPECT_FALSE(AppLocale::selected());
    EXPECT_FALSE(stored());

    // A restart after a preview shows the stored language.
    ASSERT_TRUE(AppLocale::select(QStringLiteral("tr")));
    AppLocale::preview(QStringLiteral("en"));
    AppLocale::load();
    EXPECT_EQ(AppLocale::selected(), QStringLiteral("tr"));
    EXPECT_FALSE(AppLocale::previewing());
}

TEST_F(AppLocaleTest, TheShellAdoptsTheLanguageItShows)
{
    ASSERT_TRUE(AppLocale::select(QStringLiteral("es")));
    EXPECT_EQ(AppLocale::effectiveCode(), QStringLiteral("it"));
    EXPECT_EQ(AppLocale::resolvedCode(), QStringLiteral("es"));
    AppLocale::adopt(AppLocale::resolvedCode());
    EXPECT_EQ(AppLocale::texts().localeName(), QStringLiteral("es"));
    // An unsupported code is ignored and Spanish stays in effect.
    AppLocale::adopt(QStringLiteral("xx"));
    EXPECT_EQ(AppLocale::effectiveCode(), QStringLiteral("es"));
    EXPECT_EQ(AppLocale::effectiveLocale().language(), QLocale::Spanish);

    ASSERT_TRUE(AppLocale::select(std::nullopt));
    // Without a choice, resolvedCode() works from the device languages again.
    EXPECT_EQ(AppLocale::resolvedCode(), QStringLiteral("de"));
}

TEST_F(AppLocaleTest, ScreensReadTheirScopesLanguageElseTheOneInEffect)
{
    // Plain objects are enough, since the lookup follows QObject parents: label, then panel, then
    // window.
    QObject window;
    QObject panel(&window);
    QObject label(&panel);
    EXPECT_EQ(AppLocale::textsOf(&label).localeName(), QStringLiteral("it"));
    EXPECT_EQ(AppLocale::textsOf(nullptr).localeName(), QStringLiteral("it"));
    // A window of its own follows the language the shell adopted.
    AppLocale::adopt(QStringLiteral("de"));
    EXPECT_EQ(AppLocale::textsOf(&label).localeName(), QStringLiteral("de"));
    EXPECT_EQ(AppLocale::textsOf(nullptr).localeName(), QStringLiteral("de"));

    AppLocale::setContextLanguage(&window, QStringLiteral("ja"));
    EXPECT_EQ(AppLocale::textsOf(&label).localeName(), QStringLiteral("ja"));
    // The nearest ancestor with a language wins. The label now reads pl from the panel, while the
    // window keeps ja.
    AppLocale::setContextLanguage(&panel, QStringLiteral("pl"));
    EXPECT_EQ(AppLocale::textsOf(&label).localeName(), QStringLiteral("pl"));
    EXPECT_EQ(AppLocale::textsOf(&window).localeName(), QStringLiteral("ja"));
    // A language set on a scope is not overridden by a later adopt().
    AppLocale::adopt(QStringLiteral("fr"));
    EXPECT_EQ(AppLocale::textsOf(&label).localeName(), QStringLiteral("pl"));
}
