/*
 * Tests small controls that several pages share: the notice box, the dropdown, the dashed frame,
 * the captain badge and the page navigator. Layout and behaviour are checked through geometry,
 * signals and return values. Where looks matter, the widget is rendered and single pixels are
 * compared. The dashes are checked by measuring the returned lines, without drawing them.
 */
#include "support/UiTestHelper.h"
#include "widgets/AppDropdown.h"
#include "widgets/BackHandler.h"
#include "widgets/CaptainBadge.h"
#include "widgets/DashedBorderBox.h"
#include "widgets/PageNavigator.h"
#include "widgets/SheetNotice.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineF>
#include <QPainterPath>
#include <QPointer>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace {

// Adds up the straight pieces between neighbouring points: (0,0), (3,4), (3,10) gives 5 + 6 = 11.
// A line of one point or none has length 0. Writing i + 1 < size, and not i < size - 1, works for
// either sign of the size type.
qreal lengthOf(const QPolygonF& line)
{
    qreal total = 0;
    for (int i = 0; i + 1 < line.size(); ++i)
        total += QLineF(line[i], line[i + 1]).length();
    return total;
}

TEST(SheetNoticeTest, TakesNoSpaceWithoutAMessage)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    // Without margins and spacing, the distance between the two labels is exactly what the notice
    // takes up.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* above = new QLabel(QStringLiteral("above"), &form);
    auto* notice = new SheetNotice(QString(), NoticeKind::error, &form);
    auto* below = new QLabel(QStringLiteral("below"), &form);
    layout->addWidget(above);
    layout->addWidget(notice);
    layout->addWidget(below);
    // The stretch takes the spare height, which would otherwise be shared among the labels and
    // move them.
    layout->addStretch(1);
    form.resize(320, 300);
    form.show();
    uitest::processEvents();
    EXPECT_TRUE(notice->isHidden());
    // QRect::bottom() is the last row inside the rectangle, so + 1 means that the labels touch.
    EXPECT_EQ(below->y(), above->geometry().bottom() + 1);

    notice->setMessage(QStringLiteral("The roster has no libero."));
    uitest::processEvents();
    EXPECT_FALSE(notice->isHidden());
    EXPECT_GT(below->y(), above->geometry().bottom() + 20);

    // Clearing with nullopt has to hide the notice just as the empty text given at construction
    // did, and give its space back.
    notice->setMessage(std::nullopt);
    uitest::processEvents();
    EXPECT_TRUE(notice->isHidden());
    EXPECT_EQ(below->y(), above->geometry().bottom() + 1);
}

TEST(SheetNoticeTest, LongMessagesWrapAndShowAsPlainText)
{
    SheetNotice shortOne(QStringLiteral("One line"), NoticeKind::info);
    SheetNotice longOne(QStringLiteral("A much longer message that cannot fit on one line of a narrow sheet and "
                                       "therefore wraps onto several lines below the icon row"),
                        NoticeKind::success);
    // Both are measured at the same width, so the difference comes from the wrapping alone.
    EXPECT_GT(longOne.heightForWidth(240), shortOne.heightForWidth(240));
    auto* text = longOne.findChild<QLabel*>(QStringLiteral("sheet-notice-text"));
    ASSERT_NE(text, nullptr);
    // A message may contain signs such as < or &, which must appear as written and not be read as
    // markup.
    EXPECT_EQ(text->textFormat(), Qt::PlainText);

    // Each kind in its own tint, its text whole.
    QWidget sheet;
    // Gives the sheet a white ground of its own, so the tints do not depend on the palette of the
    // machine.
    sheet.setAutoFillBackground(true);
    QPalette palette = sheet.palette();
    palette.setColor(QPalette::Window, Qt::white);
    sheet.setPalette(palette);
    auto* layout = new QVBoxLayout(&sheet);
    struct Kind {
        NoticeKind kind;
        QColor tint;
    };
    const std::vector<Kind> kinds = {{NoticeKind::info, QColor(0xEF, 0xF4, 0xFF)},
        {NoticeKind::error, QColor(0xFF, 0xF8, 0xE1)}, {NoticeKind::success, QColor(0xE8, 0xF5, 0xE9)}};
    std::vector<SheetNotice*> notices;
    for (const Kind& k : kinds) {
        notices.push_back(new SheetNotice(QStringLiteral("Notice of this kind, with a second line to show that the "
                                                         "icon stays at the top of the row."),
                                          k.kind, &sheet));
        layout->addWidget(notices.back());
    }
    sheet.resize(300, 280);
    const QImage image = uitest::shoot(&sheet, QStringLiteral("sheet-notices"), 2);
    ASSERT_FALSE(image.isNull());
    // The wrapped texts must fit the narrow sheet; a cut one is named in the failure message.
    const QStringList cut = uitest::clippedTexts(&sheet);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
    for (size_t i = 0; i < kinds.size(); ++i) {
        QLabel* label = notices[i]->findChild<QLabel*>(QStringLiteral("sheet-notice-text"));
        // Just right of the text, inside the box: the kind's tint.
        const QPoint inBox(label->geometry().right() + 4, label->geometry().center().y());
        EXPECT_EQ(uitest::colorAt(image, &sheet, notices[i], inBox), kinds[i].tint) << i;
    }
}

