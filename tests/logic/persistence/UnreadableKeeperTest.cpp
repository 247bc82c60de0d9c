/*
 * Checks what becomes of a stored JSON list when some or all of it cannot be read. The tests put
 * raw text under one key, pass it through readTolerant or writeTolerant with a tiny record type,
 * and then look at the stored text and the copies set aside. Bad entries stay inside the list,
 * while a text that is no list at all is copied to another key before it is replaced. The same
 * parser decides what is readable for reading and for writing, so both paths agree.
 */
#include "logic/persistence/UnreadableKeeper.h"

#include "StoreTestFixture.h"

namespace {

class UnreadableKeeperTest : public StoreTest { };

// A record that needs a string "name".
struct Named {
    QString name;
    // Entries such as {"nome":"x"} or {"name":7} fail here, and that failure is what makes them
    // count as unreadable.
    static Named fromJson(const Json& j) { return { json::requireString(j, "name") }; }
};

const UnreadableKeeper::Readable& readableNamed()
{
    // Built once on first use; being static, it stays valid for the callers that receive it by
    // reference.
    static const auto r = UnreadableKeeper::readableBy([](const Json& j) { return Named::fromJson(j); });
    return r;
}

// Writes fail for the set-aside copies only, as a full disk would for a large text.
class FailingAsideStore : public MemoryPreferenceStore {
protected:
    bool write(const QString& key, std::optional<Json> value) override
    {
        // Matching part of the key covers numbered copies such as list_v1_corrupt_2 too, while
        // list_v1 itself stays writable.
        if (key.contains(QLatin1String("_corrupt")))
            return false;
        return MemoryPreferenceStore::write(key, std::move(value));
    }
};

TEST_F(UnreadableKeeperTest, ReadingSetsAsideWhatCannotBeRead)
{
    // The two flags separate two kinds of damage. In the fourth row 5 is no object and the third
    // entry lacks "name", so a and c are read and only partial is set. A text that is an object or
    // a cut-off list sets both flags, whereas a missing key is simply an empty list and sets
    // neither.
    struct Case {
        std::optional<QString> text;
        QStringList names;
        bool partial;
        bool unreadableText;
    } cases[] = {
        { std::nullopt, {}, false, false },
        { QStringLiteral("[]"), {}, false, false },
        { QStringLiteral("[{\"name\":\"a\"},{\"name\":\"b\"}]"), { "a", "b" }, false, false },
        { QStringLiteral("[{\"name\":\"a\"},5,{\"nome\":\"x\"},{\"name\":\"c\"}]"), { "a", "c" }, true, false },
        { QStringLiteral("{\"name\":\"a\"}"), {}, true, true },
        { QStringLiteral("[{\"name\":"), {}, true, true },
        { QString(), {}, true, true },
    };
    for (const Case& c : cases) {
        const auto list = UnreadableKeeper::readTolerant<Named>(c.text, &Named::fromJson);
        QStringList names;
        for (const Named& n : list.records)
            names << n.name;
        // The input text is added to the message because the rows share this line and a failure
        // would not otherwise show which one broke.
        EXPECT_EQ(names, c.names) << c.text.value_or("<none>").toStdString();
        EXPECT_EQ(list.partial, c.partial);
        EXPECT_EQ(list.unreadableText, c.unreadableText);
    }
}

TEST_F(UnreadableKeeperTest, WriteKeepsUnreadableEntriesAfterTheReadableOnes)
{
    prefs().setString("list_v1", R"([{"name":"a"},"junk",{"name":7},{"name":"b"}])");
    Json records = Json::array({ Json { { "name", "b2" } } });
    EXPECT_EQ(UnreadableKeeper::writeTolerant(prefs(), "list_v1", records, readableNamed()), WriteResult::saved);
    // The new records take the place of every readable entry, so a and b both vanish and b2 stands
    // first; "junk" and {"name":7} follow in their stored order.
    EXPECT_EQ(text("list_v1"), R"([{"name":"b2"},"junk",{"name":7}])");
    // The text was a valid list and its bad entries stayed in it, so no copy is needed.
    EXPECT_TRUE(UnreadableKeeper::asideKeys(prefs(), "list_v1").isEmpty());

    // Even an empty list of records keeps them.
    EXPECT_EQ(UnreadableKeeper::writeTolerant(prefs(), "list_v1", Json::array(), readableNamed()), WriteResult::saved);
    EXPECT_EQ(text("list_v1"), R"(["junk",{"name":7}])");
}

TEST_F(UnreadableKeeperTest, UnreadableTextsAreCopiedAsideWithoutLosingEarlierCopies)
{
    const Json one = Json::array({ Json { { "name", "a" } } });
    prefs().setString("list_v1", "first bad text");
    EXPECT_EQ(UnreadableKeeper::writeTolerant(prefs(), "list_v1", one, readableNamed()), WriteResult::saved);
    EXPECT_EQ(text("list_v1_corrupt"), "first bad text");
    EXPECT_EQ(text("list_v1"), R"([{"name":"a"}])");

    prefs().setString("list_v1", "second bad text");
    EXPECT_EQ(UnreadableKeeper::writeTolerant(prefs(), "list_v1", one, readableNamed()), WriteResult::saved);
    EXPECT_EQ(text("list_v1_corrupt"), "first bad text");
    // The plain suffix is already taken by a different text, so the second copy gets a number
    // instead of overwriting the first.
    EXPECT_EQ(text("list_v1_corrupt_2"), "second bad text");

    // The same text again is not copied a second time.
    prefs().setString("list_v1", "first bad text");
    EXPECT_EQ(UnreadableKeeper::writeTolerant(prefs(), "list_v1", one, readableNamed()), WriteResult::saved);
    EXPECT_EQ(
        UnreadableKeeper::asideKeys(prefs(), "list_v1"), (QStringList { "list_v1_corrupt", "list_v1_corrupt_2" }));

    // Removal covers the numbered copies as well as the plain one.
    EXPECT_TRUE(UnreadableKeeper::removeAsideCopies(prefs(), "list_v1"));
    EXPECT_TRUE(UnreadableKeeper::asideKeys(prefs(), "list_v1").isEmpty());
}

TEST_F(UnreadableKeeperTest, UnreadableTextIsNeverReplacedByAnEmptyList)
{
    prefs().setString("list_v1", "{broken");
    // The result is saved even though list_v1 keeps its old text: with no records to store, the
    // copy is made but the original is not replaced.
    EXPECT_EQ(UnreadableKeeper::writeTolerant(prefs(), "list_v1", Json::array(), readableNamed()), WriteResult::saved);
    EXPECT_EQ(text("list_v1"), "{broken");
    EXPECT_EQ(text("list_v1_corrupt"), "{broken");
}

TEST_F(UnreadableKeeperTest, NothingIsOverwrittenWhenTheCopyAsideFails)
{
    auto store = std::make_unique<FailingAsideStore>();
    // The reference is taken before the move and remains valid, because moving the unique_ptr
    // changes the owner and not the object.
    FailingAsideStore& failing = *store;
    Preferences::setStore(std::move(store));
    failing.setString("list_v1", "not json");
    // This store would accept a write to list_v1, so the unchanged text below shows that
    // writeTolerant stops once the copy fails.
    EXPECT_EQ(
        UnreadableKeeper::writeTolerant(failing, "list_v1", Json::array({ Json { { "name", "a" } } }), readableNamed()),
        WriteResult::failed);
    EXPECT_EQ(failing.getString("list_v1"), QStringLiteral("not json"));
}

TEST_F(UnreadableKeeperTest, ValueOfAnotherTypeCountsAsUnreadableText)
{
    prefs().setBool("list_v1", true);
    // A stored boolean is returned as its JSON text, which is no list, so the write below sets
    // aside the string "true".
    EXPECT_EQ(UnreadableKeeper::storedText(prefs(), "list_v1"), QStringLiteral("true"));
    EXPECT_EQ(UnreadableKeeper::writeTolerant(prefs(), "list_v1", Json::array({ Json { { "name", "a" } } }), readableNamed()), WriteResult::saved);
    EXPECT_EQ(text("list_v1_corrupt"), "true");
}

TEST_F(UnreadableKeeperTest, DeeplyNestedEntryIsKeptWithoutBeingDecoded)
{
    // About 40 KB of brackets: decoding it would recurse once per level on every copy.
    const QString deep = QString(20000, u'[') + QString(20000, u']');
    prefs().setString("list_v1", R"([{"name":"a"},)" + deep + R"(,{"name":"b"}])");

    const auto list = UnreadableKeeper::readTolerant<Named>(UnreadableKeeper::storedText(prefs(), "list_v1"),
                                                           &Named::fromJson);
    // ASSERT stops the test here, since indexing records[1] in a shorter list would be out of
    // range.
    ASSERT_EQ(list.records.size(), 2);
    EXPECT_EQ(list.records[1].name, QStringLiteral("b"));
    // The nested entry counts as one unreadable element, while the text around it is still a
    // proper list.
    EXPECT_TRUE(list.partial);
    EXPECT_FALSE(list.unreadableText);

    const Json records = Json::array({Json{{"name", "b2"}}});
    EXPECT_EQ(UnreadableKeeper::writeTolerant(prefs(), "list_v1", records, readableNamed()), WriteResult::saved);
    // All 40000 brackets must come back unchanged behind the new record, in the place where
    // unreadable entries are kept.
    EXPECT_EQ(UnreadableKeeper::storedText(prefs(), "list_v1"), R"([{"name":"b2"},)" + deep + "]");
}

TEST_F(UnreadableKeeperTest, ListElementsAreCutAtTheOuterLevelOnly)
{
    // Commas and brackets inside an object, a string or an inner list must not split an element,
    // and the spaces around elements are dropped, which leaves four pieces of otherwise unchanged
    // text.
    const auto elements = UnreadableKeeper::listElements(R"( [ {"a":[1,2]} , "x,]" ,[[]],3 ] )");
    ASSERT_TRUE(elements.has_value());
    EXPECT_EQ(*elements, (QList<QByteArray>{R"({"a":[1,2]})", R"("x,]")", "[[]]", "3"}));
    // An empty list gives an engaged but empty result, distinct from the nullopt returned for an
    // object or a cut-off list.
    EXPECT_EQ(UnreadableKeeper::listElements("[]"), QList<QByteArray>{});
    EXPECT_FALSE(UnreadableKeeper::listElements(R"({"a":1})").has_value());
    EXPECT_FALSE(UnreadableKeeper::listElements("[1,").has_value());
}

} // namespace
