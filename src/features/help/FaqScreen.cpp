#include "features/help/FaqScreen.h"

#include "core/AppIcon.h"
#include "features/help/FaqBox.h"
#include "features/help/FaqContent.h"
#include "features/help/FaqLinks.h"
#include "features/help/FaqPressableRow.h"
#include "features/help/FaqText.h"
#include "features/help/FaqTile.h"
#include "l10n/AppLocale.h"
#include "widgets/AppColors.h"
#include "widgets/FocusRing.h"
#include "widgets/PageNavigator.h"
#include "widgets/SimpleLabels.h"
#include "widgets/TopBar.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr QRgb kPage = 0xFFF1F3F5;
constexpr QRgb kIntroTop = 0xFF455A64;
constexpr QRgb kHeart = 0xFFE53935;
constexpr int kColumnWidth = 760;
// How long one turn of the event loop prepares answers ahead: a frame due meanwhile
// (the reader scrolling, a key typed) waits at most this long.
constexpr int kPrepareSliceMs = 3;
// Rows of a blended fill the painter still blends on its own thread.
constexpr int kBlendBand = 24;
// The maker as the contact section names them; not a text of the catalog.
constexpr auto kMaker = "TOLVANE";

// A surface with rounded corners: a card, a tinted box, the intro's gradient.
class Panel : public FaqBox {
public:
    Panel(QBrush brush, int radius, QWidget* parent) : FaqBox(parent), brush_(std::move(brush)), radius_(radius) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QBrush brush = brush_;
        if (brush.gradient()) {
            // Stretched over the panel's size, whatever it is now.
            QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
            gradient.setStops(brush.gradient()->stops());
            brush = QBrush(gradient);
        }
        painter.setBrush(brush);
        // A gradient or a translucent colour the painter blends on worker threads
        // once a fill is more than a few dozen rows tall, and waits for them, which
        // on a busy machine holds the frame up; in bands it blends them here, with
        // the same pixels.
        const bool opaque = brush.style() == Qt::SolidPattern && brush.color().alpha() == 255;
        const QRect dirty = event->rect();
        const int band = opaque ? dirty.height() : kBlendBand;
        for (int top = dirty.top(); top <= dirty.bottom(); top += band) {
            painter.setClipRect(QRect(dirty.left(), top, dirty.width(), std::min(band, dirty.bottom() + 1 - top)));
            painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
        }
    }

private:
    QBrush brush_;
    int radius_;
};

