// The desktop's own file dialogs: where they open, through the real dialogs.
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "widgets/DesktopFileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

namespace {

class DesktopFileDialogsTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        ASSERT_TRUE(root_.isValid());
        // A user without a Documents folder, and a working folder that is neither home nor
        // anything the user chose.
        home_ = root_.filePath(QStringLiteral("home"));
        work_ = root_.filePath(QStringLiteral("work"));
        ASSERT_TRUE(QDir().mkpath(home_) && QDir().mkpath(work_));
        savedHome_ = qgetenv("HOME");
        savedConfig_ = qgetenv("XDG_CONFIG_HOME");
        savedWork_ = QDir::currentPath();
        qputenv("HOME", QFile::encodeName(home_));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_ + QStringLiteral("/.config")));
        ASSERT_TRUE(QDir::setCurrent(work_));
    }

    void TearDown() override
    {
        QDir::setCurrent(savedWork_);
        qputenv("HOME", savedHome_);
        if (savedConfig_.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", savedConfig_);
        VkTest::TearDown();
    }

    // Answers the next file dialog that opens: notes the folder it shows, then picks
    // `path` in it, or dismisses it when `path` is empty.
    void answerNextDialog(const QString& path)
    {
        shownFolder_.clear();
        auto* poll = new QTimer(qApp);
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, path] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            poll->deleteLater();
            shownFolder_ = dialog->directory().absolutePath();
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->setDirectory(QFileInfo(path).absolutePath());
            dialog->selectFile(QFileInfo(path).fileName());
            static_cast<QDialog*>(dialog)->accept();  // as its Save or Open button does
        });
        poll->start();
    }

    QTemporaryDir root_;
    QString home_;
    QString work_;
    QString shownFolder_;
    QByteArray savedHome_;
    QByteArray savedConfig_;
    QString savedWork_;
};

TEST_F(DesktopFileDialogsTest, DialogsOpenAtHomeThenWhereTheUserLastPickedAFile)
{
    DesktopFileDialogs dialogs;
    const QString filter = QStringLiteral("JSON (*.json)");

    // No Documents folder: home, not the working folder, for opening and for saving.
    answerNextDialog({});
    EXPECT_EQ(dialogs.openFile(nullptr, QStringLiteral("Import"), filter), std::nullopt);
    EXPECT_EQ(shownFolder_, home_);
    answerNextDialog({});
    EXPECT_EQ(dialogs.pickSavePath(nullptr, QStringLiteral("Save"), QStringLiteral("match.json"), filter), std::nullopt);
    EXPECT_EQ(shownFolder_, home_);

    // With a Documents folder, there.
    const QString documents = home_ + QStringLiteral("/Documents");
    ASSERT_TRUE(QDir().mkpath(documents));
    EXPECT_EQ(dialogs.startFolder(), documents);

    // A file saved elsewhere: the next dialog, of either kind, opens in that folder.
    const QString exports = root_.filePath(QStringLiteral("exports"));
    ASSERT_TRUE(QDir().mkpath(exports));
    answerNextDialog(exports + QStringLiteral("/match.json"));
    const FileSaveOutcome saved
        = dialogs.saveFile(nullptr, QStringLiteral("Save"), QStringLiteral("match.json"), filter, QByteArray("{}"));
    ASSERT_TRUE(saved.saved()) << saved.error.toStdString();
    EXPECT_EQ(shownFolder_, documents);
    EXPECT_TRUE(QFile::exists(exports + QStringLiteral("/match.json")));
    answerNextDialog(exports + QStringLiteral("/match.json"));
    EXPECT_EQ(dialogs.openFile(nullptr, QStringLiteral("Import"), filter), std::optional<QString>(exports + QStringLiteral("/match.json")));
    EXPECT_EQ(shownFolder_, exports);

    // That folder gone: back to Documents.
    ASSERT_TRUE(QDir(exports).removeRecursively());
    EXPECT_EQ(dialogs.startFolder(), documents);
}

} // namespace
