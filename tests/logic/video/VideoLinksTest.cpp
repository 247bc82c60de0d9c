/*
 * Checks the free functions that find the video id in a link, build new links from it, format
 * times and decide which links and local paths may be opened. The tests are tables or direct
 * comparisons of strings; the one file they create is empty and lives in a temporary directory.
 * The accepted and refused ids matter beyond the first test, because the short links and thumbnail
 * addresses expected later contain the id. The current VideoServiceHosts is shared state, and one
 * test sets it.
 */
#include "logic/video/VideoLinks.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// isYouTubeUrl() must agree with the id search row by row, so a channel page counts as no video
// link here even though safeServiceLink() accepts it.
TEST(VideoLinks, FindsTheIdInEachForm)
{
    struct Case {
        const char* link;
        const char* id;  // nullptr: no id
    };
    // The id ends at &, ? or #. Its length is not fixed, as the three characters of Zx9 show, and
    // a further path part after it, as in x/y, makes the link fail.
    const Case cases[] = {
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=42s", "dQw4w9WgXcQ"},
        {"https://youtu.be/dQw4w9WgXcQ?t=10", "dQw4w9WgXcQ"},
        {"https://www.youtube.com/embed/dQw4w9WgXcQ#frag", "dQw4w9WgXcQ"},
        {"https://youtube.com/shorts/abc_DEF-123", "abc_DEF-123"},
        {"https://m.youtube.com/live/Zx9?feature=share", "Zx9"},
        {"http://youtube.com/v/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"youtube.com/watch?v=dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"https://www.youtube.com/@somechannel", nullptr},
        {"https://www.youtube.com/watch?feature=x&v=dQw4w9WgXcQ", nullptr},  // v is not first
        {"/home/me/videos/match.mp4", nullptr},
        {"", nullptr},
        // Ids that could change the links built from them are refused.
        {"https://youtu.be/../../evil", nullptr},
        {"https://youtu.be/a b\"c", nullptr},
        {"https://www.youtube.com/embed/x/y", nullptr},
    };
    for (const auto& c : cases) {
        const auto id = youTubeIdOf(QString::fromUtf8(c.link));
        if (c.id) {
            // Fatal, because the next line reads the optional.
            ASSERT_TRUE(id.has_value()) << c.link;
            EXPECT_EQ(id->toStdString(), c.id) << c.link;
        } else {
            EXPECT_FALSE(id.has_value()) << c.link;
        }
        EXPECT_EQ(isYouTubeUrl(QString::fromUtf8(c.link)), c.id != nullptr) << c.link;
    }
    EXPECT_FALSE(isYouTubeUrl(std::nullopt));
}

TEST(VideoLinks, LinkAtSecond)
{
    // Whatever the form of the input, the result is the short link with the start in whole
    // seconds. A negative second becomes 0, and a link without an id gives no result.
    EXPECT_EQ(youTubeUrlAtSecond(QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ"), 95),
              QStringLiteral("https://youtu.be/dQw4w9WgXcQ?t=95"));
    EXPECT_EQ(youTubeUrlAtSecond(QStringLiteral("https://youtu.be/dQw4w9WgXcQ"), -5),
              QStringLiteral("https://youtu.be/dQw4w9WgXcQ?t=0"));
    EXPECT_FALSE(youTubeUrlAtSecond(QStringLiteral("/tmp/match.mp4"), 3).has_value());
    EXPECT_FALSE(youTubeUrlAtSecond(std::nullopt, 3).has_value());
}

TEST(VideoLinks, FormatVideoTime)
{
    // Hours appear from 3600 on, and only then are minutes padded: 3725 = 3600 + 2 * 60 + 5 gives
    // 1:02:05, while 65 gives 1:05. Negative times count as 0.
    const std::pair<int, const char*> cases[] = {
        {-3, "0:00"}, {0, "0:00"}, {65, "1:05"}, {3599, "59:59"}, {3600, "1:00:00"}, {3725, "1:02:05"}, {36000, "10:00:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(formatVideoTime(seconds).toStdString(), text) << seconds;
}

TEST(VideoLinks, OnlySafeLinksAreOpened)
{
    // An https link on the service's own host comes back whole, with its extra parameter, and is
    // not rebuilt.
    EXPECT_EQ(safeServiceLink(QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=4")),
              QUrl(QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=4")));
    // A channel page of the service has no id but is still the service.
    EXPECT_EQ(safeServiceLink(QStringLiteral("https://www.youtube.com/@club")),
              QUrl(QStringLiteral("https://www.youtube.com/@club")));
    // Other schemes or hosts that merely mention the service are rebuilt from the id, or refused.
    EXPECT_EQ(safeServiceLink(QStringLiteral("file:///tmp/x.desktop#youtu.be/dQw4w9WgXcQ")),
              QUrl(QStringLiteral("https://youtu.be/dQw4w9WgXcQ")));
    // The service name is only a path here and only the start of a longer host name in the next
    // line; neither link holds an id to rebuild from.
    EXPECT_FALSE(safeServiceLink(QStringLiteral("smb://evil/youtube.com")).has_value());
    EXPECT_FALSE(safeServiceLink(QStringLiteral("https://youtube.com.evil.example/x")).has_value());
    // Puts the default hosts in place, so that the thumbnail address expected below does not
    // depend on an earlier setting.
    VideoServiceHosts::setCurrent(VideoServiceHosts());
    EXPECT_EQ(youTubeThumbnailUrl(QStringLiteral("https://youtu.be/dQw4w9WgXcQ")),
              QUrl(QStringLiteral("https://img.youtube.com/vi/dQw4w9WgXcQ/maxresdefault.jpg")));
    EXPECT_FALSE(youTubeThumbnailUrl(QStringLiteral("https://www.youtube.com/@club")).has_value());
}

TEST(VideoLinks, LocalPlaybackOnlyForExistingLocalFiles)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("match.mp4"));
    QFile f(file);
    // Opening for writing creates the file. It stays empty, so being playable here means existing
    // as a local file, not having video content.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(isPlayableLocalVideo(file));
    EXPECT_FALSE(isPlayableLocalVideo(dir.filePath(QStringLiteral("missing.mp4"))));
    // A directory exists too, but is not a file. The lines after it refuse a bare file name,
    // network shares in both slash styles and URLs with a scheme.
    EXPECT_FALSE(isPlayableLocalVideo(dir.path()));
    EXPECT_FALSE(isPlayableLocalVideo(QStringLiteral("match.mp4")));
    EXPECT_FALSE(isPlayableLocalVideo(QStringLiteral("\\\\host\\share\\a.mp4")));
    EXPECT_FALSE(isPlayableLocalVideo(QStringLiteral("//host/share/a.mp4")));
    EXPECT_FALSE(isPlayableLocalVideo(QStringLiteral("smb://host/a.mp4")));
    EXPECT_FALSE(isPlayableLocalVideo(QStringLiteral("content://media/1")));

    // A folder called cache is recognised in upper or lower case and with either separator, but it
    // must be the whole folder name: cached does not count.
    EXPECT_TRUE(looksLikeTemporaryCopy(QStringLiteral("/data/App/Cache/picked/a.mp4")));
    EXPECT_TRUE(looksLikeTemporaryCopy(QStringLiteral("C:\\Users\\x\\CACHE\\a.mp4")));
    EXPECT_FALSE(looksLikeTemporaryCopy(QStringLiteral("/home/x/cached/a.mp4")));
}

} // namespace