FaqText* textLabel(const QString& text, int pixelSize, QRgb color, QWidget* parent, bool bold = false)
{
    auto* label = new FaqText(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    if (bold)
        font.setWeight(QFont::Bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(color));
    label->setPalette(palette);
    return label;
}

// An icon in a small rounded square tinted with `tint`.
QWidget* iconBadge(AppIconKind kind, const QColor& color, const QColor& tint, int side, int iconSize, QWidget* parent)
{
    auto* badge = new Panel(tint, side / 4, parent);
    badge->setFixedSize(side, side);
    auto* center = new QHBoxLayout(badge);
    center->setContentsMargins(0, 0, 0, 0);
    center->addWidget(iconLabel(kind, color, iconSize, badge), 0, Qt::AlignCenter);
    return badge;
}

// A topic's or the contact section's header: icon, then the title in bold.
QWidget* sectionHeader(QWidget* icon, const QString& title, QWidget* parent)
{
    auto* header = new FaqBox(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(4, 0, 4, 10);
    row->setSpacing(10);
    icon->setParent(header);
    row->addWidget(icon);
    QLabel* label = textLabel(title, 15, AppColors::seed, header, true);
    label->setObjectName(QStringLiteral("faqSectionTitle"));
    row->addWidget(label, 1);
    return header;
}

// A contact line: icon, small label over the value, and for a line that opens
// something, the open-elsewhere mark.
QWidget* contactLine(AppIconKind icon, const QString& label, const QString& value, bool opens, QWidget* parent)
{
    QWidget* line = opens ? new FaqPressableRow(parent) : new QWidget(parent);
    if (auto* pressable = qobject_cast<FaqPressableRow*>(line))
        pressable->setTintRadius(10);
    line->setAccessibleName(label + QStringLiteral(": ") + value);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(12);
    row->addWidget(iconLabel(icon, QColor::fromRgba(AppColors::softText), 22, line));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(textLabel(label, 11, AppColors::muted, line));
    QLabel* valueLabel = textLabel(value, 14, AppColors::seed, line, true);
    valueLabel->setObjectName(QStringLiteral("faqContactValue"));
    texts->addWidget(valueLabel);
    row->addLayout(texts, 1);
    if (opens)
        row->addWidget(iconLabel(AppIconKind::openInNew, QColor::fromRgba(AppColors::muted), 18, line));
    return line;
}

// Keeps `column` at most kColumnWidth wide, centred in a row that fills `parent`.
QWidget* centred(QWidget* column, QWidget* parent)
{
    auto* row = new FaqBox(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    column->setParent(row);
    column->setMaximumWidth(kColumnWidth);
    layout->addWidget(column, 100);
    layout->addStretch(1);
    return row;
}

} // namespace

FaqScreen::FaqScreen(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("faqScreen"));
    const AppLocalizations& t = texts();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new TopBar(t.faqTitle(), this);
    bar->setObjectName(QStringLiteral("faqTopBar"));
    QToolButton* back = bar->addBack(t.commonBack());
    back->setObjectName(QStringLiteral("faqBack"));
    connect(back, &QToolButton::clicked, this, [this] {
        if (PageNavigator* nav = PageNavigator::of(this); nav && nav->top() == this)
            nav->pop();
    });
    column->addWidget(bar);
    column->addWidget(buildSearchBar());

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("faqList"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new FaqBox;
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(kPage));
    page->setPalette(palette);
    auto* items = items_ = new FaqBox;
    auto* list = new QVBoxLayout(items);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    list->addWidget(intro_ = buildIntro());
    for (const FaqSection& section : FaqContent::sections(t))
        list->addWidget(buildSection(section));
    list->addWidget(noResults_ = buildNoResults());
    list->addWidget(contact_ = buildContactSection());
    list->addStretch(1);
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(16, 16, 16, 24);
    pageColumn->addWidget(centred(items, page));
    scroll_->setWidget(page);
    column->addWidget(scroll_, 1);

    FocusRing::attach(this);
    nextPreparation_.setSingleShot(true);
    connect(&nextPreparation_, &QTimer::timeout, this, &FaqScreen::prepareSomeAnswers);
    refilter();
    // The answers are built, measured and their glyphs drawn while the reader looks
    // at the page, a few milliseconds at a time from its first paint on, so that the
    // first key of a search that opens most of them has nothing to build, measure or
    // rasterise.
    page->installEventFilter(this);
}

bool FaqScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::UpdateRequest && watched == window()) {
        // Delivered after this repaint.
        watched->removeEventFilter(this);
        nextPreparation_.start(0);
        return QWidget::eventFilter(watched, event);
    }
    // What waits for the page to be painted follows that paint.
    if (event->type() == QEvent::Paint && watched == scroll_->widget()) {
        watched->removeEventFilter(this);
        if (!preparing_) {
            preparing_ = true;
            for (const SectionView& view : sections_)
                for (FaqTile* tile : view.tiles)
                    tile->readPictureAhead();
            nextPreparation_.start(0);
        }
        if (showingPending_)
            QTimer::singleShot(0, this, &FaqScreen::showPending);
    }
    return QWidget::eventFilter(watched, event);
}

