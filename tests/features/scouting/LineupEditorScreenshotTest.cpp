#include "features/scouting/LineupBarTestFixture.h"

#include <QImage>
#include <QLibraryInfo>
#include <QPainter>
#include <QTranslator>

namespace {

// Renders the lineup editor half filled and complete, in English and Italian, wide
// and narrow, for a look at layout and texts.
class LineupEditorScreenshotTest : public LineupBarTest {
protected:
    void TearDown() override
    {
        if (translator_)
            QCoreApplication::removeTranslator(translator_.get());
        LineupBarTest::TearDown();
    }

    void useLanguage(const QString& code)
    {
        if (translator_)
            QCoreApplication::removeTranslator(translator_.get());
        translator_ = std::make_unique<QTranslator>();
        if (translator_->load(QLocale(code), QStringLiteral("qtbase"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(translator_.get());
    }

    void shoot(const QString& name)
    {
        const QString path = uitest::screenshotDir() + QStringLiteral("/") + name + QStringLiteral(".png");
        EXPECT_TRUE(uitest::renderToPng(window.get(), path, 2.0)) << path.toStdString();
    }

    std::unique_ptr<QTranslator> translator_;
};

TEST_F(LineupEditorScreenshotTest, HalfFilledAndCompleteInTwoLanguages)
{
    for (const QString language : { QStringLiteral("en"), QStringLiteral("it") }) {
        match = Match(ScoutingMatchBuilder().match);
        match.liveScouting = true;
        match.players[3].name = QStringLiteral("Alessandra Montecchi-Ferraris");
        useLanguage(language);
        open(language, QSize(760, 1100));
        LineupEditor::open(lineupBar, nullptr, match.players, 1, window.get(), {});
        auto* editor = qobject_cast<LineupEditor*>(navigator->top());
        ASSERT_NE(editor, nullptr);
        for (qint64 id : { 1, 2, 3, 4 })
            click(editor->rosterChip(id));
        shoot(QStringLiteral("editor-half-") + language);

        click(editor->rosterChip(5));
        click(editor->rosterChip(6));
        click(editor->setterChip(2));
        click(editor->addLiberoCell());
        click(shown<LineupBarLiberoPicker>()->chip(9));
        click(shown<LiberoCoversSheet>()->chip(3));
        click(shown<LiberoCoversSheet>()->chip(6));
        click(shown<LiberoCoversSheet>()->confirmButton());
        click(editor->zoneCell(4));
        shoot(QStringLiteral("editor-zone4-freed-") + language);
        click(editor->rosterChip(4));
        shoot(QStringLiteral("editor-complete-") + language);
        window->resize(400, 1300);
        shoot(QStringLiteral("editor-narrow-") + language);
        window.reset();
        match.id.reset();
    }
}

} // namespace
