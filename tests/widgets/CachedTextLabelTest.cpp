/*
 * Holds CachedTextLabel to QLabel's behaviour by setting up one of each in the same way and
 * comparing size hints, heights and rendered pixels. QLabel is the reference, so no expected sizes
 * are written down and the tests don't depend on the fonts installed. The first two tests show the
 * pair under the match list's style sheet, for one-line and for wrapped texts. The last changes
 * one property at a time and asks for the same widths again, to catch heights kept too long.
 */
#include "features/archive/MatchCard.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "widgets/CachedTextLabel.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>

namespace {

class CachedTextLabelTest : public VkTest {};

// Each look of a match card's one-line texts, in the list's style sheet, for texts of
// the eight languages (right to left too) and none: the label asks for the sizes
// QLabel asks for and draws the same pixels.
TEST_F(CachedTextLabelTest, OneLineSizesAndPixelsAreQLabels)
{
    struct Look {
        const char* name;
        int pixelSize;
        QFont::Weight weight;
        Qt::Alignment alignment;
        // A default QSize is invalid and means that the look has no fixed size; its width then
        // follows the text and the layout.
        QSize fixed;
    };
    const Look looks[] = {
        {"match-row-sets", 15, QFont::Bold, Qt::AlignCenter, QSize(52, 44)},
        {"match-row-date", 12, QFont::Normal, Qt::AlignLeft | Qt::AlignVCenter, QSize()},
        {"match-row-planned", 10, QFont::ExtraBold, Qt::AlignLeft | Qt::AlignVCenter, QSize()},
        {"match-row-friendly", 10, QFont::Bold, Qt::AlignLeft | Qt::AlignVCenter, QSize()},
    };
    const QStringList texts = {
        QStringLiteral("3-1"),
        QStringLiteral("\u2013"),
        QStringLiteral("Sat 28 Nov 2026 \u00b7 18:30"),
        QStringLiteral("Sa., 28. Nov. 2026 \u00b7 18:30"),
        QStringLiteral("2026\u5e7411\u670828\u65e5(\u571f) 18:30"),
        QStringLiteral("FREUNDSCHAFTSSPIEL"),
        QStringLiteral("\u89aa\u5584\u8a66\u5408"),
        QStringLiteral("\u0648\u062f\u064a\u0629 12"),
        QStringLiteral("trailing  "),
        QString(),
    };
    QWidget list;
    // Set on the parent, so the labels made in it later are styled by it, including through rules
    // that select by object name.
    list.setStyleSheet(MatchCard::listStyleSheet());
    auto* row = new QHBoxLayout(&list);
    list.resize(900, 80);
    list.show();
    for (const Look& look : looks) {
        for (const QString& text : texts) {
            SCOPED_TRACE(std::string(look.name) + " " + text.toStdString());
            // Both labels live on the stack and are declared after the list, so they are destroyed
            // at the end of each pass, before their parent. That also takes them out of the row,
            // and the next pass lays out just its own pair.
            QLabel plain(text, &list);
            CachedTextLabel line(text, &list);
            // The cast gives both entries the type QLabel*; with two different pointer types the
            // list's element type could not be deduced.
            for (QLabel* label : {&plain, static_cast<QLabel*>(&line)}) {
                label->setObjectName(QString::fromLatin1(look.name));
                label->setTextFormat(Qt::PlainText);
                QFont font = label->font();
                font.setPixelSize(look.pixelSize);
                font.setWeight(look.weight);
                label->setFont(font);
                label->setAlignment(look.alignment);
                if (look.fixed.isValid())
                    label->setFixedSize(look.fixed);
                row->addWidget(label);
                label->show();
            }
            // Lets the layout and pending style changes settle before anything is measured or
            // drawn.
            uitest::processEvents();
            EXPECT_EQ(line.sizeHint(), plain.sizeHint());
            EXPECT_EQ(line.minimumSizeHint(), plain.minimumSizeHint());
            // Drawn in the same box: the layout may have given them different widths.
            line.resize(plain.size());
            EXPECT_EQ(line.grab().toImage(), plain.grab().toImage());
            // Narrower than its text: cut where QLabel cuts it.
            if (!look.fixed.isValid() && plain.width() > 12) {
                // setFixedWidth resizes at once, so the next line already reads the halved width:
                // a plain label of 100 goes to 50, and the other label gets 50 too, not 25.
                plain.setFixedWidth(plain.width() / 2);
                line.setFixedWidth(plain.width());
                line.resize(plain.size());
                EXPECT_EQ(line.grab().toImage(), plain.grab().toImage());
            }
            // A new text is laid out anew.
            plain.setText(text + QStringLiteral(" 2"));
            line.setText(text + QStringLiteral(" 2"));
            // A fixed width is a minimum and a maximum in one. Both are released, or the resize
            // below would be held to the old width. For the look of 52 by 44 this frees the width,
            // while the height stays fixed at 44.
            plain.setMinimumWidth(0);
            plain.setMaximumWidth(QWIDGETSIZE_MAX);
            line.setMinimumWidth(0);
            line.setMaximumWidth(QWIDGETSIZE_MAX);
            EXPECT_EQ(line.sizeHint(), plain.sizeHint());
            line.resize(plain.size());
            EXPECT_EQ(line.grab().toImage(), plain.grab().toImage());
        }
    }
}

// Wrapped at word boundaries, as a card's title wraps on a narrow card: the same
// size hints, the same height at every width and the same pixels as QLabel, in three
// languages, with words longer than the line.
TEST_F(CachedTextLabelTest, WrappedSizesHeightsAndPixelsAreQLabels)
{
    const QStringList texts = {
        QStringLiteral("Falcons vs Pallavolo Femminile Castelfranco di Sotto Volley Club Toscana"),
        QStringLiteral("Falcons vs Turn- und Sportgemeinschaft Volleyballabteilung Niederrhein-Mitte"),
        QStringLiteral("Falcons vs \u6771\u4eac\u90fd\u7acb\u7b2c\u4e00\u9ad8\u7b49\u5b66\u6821\u5973\u5b50\u30d0\u30ec\u30fc\u30dc\u30fc\u30eb\u90e8"),
        QStringLiteral("Falcons vs Won"),
        QStringLiteral("Two\nlines"),
    };
    QWidget list;
    list.setStyleSheet(MatchCard::listStyleSheet());
    list.resize(900, 400);
    list.show();
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        QLabel plain(text, &list);
        CachedTextLabel kept(text, &list);
        for (QLabel* label : {&plain, static_cast<QLabel*>(&kept)}) {
            label->setObjectName(QStringLiteral("match-row-title"));
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            QFont font = label->font();
            font.setPixelSize(15);
            font.setWeight(QFont::Bold);
            label->setFont(font);
            label->show();
        }
        uitest::processEvents();
        EXPECT_EQ(kept.sizeHint(), plain.sizeHint());
        EXPECT_EQ(kept.minimumSizeHint(), plain.minimumSizeHint());
        // 20 to 900 in steps of 11 gives 81 widths, both ends included, starting narrower than a
        // single word. The assertion stops at the first width that differs and prints it.
        for (int width = 20; width <= 900; width += 11)
            ASSERT_EQ(kept.heightForWidth(width), plain.heightForWidth(width)) << width;
        for (const int width : {60, 140, 260, 420, 800}) {
            SCOPED_TRACE(width);
            // At 0 the text just fits; the 9 spare pixels show whether both labels place the block
            // of lines alike in a box taller than it needs.
            for (const int taller : {0, 9}) {
                const QSize size(width, plain.heightForWidth(width) + taller);
                plain.setFixedSize(size);
                kept.setFixedSize(size);
                EXPECT_EQ(kept.grab().toImage(), plain.grab().toImage()) << taller;
            }
        }
    }
}