void FaqScreen::prepareSomeAnswers()
{
    const QDeadlineTimer slice(kPrepareSliceMs, Qt::PreciseTimer);
    while (preparingSection_ < sections_.size()) {
        const std::vector<FaqTile*>& tiles = sections_[preparingSection_].tiles;
        if (preparingTile_ >= tiles.size()) {
            preparingTile_ = 0;
            // Every answer is built and measured first, which a key needs for each entry
            // it opens; then the glyphs from the top, which it needs only for those on
            // screen.
            if (++preparingSection_ == sections_.size() && !rasterising_) {
                rasterising_ = true;
                preparingSection_ = 0;
            }
            continue;
        }
        FaqTile* tile = tiles[preparingTile_];
        if (!(rasterising_ ? tile->rasteriseGlyphs(slice) : tile->prepareAnswer())) {
            // Time is up, or the tile waits for its picture from another thread.
            nextPreparation_.start(slice.hasExpired() ? 0 : 2);
            return;
        }
        ++preparingTile_;
        if (slice.hasExpired()) {
            nextPreparation_.start(0);
            return;
        }
    }
}

const AppLocalizations& FaqScreen::texts() const
{
    return parentWidget() ? AppLocale::textsOf(this) : AppLocale::texts();
}

QWidget* FaqScreen::buildSearchBar()
{
    const AppLocalizations& t = texts();
    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("faqSearchBand"));
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(AppColors::seed));
    band->setPalette(palette);
    auto* layout = new QVBoxLayout(band);
    layout->setContentsMargins(16, 4, 16, 14);

    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("faqSearch"));
    search_->setPlaceholderText(t.faqSearchHint());
    search_->setAccessibleName(t.faqSearchHint());
    // White at 12 % on the band, its outline while focused white at 43 %, as opaque
    // colours: the field is painted again with every key (see FaqBox::over).
    const QColor under = QColor::fromRgba(AppColors::seed);
    const QColor field = FaqBox::over(QColor(255, 255, 255, 30), under);
    const QColor outline = FaqBox::over(QColor(255, 255, 255, 110), under);
    search_->setStyleSheet(QStringLiteral(
        "QLineEdit#faqSearch { background: %1; color: white; border: 2px solid transparent;"
        " border-radius: 12px; padding: 7px 6px; font-size: 14px; selection-background-color: #546E7A; }"
        "QLineEdit#faqSearch:focus { border-color: %2; }").arg(field.name(), outline.name()));
    QPalette fieldPalette = search_->palette();
    fieldPalette.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 150));
    search_->setPalette(fieldPalette);
    FocusRing::markOwnRing(search_);
    search_->addAction(AppIcon::icon(AppIconKind::search, QColor(255, 255, 255, 190), 20), QLineEdit::LeadingPosition);
    clear_ = search_->addAction(AppIcon::icon(AppIconKind::close, QColor(255, 255, 255, 220), 20),
                                QLineEdit::TrailingPosition);
    clear_->setObjectName(QStringLiteral("faqClear"));
    connect(clear_, &QAction::triggered, this, [this] { search_->clear(); });
    connect(search_, &QLineEdit::textChanged, this, &FaqScreen::searchChanged);
    layout->addWidget(centred(search_, band));
    return band;
}