TEST(AppDropdownTest, ShowsTheEntryOfTheValueAndReportsChoices)
{
    AppDropdown dropdown(QStringLiteral("Role"));
    dropdown.setEntries({
        {QStringLiteral(""), QStringLiteral("No role"), {}, true},
        {QStringLiteral("Banda"), QStringLiteral("Outside hitter"), {}, false},
        {QStringLiteral("Libero"), QStringLiteral("Libero"), {}, false},
        {QStringLiteral("__custom"), QStringLiteral("Other..."), {}, true},
    });
    // Having entries is not enough: until a value is set, nothing counts as chosen.
    EXPECT_FALSE(dropdown.selectedEntry().has_value());

    dropdown.setValue(QStringLiteral("Libero"));
    ASSERT_TRUE(dropdown.selectedEntry().has_value());
    EXPECT_EQ(dropdown.selectedEntry()->label, QStringLiteral("Libero"));
    EXPECT_EQ(dropdown.comboBox()->currentIndex(), 2);

    // A value that no entry carries shows nothing rather than a wrong entry.
    dropdown.setValue(QStringLiteral("Allenatore"));
    EXPECT_FALSE(dropdown.selectedEntry().has_value());

    // The spy starts only now, so it counts choices made from here on and none of the values set
    // above.
    QSignalSpy changed(&dropdown, &AppDropdown::changed);
    dropdown.choose(1);
    ASSERT_EQ(changed.count(), 1);
    // The signal carries the value "Banda", not the label "Outside hitter" that the user sees.
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("Banda"));
    EXPECT_EQ(dropdown.value(), QStringLiteral("Banda"));
    dropdown.choose(7);  // out of range: nothing
    EXPECT_EQ(changed.count(), 1);

    // The form may set another value whenever it likes.
    dropdown.setValue(QStringLiteral(""));
    ASSERT_TRUE(dropdown.selectedEntry().has_value());
    EXPECT_TRUE(dropdown.selectedEntry()->muted);

    dropdown.setValue(QStringLiteral("Banda"));
    dropdown.resize(280, 70);
    EXPECT_TRUE(uitest::renderToPng(&dropdown, uitest::screenshotDir() + QStringLiteral("/dropdown.png"), 2));
    dropdown.comboBox()->showPopup();
    uitest::processEvents();
    // The popup list opens in a window of its own, so it has to be measured and rendered apart
    // from the dropdown.
    QWidget* menu = dropdown.comboBox()->view()->window();
    EXPECT_TRUE(menu->isVisible());
    // The maximum applies to the list; the 24 pixels leave room for the frame around it.
    EXPECT_LE(menu->height(), AppDropdown::kMenuMaxHeight + 24);
    EXPECT_TRUE(uitest::renderToPng(menu, uitest::screenshotDir() + QStringLiteral("/dropdown-menu.png"), 2));
    dropdown.comboBox()->hidePopup();
}