// The heights it keeps are those QLabel gives, also after its text, font, margins or
// style change between two questions at the same width.
TEST_F(CachedTextLabelTest, KeepsHeightsOnlyWhileTheyHold)
{
    // The host owns both labels and is not shown, so they answer without having been laid out or
    // painted.
    QWidget host;
    auto* kept = new CachedTextLabel(QStringLiteral("Tap a match to open it"), &host);
    kept->setWordWrap(true);
    auto* plain = new QLabel(kept->text(), &host);
    plain->setWordWrap(true);
    const auto expectAlike = [&](const char* after) {
        SCOPED_TRACE(after);
        // 90 and 40 come up twice, so an answer kept from the first question is checked again
        // after other widths were asked. Each later call starts with the same widths, where a
        // height kept from before the change would show up as a difference.
        for (const int width : {40, 90, 160, 400, 90, 40})
            EXPECT_EQ(kept->heightForWidth(width), plain->heightForWidth(width)) << width;
        EXPECT_EQ(kept->sizeHint(), plain->sizeHint());
    };
    expectAlike("as made");
    const QString longer = QStringLiteral("Hold a card to select several matches, or open its menu for more");
    // Called through QLabel pointers, whose setText is not virtual: a setText of the subclass's
    // own would be bypassed, so the kept heights must be dropped some other way.
    for (QLabel* label : {static_cast<QLabel*>(kept), plain})
        label->setText(longer);
    expectAlike("a longer text");
    QFont big = kept->font();
    big.setPixelSize(24);
    for (QLabel* label : {static_cast<QLabel*>(kept), plain})
        label->setFont(big);
    expectAlike("a larger font");
    for (QLabel* label : {static_cast<QLabel*>(kept), plain})
        label->setMargin(12);
    expectAlike("a margin");
    // Text, font, margin and wrapping stay as they were here; a cache that watches those alone
    // would give stale heights.
    for (QLabel* label : {static_cast<QLabel*>(kept), plain})
        label->setStyleSheet(QStringLiteral("padding: 0 30px;"));
    expectAlike("a style sheet's padding");
    for (QLabel* label : {static_cast<QLabel*>(kept), plain})
        label->setWordWrap(false);
    expectAlike("no wrapping");
    // Unwrapped, the text is a single line, but the margin of 12 above and below still counts, so
    // the height must exceed one line's spacing.
    EXPECT_GT(kept->heightForWidth(160), kept->fontMetrics().lineSpacing());
}

} // namespace
