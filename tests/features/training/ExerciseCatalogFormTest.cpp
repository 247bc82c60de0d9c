/*
 * Drives the exercise form through clicks, filled-in fields and scripted file dialogs, and checks
 * its draft, its messages and its answers. The fixture opens the form in a fresh window and
 * gathers its answers in answers_, where an empty optional means dismissed and a filled one means
 * saved. Pictures are written to temporary files and reach the form through dialogs_->nextOpen,
 * which has to be set before the pick. Photos other than GIFs are worked on in the background, so
 * the tests wait on isBusy() before they look at the result.
 */
#include "features/training/ExerciseCatalogForm.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "platform/FileDialogs.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/AppDropdown.h"
#include "widgets/MusclePicker.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

// Counts the open-file dialogs and answers with a prepared path.
class CountingDialogs : public ScriptedFileDialogs {
public:
    std::optional<QString> openFile(QWidget* parent, const QString& title, const QString& filter) override
    {
        ++opened;
        return ScriptedFileDialogs::openFile(parent, title, filter);
    }
    // Grows over the whole test and is never set back, so a check takes the value before a step
    // and compares it afterwards.
    int opened = 0;
};

class ExerciseCatalogFormTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        auto dialogs = std::make_unique<CountingDialogs>();
        // The raw pointer is taken before the move empties the unique_ptr. FileDialogs owns the
        // object from then on, so dialogs_ may be used only until TearDown replaces the instance.
        dialogs_ = dialogs.get();
        FileDialogs::setInstance(std::move(dialogs));
    }

    void TearDown() override
    {
        // The window goes first and pending events are run, so whatever the form still does while
        // closing finds the scripted dialogs in place.
        window_.reset();
        uitest::processEvents();
        FileDialogs::setInstance(nullptr);
        VkTest::TearDown();
    }

    // Shows the form for an existing exercise, or for a new one when item is empty. Calling it
    // again within a test replaces the window, which destroys the previous one, so a form pointer
    // from an earlier call must not be used any more.
    ExerciseCatalogForm* open(const std::optional<ExerciseCatalogItem>& item, const QString& language = QStringLiteral("it"),
        QSize size = QSize(800, 1000))
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(size);
        AppLocale::setContextLanguage(window_.get(), language);
        window_->show();
        uitest::processEvents();
        // Cleared after the old window is gone and its events have run, so an answer from an
        // earlier form is not counted for the new one.
        answers_.clear();
        auto* form = ExerciseCatalogForm::showSheet(window_.get(), item, window_.get(),
            [this](const std::optional<ExerciseCatalogItem>& answer) { answers_.append(answer); });
        uitest::processEvents();
        return form;
    }

    // The QFile closes when the function returns, which flushes the bytes, so the path can be read
    // by the form straight away.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = tempPath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // Fills the picture with noise, which hardly compresses, so the file stays large: 1200 x 900
    // pixels at three bytes each come to about 3.2 MB. The fixed seed gives the same pixels on
    // each run.
    static QByteArray png(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        QRandomGenerator random(3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, random.generate() | 0xFF000000u);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    // Makes a file of exactly the given size: the six header bytes, then zeros. gif(100) is 6 + 94
    // bytes. The size must be at least 6.
    static QByteArray gif(qsizetype size)
    {
        QByteArray bytes("GIF89a");
        bytes.append(QByteArray(size - bytes.size(), '\0'));
        return bytes;
    }

    std::unique_ptr<QWidget> window_;
    CountingDialogs* dialogs_ = nullptr;
    QList<std::optional<ExerciseCatalogItem>> answers_;
};