TEST(DashedBorderBoxTest, DashesRunOnAroundTheWholeOutline)
{
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0.6, 0.6, 120, 48), 12, 12);
    const QList<QPolygonF> polygons = outline.toSubpathPolygons();
    // Measured on straight pieces with the same lengthOf as the dashes, so the two can be compared
    // closely; the length of the true curve would be slightly greater.
    const qreal total = std::accumulate(polygons.begin(), polygons.end(), 0.0,
                                        [](qreal sum, const QPolygonF& p) { return sum + lengthOf(p); });
    const QList<QPolygonF> dashes = DashedBorderBox::dashes(outline, 5.0, 3.5);
    ASSERT_FALSE(dashes.isEmpty());

    // A dash and its gap take 5 + 3.5 = 8.5. An outline of 100 holds 11 such pairs (93.5) and
    // leaves 6.5, enough for a twelfth full dash; a rest below 5 gives a shorter last dash. A rest
    // under 1e-6 is rounding and adds no dash.
    const int full = int(total / 8.5);
    const qreal rest = total - full * 8.5;
    EXPECT_EQ(dashes.size(), full + (rest > 1e-6 ? 1 : 0));
    qreal drawn = 0;
    bool aDashTurnsACorner = false;
    for (int i = 0; i < dashes.size(); ++i) {
        const qreal length = lengthOf(dashes[i]);
        drawn += length;
        if (i + 1 < dashes.size())
            EXPECT_NEAR(length, 5.0, 1e-6) << "dash " << i;
        // A dash that bends along a corner is one piece, not restarted.
        if (dashes[i].size() > 2)
            aDashTurnsACorner = true;
    }
    EXPECT_TRUE(aDashTurnsACorner);
    // The last dash is cut to what remains of the outline.
    EXPECT_NEAR(lengthOf(dashes.last()), std::min(5.0, rest > 1e-6 ? rest : 5.0), 1e-6);
    // The tolerance is wider than for a single dash, because the rounding of all of them adds up
    // here.
    EXPECT_NEAR(drawn, full * 5.0 + std::min(5.0, rest), 1e-4);
}

TEST(DashedBorderBoxTest, FramesItsChild)
{
    auto* child = new QLabel(QStringLiteral("Friendly"));
    DashedBorderBox box(child, QColor(0x90, 0xA4, 0xAE), 12, 1.2, 0);
    box.resize(160, 44);
    EXPECT_EQ(box.child(), child);
    // The label was made without a parent. The box takes it over and deletes it with itself, so
    // the test must not.
    EXPECT_EQ(child->parentWidget(), &box);
    EXPECT_TRUE(uitest::renderToPng(&box, uitest::screenshotDir() + QStringLiteral("/dashed-box.png"), 2));
}

TEST(CaptainBadgeTest, IsAnAmberCircleOfTheGivenSize)
{
    CaptainBadge badge(20);
    EXPECT_EQ(badge.diameter(), 20);
    const QString path = uitest::screenshotDir() + QStringLiteral("/captain-badge.png");
    // An assertion, since the picture is read back from this path and a missing file would leave
    // no pixels to look at.
    ASSERT_TRUE(uitest::renderToPng(&badge, path, 4));
    const QImage image(path);
    // Left of the "C", inside the white ring: amber.
    const QColor inside = image.pixelColor(int(image.width() * 0.25), image.height() / 2);
    // Bounds instead of an exact colour: much red, a good deal of green and little blue is amber,
    // while the white ring would fail on blue.
    EXPECT_GT(inside.red(), 230);
    EXPECT_GT(inside.green(), 150);
    EXPECT_LT(inside.blue(), 60);
}

// A page that answers back itself. Returning true means it dealt with the request and stays; false
// lets the navigator close it. asked counts the calls, which shows that the page was consulted.
class GuardedPage : public QWidget, public BackHandler {
public:
    bool keep = true;
    int asked = 0;
    bool handleBack() override
    {
        ++asked;
        return keep;
    }
};

TEST(PageNavigatorTest, BackClosesTheTopPageUnlessItHandlesBackItself)
{
    PageNavigator navigator;
    auto* root = new QLabel(QStringLiteral("root"));
    navigator.setRoot(root);
    EXPECT_EQ(navigator.top(), root);
    // The root is never closed, so false tells the caller that back is still unhandled.
    EXPECT_FALSE(navigator.handleBack());

    // A QPointer turns null when its widget is deleted, which the last check relies on.
    QPointer<QWidget> plain = new QLabel(QStringLiteral("page"));
    navigator.push(plain);
    EXPECT_EQ(PageNavigator::of(plain), &navigator);
    auto* guarded = new GuardedPage;
    navigator.push(guarded);
    // Only pushed pages count, not the root.
    EXPECT_EQ(navigator.depth(), 2);

    // True although nothing closed: the page used the request up, so the caller must not act on it
    // as well.
    EXPECT_TRUE(navigator.handleBack());
    EXPECT_EQ(guarded->asked, 1);
    EXPECT_EQ(navigator.top(), guarded);
    guarded->keep = false;
    // This closes the guarded page, so the raw pointer to it must not be used from here on.
    EXPECT_TRUE(navigator.handleBack());
    EXPECT_EQ(navigator.top(), plain.data());
    EXPECT_TRUE(navigator.handleBack());
    EXPECT_EQ(navigator.top(), root);
    // Deletion may wait for the event loop, so pending events are run before looking at the
    // pointer.
    uitest::processEvents();
    EXPECT_TRUE(plain.isNull());  // closed pages are deleted
}

} // namespace