QWidget* FaqScreen::buildIntro()
{
    const AppLocalizations& t = texts();
    auto* block = new FaqBox;
    block->setObjectName(QStringLiteral("faqIntro"));
    auto* outer = new QVBoxLayout(block);
    outer->setContentsMargins(0, 0, 0, 24);
    QLinearGradient gradient;
    gradient.setColorAt(0, QColor::fromRgba(kIntroTop));
    gradient.setColorAt(1, QColor::fromRgba(AppColors::seed));
    auto* card = new Panel(QBrush(gradient), 16, block);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(18, 18, 18, 18);
    row->setSpacing(14);
    row->addWidget(iconBadge(AppIconKind::volleyball, Qt::white, QColor(255, 255, 255, 38), 48, 28, card), 0,
                   Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(textLabel(t.faqIntroTitle(), 17, AppColors::white, card, true));
    QLabel* body = textLabel(t.faqIntroBody(), 13, AppColors::white, card);
    QPalette soft = body->palette();
    soft.setColor(QPalette::WindowText, QColor(255, 255, 255, 210));
    body->setPalette(soft);
    texts->addWidget(body);
    row->addLayout(texts, 1);
    outer->addWidget(card);
    return block;
}

QWidget* FaqScreen::buildSection(const FaqSection& section)
{
    const QColor accent = QColor::fromRgba(section.accent);
    QColor tint = accent;
    tint.setAlphaF(0.12f);
    auto* block = new FaqBox;
    block->setObjectName(QStringLiteral("faqSection"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 20);
    column->setSpacing(0);
    column->addWidget(sectionHeader(iconBadge(section.icon, accent, tint, 32, 18, nullptr), section.title, block));
    auto* card = new Panel(QBrush(Qt::white), 14, block);
    auto* tiles = new QVBoxLayout(card);
    tiles->setContentsMargins(0, 4, 0, 4);
    tiles->setSpacing(0);
    SectionView view;
    view.block = block;
    view.card = card;
    for (const FaqEntry& entry : section.entries) {
        auto* tile = new FaqTile(entry, section.accent, card);
        tiles->addWidget(tile);
        view.tiles.push_back(tile);
        view.search.emplace_back(entry);
    }
    column->addWidget(card);
    sections_.push_back(std::move(view));
    return block;
}

QWidget* FaqScreen::buildNoResults()
{
    const AppLocalizations& t = texts();
    auto* block = new FaqBox;
    block->setObjectName(QStringLiteral("faqNoResults"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(24, 48, 24, 48);
    column->setSpacing(10);
    column->addWidget(iconLabel(AppIconKind::searchOff, QColor::fromRgba(AppColors::handle), 72, block), 0,
                      Qt::AlignHCenter);
    noResultsText_ = textLabel(QString(), 16, AppColors::softText, block, true);
    noResultsText_->setObjectName(QStringLiteral("faqNoResultsText"));
    noResultsText_->setAlignment(Qt::AlignHCenter);
    column->addWidget(noResultsText_);
    QLabel* hint = textLabel(t.faqNoResultsHint(), 13, AppColors::muted, block);
    hint->setAlignment(Qt::AlignHCenter);
    column->addWidget(hint);
    return block;
}

QWidget* FaqScreen::buildContactSection()
{
    const AppLocalizations& t = texts();
    auto* block = new FaqBox;
    block->setObjectName(QStringLiteral("faqContact"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        sectionHeader(iconLabel(AppIconKind::contactSupport, QColor::fromRgba(AppColors::seed), 26, nullptr),
                      t.faqHelpTitle(), block));

    auto* card = new Panel(QBrush(Qt::white), 14, block);
    auto* lines = new QVBoxLayout(card);
    lines->setContentsMargins(16, 16, 16, 16);
    lines->setSpacing(8);
    lines->addWidget(textLabel(t.faqContactIntro(), 14, AppColors::bodyText, card));

    auto* thanks = new Panel(AppColors::color(kHeart, 0.07), 12, card);
    auto* thanksRow = new QHBoxLayout(thanks);
    thanksRow->setContentsMargins(12, 12, 12, 12);
    thanksRow->setSpacing(10);
    thanksRow->addWidget(iconLabel(AppIconKind::heartFilled, QColor::fromRgba(kHeart), 22, thanks), 0, Qt::AlignTop);
    thanksRow->addWidget(textLabel(t.faqContactMessage(), 13, AppColors::bodyText, thanks), 1);
    lines->addWidget(thanks);

    lines->addWidget(contactLine(AppIconKind::person, t.faqDeveloper(), QString::fromLatin1(kMaker), false, card));
    // The mail subject and the chat greeting go out in the application's language,
    // which a reader of the message expects, not necessarily the page's.
    auto launchEmail = [] { FaqLinks::launch(FaqLinks::email(AppLocale::texts())); };
    QWidget* email = contactLine(AppIconKind::email, t.acctEmail(), FaqLinks::emailAddress(), true, card);
    email->setObjectName(QStringLiteral("faqEmail"));
    connect(static_cast<FaqPressableRow*>(email), &FaqPressableRow::activated, this, launchEmail);
    lines->addWidget(email);
    QWidget* chat = contactLine(AppIconKind::chatBubble, QStringLiteral("WhatsApp"), t.faqWhatsAppLabel(), true, card);
    chat->setObjectName(QStringLiteral("faqChat"));
    connect(static_cast<FaqPressableRow*>(chat), &FaqPressableRow::activated, this,
            [] { FaqLinks::launch(FaqLinks::chat(AppLocale::texts())); });
    lines->addWidget(chat);
    QWidget* profile =
        contactLine(AppIconKind::camera, QStringLiteral("Instagram"), FaqLinks::profileHandle(), true, card);
    profile->setObjectName(QStringLiteral("faqProfile"));
    connect(static_cast<FaqPressableRow*>(profile), &FaqPressableRow::activated, this,
            [] { FaqLinks::launch(FaqLinks::profile()); });
    lines->addWidget(profile);

    auto* send = new QPushButton(AppIcon::icon(AppIconKind::send, Qt::white, 18), t.faqSendMessage(), card);
    send->setObjectName(QStringLiteral("faqSend"));
    send->setProperty("look", QStringLiteral("filled"));
    send->setCursor(Qt::PointingHandCursor);
    send->setMinimumHeight(44);
    connect(send, &QPushButton::clicked, this, launchEmail);
    lines->addSpacing(6);
    lines->addWidget(send);
    column->addWidget(card);
    return block;
}

void FaqScreen::searchChanged(const QString& text)
{
    // Every change filters again, also one that leaves the trimmed text as it was:
    // typing a space into an empty field closes what the reader had opened.
    query_ = text.trimmed();
    // The key's result is painted first (a slice due now would hold that frame up);
    // preparing answers goes on after the window's next repaint.
    if (nextPreparation_.isActive()) {
        nextPreparation_.stop();
        window()->installEventFilter(this);
    }
    refilter();
}

void FaqScreen::refilter()
{
    const bool searching = !query_.isEmpty();
    clear_->setVisible(searching);
    // The entries were built with the tiles, from the same catalog; a key only
    // compares them again.
    const QString lower = query_.toLower();
    // Out of sight, nobody sees an entry open or close: only the entries on screen
    // animate, instead of the whole page being laid out again for every frame.
    const QRect seen(items_->mapFromGlobal(scroll_->viewport()->mapToGlobal(QPoint())), scroll_->viewport()->size());
    std::vector<std::vector<bool>> onScreen;
    for (const SectionView& view : sections_) {
        std::vector<bool>& seenTiles = onScreen.emplace_back(view.tiles.size(), false);
        if (view.block->isHidden())
            continue;
        for (std::size_t i = 0; i < view.tiles.size(); ++i)
            seenTiles[i] = !view.tiles[i]->isHidden()
                           && seen.intersects(QRect(view.tiles[i]->mapTo(items_, QPoint()), view.tiles[i]->size()));
    }
    int count = 0;
    bool changes = intro_->isHidden() != searching;
    std::vector<std::vector<bool>> shownTiles;
    for (const SectionView& view : sections_) {
        std::vector<bool>& shown = shownTiles.emplace_back(view.tiles.size(), false);
        for (std::size_t i = 0; i < view.tiles.size(); ++i) {
            shown[i] = !searching || view.search[i].matches(lower);
            count += shown[i] ? 1 : 0;
            changes = changes || view.tiles[i]->isShown() != shown[i];
        }
    }
    changes = changes || noResults_->isHidden() == (searching && count == 0);
    const bool pending = showingPending_;  // entries in a state they do not show yet
    // A key that leaves the same entries shown (a longer word found in the same
    // answers) changes nothing to lay out. Showing a widget lays out all its shown
    // ancestors at once, so entries shown one by one would lay the whole page out
    // once per entry; the lists that hold them stand still while their entries
    // change and are laid out once afterwards.
    const bool hold = (changes || pending) && items_->isVisible();
    // With the list at its top, an entry whose question rows above it alone (closed,
    // as the least they take) reach past the screen stays out of sight whatever the
    // entries above it do, so it is shown or hidden, opened or closed once the screen
    // shows the result: a key that changes most entries lays out and paints what is
    // seen first.
    const bool atTop = scroll_->verticalScrollBar()->value() == 0;
    int rowsAbove = 0;
    if (hold)
        holdLayouts(true);
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        SectionView& view = sections_[s];
        const std::vector<bool>& shown = shownTiles[s];
        const int passing = int(std::count(shown.begin(), shown.end(), true));
        view.block->setVisible(passing > 0);
        bool first = true;
        for (std::size_t i = 0; i < view.tiles.size(); ++i) {
            FaqTile* tile = view.tiles[i];
            const bool below = atTop && rowsAbove > seen.bottom();
            tile->setShown(shown[i], below ? FaqTile::Reveal::later : FaqTile::Reveal::now);
            if (!shown[i])
                continue;
            tile->setDividerAbove(!first);
            first = false;
            tile->setQuery(query_, onScreen[s][i] ? FaqTile::Reveal::animate
                                   : below   ? FaqTile::Reveal::later
                                             : FaqTile::Reveal::now);
            rowsAbove += tile->questionRow()->height();
        }
    }
    intro_->setVisible(!searching);
    contact_->setVisible(!searching);
    noResults_->setVisible(searching && count == 0);
    if (searching && count == 0)
        noResultsText_->showText(texts().faqNoResults(query_));
    if (hold)
        holdLayouts(false);
    const auto waiting = [](const SectionView& view) {
        return std::any_of(view.tiles.begin(), view.tiles.end(), [](FaqTile* tile) { return tile->isPending(); });
    };
    if (!showingPending_ && std::any_of(sections_.begin(), sections_.end(), waiting)) {
        showingPending_ = true;
        // Once the screen shows the result; a page not shown has no paint to wait for.
        if (scroll_->widget()->isVisible())
            scroll_->widget()->installEventFilter(this);
        else
            QTimer::singleShot(0, this, &FaqScreen::showPending);
    }
}

void FaqScreen::showPending()
{
    showingPending_ = false;
    std::vector<FaqTile*> pending;
    for (const SectionView& view : sections_)
        for (FaqTile* tile : view.tiles)
            if (tile->isPending())
                pending.push_back(tile);
    if (pending.empty())
        return;
    const bool hold = items_->isVisible();
    if (hold)
        holdLayouts(true);
    for (FaqTile* tile : pending)
        tile->showPending();
    if (hold)
        holdLayouts(false);
}

void FaqScreen::holdLayouts(bool hold)
{
    // The tiles' own too: an answer shown in a tile would lay the tile out at the
    // height it had, which its card changes right after.
    for (const SectionView& view : sections_) {
        view.card->layout()->setEnabled(!hold);
        for (FaqTile* tile : view.tiles)
            tile->layout()->setEnabled(!hold);
    }
    items_->layout()->setEnabled(!hold);
    if (hold)
        return;
    // Inside out, as showing the list would: each shown topic's card, the topic,
    // then the list and the boxes around it up to the scrolled page.
    for (const SectionView& view : sections_) {
        if (view.block->isHidden())
            continue;
        view.card->layout()->activate();
        view.block->layout()->activate();
    }
    for (QWidget* box = items_; box && box->layout(); box = box->parentWidget()) {
        box->layout()->activate();
        if (box == scroll_->widget())
            break;
    }
    // A tile whose size came out as it was got no new geometry to lay itself out by.
    for (const SectionView& view : sections_)
        if (!view.block->isHidden())
            for (FaqTile* tile : view.tiles)
                if (!tile->isHidden())
                    tile->layout()->activate();
}

std::vector<FaqTile*> FaqScreen::shownTiles() const
{
    std::vector<FaqTile*> tiles;
    for (const SectionView& view : sections_) {
        if (view.block->isHidden())
            continue;
        for (FaqTile* tile : view.tiles)
            if (tile->isShown())
                tiles.push_back(tile);
    }
    return tiles;
}

QStringList FaqScreen::shownSectionTitles() const
{
    QStringList titles;
    for (const SectionView& view : sections_)
        if (!view.block->isHidden())
            titles << view.block->findChild<QLabel*>(QStringLiteral("faqSectionTitle"))->text();
    return titles;
}

QLabel* FaqScreen::noResultsLabel() const
{
    return noResultsText_;
}
