/*
 * Builds a scrolling column of cards and routes each tap on it to a tour, an illustrated guide, a
 * practice page or the help page. rebuild() makes the top bar and the whole column anew, once from
 * the constructor and again whenever AppLocale signals a change, so no text is updated in place.
 * The column's controls carry object names, and the public accessors find them by name instead of
 * through stored pointers that a rebuild would leave dangling. New pages go through push(), which
 * hands them to the enclosing PageNavigator, while start() empties that navigator before it asks
 * for a tour.
 */
#include "features/tutorial/TutorialScreen.h"

#include "features/tutorial/GuideArt.h"
#include "features/tutorial/GuideChapters.h"
#include "features/tutorial/GuidePractice.h"
#include "features/tutorial/GuideScreen.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/tours/TourRequest.h"
#include "widgets/AppFeedback.h"
#include "widgets/FocusRing.h"
#include "widgets/PageNavigator.h"
#include "widgets/ScreenErrorBox.h"
#include "widgets/TopBar.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kInk(0x26, 0x32, 0x38);
const QColor kMuted(0x78, 0x90, 0x9C);
const QColor kSecondary(0x60, 0x7D, 0x8B);
const QColor kSlate(0x45, 0x5A, 0x64);

// A card that answers a tap anywhere on it, darkening a little under the pointer
// and while pressed.
class CardButton : public QAbstractButton {
public:
    // The Fixed vertical policy holds the card to the height its size functions ask for, so spare
    // room in the column goes to the stretch at its end. WA_Hover has Qt repaint the card when the
    // pointer enters or leaves, which the hover shade in paintEvent() depends on.
    CardButton(QColor fill, QColor border, qreal radius) : fill_(fill), border_(border), radius_(radius)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover, true);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // The size comes from the row laid out on the card. The fixed numbers serve only while there
    // is no layout yet.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(200, 60); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(100, 40); }
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    // A row whose labels wrap needs more height as it gets narrower, so the column must ask for
    // the height at the width it grants. The total variant counts the layout's margins too, and -1
    // is Qt's way to say that height does not depend on width.
    int heightForWidth(int width) const override { return layout() ? layout()->totalHeightForWidth(width) : -1; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        QColor fill = fill_;
        // Pressed is tested before hover because a card held down with the mouse is under the
        // pointer as well. On a white card the factor 108 gives about 236 per channel and 103
        // about 247, so the press stays the stronger of the two.
        if (isDown())
            fill = fill.darker(108);
        else if (underMouse() && isEnabled())
            fill = fill.darker(103);
        painter.setBrush(fill);
        // A fully transparent border, as the help card passes, means no outline at all.
        if (border_.alpha() > 0)
            painter.setPen(QPen(border_, 1));
        else
            painter.setPen(Qt::NoPen);
        // A one-pixel pen is centred on the path, so the half-pixel inset keeps the whole outline
        // inside the widget instead of cutting off its outer half.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
    }

private:
    QColor fill_;
    QColor border_;
    qreal radius_;
};

// Makes a label that lets mouse events through. Without that a tap on a card's words would land on
// the label and the card below would miss it.
QLabel* text(const QString& value, const QColor& colour, qreal size, int weight, qreal spacing = 0)
{
    auto* label = qobject_cast<QLabel*>(GuideArt::text(value, colour, size, weight));
    // GuideArt::text() is given no letter spacing, so a spaced label gets its font a second time
    // with the spacing included.
    if (spacing > 0)
        label->setFont(GuideArt::font(size, weight, spacing));
    label->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    return label;
}

} // namespace