// Walks one form through the photo rules in sequence, so the photo counts build on each other: 1
// after the first GIF, 2 after the reduced picture, 3 after the last GIF, and 2 again once a tile
// is removed.
TEST_F(ExerciseCatalogFormTest, PhotosFollowTheRulesAndSavingWaitsForAReduction)
{
    ExerciseCatalogForm* form = open(std::nullopt);
    const AppLocalizations& t = AppLocale::textsOf(form);

    // A GIF of exactly 2 MiB is kept byte for byte; one byte more is refused.
    const QByteArray twoMiB = gif(2 * 1024 * 1024);
    dialogs_->nextOpen = file("ok.gif", twoMiB);
    form->addPhotoTile()->click();
    ASSERT_EQ(form->draft().photos.size(), 1);
    // The draft holds photos as base64 text, so it is decoded before the comparison with the
    // file's bytes.
    EXPECT_EQ(QByteArray::fromBase64(form->draft().photos[0].toLatin1()), twoMiB);
    dialogs_->nextOpen = file("big.gif", gif(2 * 1024 * 1024 + 1));
    form->pickImage();
    EXPECT_EQ(form->message(), t.trainCatalogGifTooBig(2));
    EXPECT_EQ(form->draft().photos.size(), 1);

    // Over 25 MiB: refused without reading it whole.
    {
        QFile huge(tempPath("huge.jpg"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        // Resizing sets the length to 26,214,401 bytes without writing content. The enclosing
        // braces close the file before the form opens it.
        ASSERT_TRUE(huge.resize(25 * 1024 * 1024 + 1));
    }
    dialogs_->nextOpen = tempPath("huge.jpg");
    form->pickImage();
    EXPECT_EQ(form->message(), t.trainCatalogPhotoTooLarge());

    // A crafted picture reads as unreadable.
    const QByteArray notAPicture("\x89PNG\r\n\x1a\n garbage", 16);
    dialogs_->nextOpen = file("bad.png", notAPicture);
    form->pickImage();
    ASSERT_TRUE(uitest::waitUntil([form] { return !form->isBusy(); }, 10s));
    EXPECT_EQ(form->message(), t.trainCatalogPhotoUnreadable());

    // A large picture is reduced in the background; save waits.
    const QByteArray picture = png(1200, 900);
    dialogs_->nextOpen = file("photo.png", picture);
    // The name is filled in first, so a missing name cannot be why the submit below answers
    // nothing.
    form->field(QStringLiteral("name"))->setText(QStringLiteral("Muro"));
    form->pickImage();
    // No events are run between the pick and these checks, so the form has to turn busy and lock
    // its buttons within pickImage() itself.
    EXPECT_TRUE(form->isBusy());
    EXPECT_FALSE(form->saveButton()->isEnabled());
    EXPECT_FALSE(form->addPhotoTile()->isEnabled());
    form->submit(); // a save now would leave the photo out
    EXPECT_TRUE(answers_.isEmpty());
    ASSERT_TRUE(uitest::waitUntil([form] { return !form->isBusy(); }, 20s));
    EXPECT_TRUE(form->saveButton()->isEnabled());
    ASSERT_EQ(form->draft().photos.size(), 2);
    // The message quotes the size of the picture itself, not of its longer base64 text, so the
    // stored photo is decoded before it is measured.
    const qsizetype stored = QByteArray::fromBase64(form->draft().photos[1].toLatin1()).size();
    EXPECT_EQ(form->message(),
        t.trainCatalogPhotoShrunk(CatalogExerciseDraft::sizeText(picture.size()), CatalogExerciseDraft::sizeText(stored)));
    EXPECT_EQ(form->photoTiles().size(), 2);

    // The third fits; a fourth is refused before any dialog opens.
    dialogs_->nextOpen = file("third.gif", gif(100));
    form->pickImage();
    ASSERT_EQ(form->draft().photos.size(), 3);
    // The message alone would not show whether a dialog had opened first; the unchanged counter
    // does.
    const int dialogsSoFar = dialogs_->opened;
    form->addPhotoTile()->click();
    EXPECT_EQ(dialogs_->opened, dialogsSoFar);
    EXPECT_EQ(form->message(), t.trainCatalogMaxPhotos(3));

    // A tile's cross removes that photo at once.
    form->photoTiles().first()->findChild<QToolButton*>()->click();
    uitest::processEvents();
    EXPECT_EQ(form->draft().photos.size(), 2);
    EXPECT_TRUE(answers_.isEmpty());
}

// Follows one stored exercise through a refused save and then an accepted one. The refused save
// leaves the form open, so the same form is corrected and saved again.
TEST_F(ExerciseCatalogFormTest, EditingKeepsTheIdAndAnswersOnlyAValidExercise)
{
    ExerciseCatalogItem item;
    item.id = QStringLiteral("1700000000000");
    item.name = QStringLiteral("Affondi");
    item.category = QStringLiteral("Pesi");
    item.load = 20.0;
    item.musclesPrimary = { QStringLiteral("quadriceps") };
    // This text is not a picture. Its tile is marked as broken, yet saving has to hand the entry
    // back unchanged, as the last check shows.
    item.imagesB64 = { QStringLiteral("@@not base64@@") };
    ExerciseCatalogForm* form = open(item, QStringLiteral("en"));
    const AppLocalizations& t = AppLocale::textsOf(form);
    EXPECT_EQ(form->field(QStringLiteral("load"))->text(), QStringLiteral("20"));
    // The form is in English, but the field's value remains the stored category text.
    EXPECT_EQ(form->categoryField()->value(), QStringLiteral("Pesi"));
    ASSERT_EQ(form->photoTiles().size(), 1);
    EXPECT_TRUE(form->photoTiles().first()->property("broken").toBool());

    // Zero lies just below the allowed range of 1 to 99.
    form->field(QStringLiteral("sets"))->setText(QStringLiteral("0"));
    form->saveButton()->click();
    EXPECT_EQ(form->message(), t.trainValidRange(t.trainFieldSets(), "1", "99"));
    EXPECT_TRUE(answers_.isEmpty());

    form->field(QStringLiteral("sets"))->setText(QStringLiteral("4"));
    form->musclePicker()->setExpanded(true);
    // The second argument false picks the chip for secondary muscles, which is why the answer
    // lists glutes under musclesSecondary.
    form->musclePicker()->chip(QStringLiteral("glutes"), false)->click();
    form->saveButton()->click();
    uitest::processEvents();
    ASSERT_EQ(answers_.size(), 1);
    ASSERT_TRUE(answers_[0].has_value());
    EXPECT_EQ(answers_[0]->id, item.id);
    EXPECT_EQ(answers_[0]->sets, 4);
    EXPECT_EQ(answers_[0]->musclesSecondary, QStringList { "glutes" });
    EXPECT_EQ(answers_[0]->imagesB64, item.imagesB64);
}

// Cancelling does call back, once, with an empty optional. The test opens three forms in turn, and
// open() empties answers_ each time, so a count of one refers to the current form.
TEST_F(ExerciseCatalogFormTest, ANewExerciseGetsAFreshIdAndCancelAnswersNothing)
{
    ExerciseCatalogForm* form = open(std::nullopt, QStringLiteral("de"));
    form->cancelButton()->click();
    uitest::processEvents();
    ASSERT_EQ(answers_.size(), 1);
    EXPECT_FALSE(answers_[0].has_value());

    // Left while a photo is being reduced: the photo is dropped, nothing is answered
    // but the dismissal, and the late result finds no form.
    form = open(std::nullopt, QStringLiteral("de"));
    dialogs_->nextOpen = file("late.png", png(900, 700));
    form->pickImage();
    // If the reduction were not under way here, the cancel below would not test a late result.
    ASSERT_TRUE(form->isBusy());
    form->cancelButton()->click();
    // The order matters: first the worker threads finish, then the events run, so a result queued
    // for the closed form is delivered before the answers are counted.
    QThreadPool::globalInstance()->waitForDone();
    uitest::processEvents();
    ASSERT_EQ(answers_.size(), 1);
    EXPECT_FALSE(answers_[0].has_value());

    form = open(std::nullopt, QStringLiteral("de"));
    form->field(QStringLiteral("name"))->setText(QStringLiteral("Bagher"));
    // A small photo whose JPEG is not below half the file comes in without a word.
    QImage small(64, 48, QImage::Format_RGB32);
    small.fill(QColor(0x26, 0x32, 0x38));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "JPEG", 90);
    dialogs_->nextOpen = file("small.jpg", jpeg);
    form->pickImage();
    ASSERT_TRUE(uitest::waitUntil([form] { return !form->isBusy(); }, 10s));
    EXPECT_EQ(form->message(), QString());
    form->saveButton()->click();
    uitest::processEvents();
    ASSERT_EQ(answers_.size(), 1);
    ASSERT_TRUE(answers_[0].has_value());
    // The form was opened without an exercise, so the id can only have been made by the form.
    EXPECT_FALSE(answers_[0]->id.isEmpty());
    EXPECT_EQ(answers_[0]->category, QString());
    ASSERT_EQ(answers_[0]->imagesB64.size(), 1);
    QImage stored;
    EXPECT_TRUE(stored.loadFromData(QByteArray::fromBase64(answers_[0]->imagesB64[0].toLatin1()), "JPEG"));
    EXPECT_EQ(stored.size(), QSize(64, 48));
}

// Takes pictures at two window sizes in German and Japanese and looks for cut-off texts at the
// smaller size, where space is tightest.
TEST_F(ExerciseCatalogFormTest, FormScreenshots)
{
    ExerciseCatalogItem item;
    item.id = QStringLiteral("x");
    item.name = QStringLiteral("Squat");
    item.musclesPrimary = { QStringLiteral("quadriceps") };
    for (const char* language : { "de", "ja" }) {
        SCOPED_TRACE(language);
        ExerciseCatalogForm* form = open(item, QString::fromLatin1(language), QSize(1024, 700));
        const AppLocalizations& t = AppLocale::textsOf(form);
        // The captions are compared in upper case formed by the rules of the form's own locale.
        EXPECT_EQ(form->cancelButton()->text(), QLocale(t.localeName()).toUpper(t.commonCancel()));
        EXPECT_EQ(form->saveButton()->text(), QLocale(t.localeName()).toUpper(t.commonSave()));
        // A GIF is stored as it is, without a background reduction, so the picture can be taken
        // without waiting on isBusy().
        dialogs_->nextOpen = file("a.gif", gif(200));
        form->pickImage();
        uitest::processEvents();
        EXPECT_TRUE(uitest::clippedTexts(form).isEmpty()) << uitest::clippedTexts(form).join("\n").toStdString();
        EXPECT_FALSE(uitest::shoot(form, QStringLiteral("catalog-form-%1-1024x700").arg(language)).isNull());
        window_->resize(1600, 1100);
        uitest::processEvents();
        EXPECT_FALSE(uitest::shoot(form, QStringLiteral("catalog-form-%1-1600x1100").arg(language)).isNull());
    }
}

} // namespace