TutorialScreen::TutorialScreen(Routines routines, QWidget* parent) : QWidget(parent), routines_(std::move(routines))
{
    setObjectName(QStringLiteral("tutorialScreen"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xF8, 0xF9, 0xFA));
    setPalette(palette);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("tutorialScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport paints no background of its own, which lets the page's palette colour set above
    // show through.
    scroll_->viewport()->setAutoFillBackground(false);
    layout_->addWidget(scroll_, 1);
    FocusRing::attach(this);
    // The first build needs layout_ and scroll_ in place, so it comes after both. Later builds run
    // the same code, which is why rebuild() has to cope with a bar and a column that already
    // exist.
    rebuild();
    connect(&AppLocale::instance(), &AppLocale::changed, this, &TutorialScreen::rebuild);
}

void TutorialScreen::rebuild()
{
    // The constructor may run without a parent, and then the general texts are used instead of
    // those looked up through the widget.
    const AppLocalizations& t = parentWidget() ? AppLocale::textsOf(this) : AppLocale::texts();
    auto* bar = new TopBar(LocaleCase::upper(t, t.settingsTutorialTitle()), this);
    bar->setObjectName(QStringLiteral("tutorialTopBar"));
    bar->titleLabel()->setFont(GuideArt::font(18, 900, 1.2));
    QToolButton* back = bar->addBack(t.commonBack());
    back->setObjectName(QStringLiteral("tutorialBack"));
    connect(back, &QToolButton::clicked, this, &TutorialScreen::leave);
    // replaceWidget() returns the old layout item, which the caller owns and deletes here; the bar
    // itself is not part of it. The bar is hidden at once but deleted later, since one of its own
    // signals may still be running.
    if (bar_) {
        delete layout_->replaceWidget(bar_, bar);
        bar_->hide();
        bar_->deleteLater();
    } else {
        layout_->insertWidget(0, bar);
    }
    bar_ = bar;

    // Read before the old column is taken out, so that a language change can put the reader back
    // at about the same height.
    const int scrolled = scroll_->verticalScrollBar() ? scroll_->verticalScrollBar()->value() : 0;
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("tutorialBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    column->addWidget(text(t.miscTutIntro(), kSecondary, 13, 400));
    column->addSpacing(14);
    auto* full = new QPushButton(AppIcon::icon(AppIconKind::focusFrame, Qt::white, 20), t.miscTutFullTour());
    full->setObjectName(QStringLiteral("tutorial-full-tour"));
    full->setIconSize(QSize(20, 20));
    full->setCursor(Qt::PointingHandCursor);
    full->setStyleSheet(QStringLiteral("QPushButton { background: #263238; color: white; border: none; border-radius: 12px;"
                                       " padding: 14px 16px; font-size: 14px; font-weight: 700; }"
                                       "QPushButton:hover { background: #37474F; }"));
    // No chapter stands for the essentials tour.
    connect(full, &QPushButton::clicked, this, [this] { start(std::nullopt); });
    column->addWidget(full);
    column->addSpacing(6);
    column->addWidget(text(t.miscTutFullTourHint(), kMuted, 12, 400));
    column->addSpacing(20);
    column->addWidget(text(t.miscTutSectionsHeader(), kSlate, 11, 900, 1.2));
    column->addSpacing(10);

    for (const TutorialChapter& chapter : TutorialChapters::all(t)) {
        column->addWidget(chapterCard(chapter));
        column->addSpacing(10);
    }

    column->addSpacing(8);
    auto* faq = new CardButton(QColor(0xEC, 0xEF, 0xF1), Qt::transparent, 14);
    faq->setObjectName(QStringLiteral("tutorial-faq"));
    faq->setAccessibleName(t.miscTutFaqTitle());
    auto* faqRow = new QHBoxLayout(faq);
    faqRow->setContentsMargins(14, 14, 14, 14);
    faqRow->setSpacing(12);
    QWidget* help = GuideArt::icon(AppIconKind::helpOutline, kSlate, 22);
    help->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    faqRow->addWidget(help, 0, Qt::AlignVCenter);
    auto* faqTexts = new QVBoxLayout();
    faqTexts->setSpacing(0);
    faqTexts->addWidget(text(t.miscTutFaqTitle(), kInk, 14, 700));
    faqTexts->addWidget(text(t.miscTutFaqSubtitle(), kMuted, 11.5, 400));
    faqRow->addLayout(faqTexts, 1);
    // Without a routine the card is greyed out for input; the handler tests the routine again
    // before it calls it.
    faq->setEnabled(bool(routines_.faq));
    // The help page is built on the tap, not with the column. The builder runs inside
    // ScreenErrorBox::guard, and push() becomes the owner of whatever comes back.
    connect(faq, &QAbstractButton::clicked, this, [this] {
        if (routines_.faq)
            push(ScreenErrorBox::guard([this] { return routines_.faq(PageNavigator::of(this)); }, PageNavigator::of(this)));
    });
    column->addWidget(faq);
    column->addSpacing(6);

    auto* restore = new QPushButton(AppIcon::icon(AppIconKind::tip, kMuted, 16), t.miscTutRestoreHints());
    restore->setObjectName(QStringLiteral("tutorial-restore-hints"));
    restore->setIconSize(QSize(16, 16));
    restore->setFlat(true);
    restore->setCursor(Qt::PointingHandCursor);
    restore->setStyleSheet(QStringLiteral("QPushButton { color: #78909C; background: transparent; border: none;"
                                          " padding: 8px 12px; font-size: 12px; font-weight: 600; }"
                                          "QPushButton:hover { background: #ECEFF1; border-radius: 8px; }"));
    connect(restore, &QPushButton::clicked, this, &TutorialScreen::restoreHints);
    column->addWidget(restore, 0, Qt::AlignHCenter);
    column->addSpacing(24);
    column->addStretch(1);

    // The old column may hold the control whose signal led here: it goes once that is over.
    if (QWidget* old = scroll_->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    // The old column has to be taken out first: setWidget() deletes the widget it replaces on the
    // spot, possibly in the middle of that widget's own signal.
    scroll_->setWidget(body);
    // The scroll bar clamps the value, so a column that turned out shorter ends at its last
    // position.
    scroll_->verticalScrollBar()->setValue(scrolled);
}

// Builds one card for either kind of chapter. The kind decides what a tap does and whether a
// practice button may appear.
QWidget* TutorialScreen::chapterCard(const TutorialChapter& chapter)
{
    const AppLocalizations& t = parentWidget() ? AppLocale::textsOf(this) : AppLocale::texts();
    const QColor colour = QColor::fromRgba(chapter.colour);
    // A guide is named by its guide key and any other chapter by its own key; card() looks cards
    // up by this same name.
    const QString key = chapter.guide.value_or(chapter.key);
    auto* card = new CardButton(Qt::white, QColor(0xEE, 0xEE, 0xEE), 16);
    card->setObjectName(QStringLiteral("tutorial-card-") + key);
    card->setProperty("chapterKey", chapter.key);
    card->setProperty("guideKey", chapter.guide.value_or(QString()));
    card->setAccessibleName(chapter.title);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(0);

    QWidget* icon = GuideArt::icon(chapter.icon, colour, 24);
    QWidget* tile = GuideArt::box(icon, GuideArt::tint(colour, 0.10), 12, {});
    tile->setFixedSize(44, 44);
    tile->layout()->setAlignment(icon, Qt::AlignCenter);
    // The attribute covers the icon inside the tile as well, so the tile needs it only once.
    tile->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    row->addWidget(tile, 0, Qt::AlignVCenter);
    row->addSpacing(14);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    QLabel* title = text(chapter.title, kInk, 15, 800);
    title->setObjectName(QStringLiteral("tutorial-card-title"));
    texts->addWidget(title);
    QLabel* meta = text(t.miscTutChapterMeta(chapter.summary, chapter.stepCount), kMuted, 12, 400);
    meta->setObjectName(QStringLiteral("tutorial-card-meta"));
    texts->addWidget(meta);
    row->addLayout(texts, 1);

    // The practice button stays open to the mouse, unlike the labels and icons around it. It takes
    // its own clicks, so pressing it does not also start the tour behind it.
    if (chapter.isTour() && GuidePractice::has(chapter.key)) {
        auto* practice = new QToolButton();
        practice->setObjectName(QStringLiteral("tutorial-practice-") + chapter.key);
        practice->setIcon(AppIcon::icon(AppIconKind::touch, colour, 24));
        practice->setIconSize(QSize(24, 24));
        practice->setToolTip(t.guidePractice());
        practice->setAccessibleName(t.guidePractice());
        practice->setAutoRaise(true);
        practice->setCursor(Qt::PointingHandCursor);
        const QString key = chapter.key;
        connect(practice, &QToolButton::clicked, this, [this, key] { openPractice(key); });
        row->addSpacing(8);
        row->addWidget(practice, 0, Qt::AlignVCenter);
    }
    row->addSpacing(8);
    QWidget* play = GuideArt::icon(AppIconKind::playCircle, colour, 26);
    play->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    row->addWidget(play, 0, Qt::AlignVCenter);

    // The handler keeps its own copy of the chapter, because it runs long after the loop in
    // rebuild() that supplied the reference.
    connect(card, &QAbstractButton::clicked, this, [this, chapter] {
        if (chapter.isTour())
            start(chapter.key);
        else
            openGuide(chapter);
    });
    return card;
}

QAbstractButton* TutorialScreen::fullTourButton() const
{
    return findChild<QAbstractButton*>(QStringLiteral("tutorial-full-tour"));
}

// Gives null when no card has that key. Callers should not keep the pointer, as the next rebuild()
// replaces the cards.
QAbstractButton* TutorialScreen::card(const QString& key) const
{
    return findChild<QAbstractButton*>(QStringLiteral("tutorial-card-") + key);
}

// Gives null for a chapter whose card was built without a practice button.
QAbstractButton* TutorialScreen::practiceButton(const QString& chapter) const
{
    return findChild<QAbstractButton*>(QStringLiteral("tutorial-practice-") + chapter);
}

QAbstractButton* TutorialScreen::faqCard() const
{
    return findChild<QAbstractButton*>(QStringLiteral("tutorial-faq"));
}

QAbstractButton* TutorialScreen::restoreHintsButton() const
{
    return findChild<QAbstractButton*>(QStringLiteral("tutorial-restore-hints"));
}

void TutorialScreen::start(const std::optional<QString>& chapter)
{
    // The pages close first (the tutorial with them); the home screen below runs
    // the tour once it shows again.
    if (PageNavigator* navigator = PageNavigator::of(this))
        navigator->popToRoot();
    // Asked for last, and without touching any member: popToRoot() has just closed this page.
    // Without a navigator the request is still made.
    TourRequest::ask(chapter);
}

// The good news is shown only when the write reports saved; every other result leads to the retry
// message.
void TutorialScreen::restoreHints()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    if (OnboardingService::resetHints() == WriteResult::saved)
        AppFeedback::info(this, t.miscTutHintsRestored());
    else
        AppFeedback::problem(this, t.acctProfileSaveFailedRetry());
}

// The guide's steps are made at the tap, with the texts and the chapter colour of that moment, so
// they match the card that opened them.
void TutorialScreen::openGuide(const TutorialChapter& chapter)
{
    PageNavigator* navigator = PageNavigator::of(this);
    const AppLocalizations& t = AppLocale::textsOf(this);
    const QColor colour = QColor::fromRgba(chapter.colour);
    push(new GuideScreen(chapter.title, colour, GuideChapters::steps(chapter.guide.value_or(QString()), t, colour), navigator));
}

void TutorialScreen::openPractice(const QString& chapter)
{
    push(GuidePractice::screen(PageNavigator::of(this), chapter));
}

// Takes ownership of the page. With no navigator to receive it the page is deleted here, and a
// null page is simply ignored.
void TutorialScreen::push(QWidget* page)
{
    if (PageNavigator* navigator = PageNavigator::of(this); navigator && page)
        navigator->push(page);
    else
        delete page;
}

// Pops only while this page is on top; otherwise a late click on the back button would close some
// other page.
void TutorialScreen::leave()
{
    if (PageNavigator* navigator = PageNavigator::of(this); navigator && navigator->top() == this)
        navigator->pop();
}
