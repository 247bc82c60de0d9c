/*
 * Builds a searchable, sortable contact list from the active team and lays a letter bar and a
 * letter bubble over it. load() reads the team into team_; a search or sort change then runs
 * rebuild(), which throws the rows away and refills headers_, cards_ and groups_ from the filtered
 * players. A touched letter goes from the bar to touchLetter(), which sets the mark, shows the
 * bubble and scrolls; releaseLetter() takes the mark away, after a delay on a release and at once
 * on a cancel. Bar and bubble sit outside the layouts, so placeOverlays() has to follow size
 * changes of the body.
 */
#include "features/contacts/ContactsScreen.h"

#include "core/AppIcon.h"
#include "core/Clock.h"
#include "core/ClockTimer.h"
#include "core/DateTime.h"
#include "features/contacts/ContactIndexBar.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/DomainLabels.h"
#include "l10n/LocaleCase.h"
#include "l10n/TeamLabels.h"
#include "logic/persistence/TeamsService.h"
#include "logic/players/RoleColors.h"
#include "logic/roster/ContactDirectory.h"
#include "logic/roster/ContactRules.h"
#include "platform/UrlLauncher.h"
#include "widgets/AppColors.h"
#include "widgets/AppFeedback.h"
#include "widgets/FlowLayout.h"
#include "widgets/HintCard.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"
#include "widgets/SimpleLabels.h"
#include "widgets/TopBar.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace {

constexpr QRgb kMailBlue = 0xFF1976D2;
constexpr QRgb kPhoneGreen = 0xFF388E3C;

// A small tinted tag with an optional icon.
QWidget* chip(const QString& text, const QColor& color, std::optional<AppIconKind> icon, QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("contactChip"));
    QColor tint = color;
    tint.setAlphaF(0.12);
    // The ARGB form of the name carries the alpha; the plain name() used for the text below leaves
    // it out, so the text stays opaque on a tint of its own colour. The object name in the
    // selector keeps the rule off the labels inside.
    box->setStyleSheet(QStringLiteral("#contactChip { background: %1; border-radius: 10px; }").arg(tint.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 3, 9, 3);
    row->setSpacing(4);
    if (icon) {
        auto* pic = new QLabel(box);
        pic->setPixmap(AppIcon::pixmap(*icon, color, 14));
        pic->setStyleSheet(QStringLiteral("background: transparent;"));
        row->addWidget(pic);
    }
    row->addWidget(plainLabel(text,
        QStringLiteral("color: %1; font-size: 12px; font-weight: 600; background: transparent;").arg(color.name()), box));
    return box;
}

} // namespace

ContactsScreen::ContactsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("contactsScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#contactsScreen { background: #F5F7F9; }"));
    // Without a parent the texts are looked up from the screen itself, so the lookup has an object
    // to start from in both cases.
    const AppLocalizations& t = AppLocale::textsOf(parent ? static_cast<QObject*>(parent) : this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    bar_ = new TopBar(t.teamContactsTitle(), this);
    QToolButton* back = bar_->addBack(t.commonBack());
    connect(back, &QToolButton::clicked, this, [this] {
        // A screen that is not inside a navigator has nothing to pop, and the button then does
        // nothing.
        if (PageNavigator* navigator = PageNavigator::of(this))
            navigator->pop();
    });
    outer->addWidget(bar_);

    auto* band = new QFrame(this);
    band->setObjectName(QStringLiteral("contactsBand"));
    band->setStyleSheet(QStringLiteral("#contactsBand { background: #263238; }"));
    auto* bandColumn = new QVBoxLayout(band);
    bandColumn->setContentsMargins(16, 4, 16, 12);
    bandColumn->setSpacing(10);
    search_ = new QLineEdit(band);
    search_->setObjectName(QStringLiteral("contactsSearch"));
    search_->setPlaceholderText(t.teamContactsSearchHint());
    search_->setAccessibleName(t.teamContactsSearchHint());
    search_->addAction(AppIcon::icon(AppIconKind::search, QColor(255, 255, 255, 180), 20), QLineEdit::LeadingPosition);
    search_->setMaximumWidth(kMaxContentWidth);
    QPalette searchPalette = search_->palette();
    searchPalette.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 150));
    search_->setPalette(searchPalette);
    search_->setStyleSheet(QStringLiteral("QLineEdit { color: white; background: rgba(255,255,255,0.12); border: none;"
                                          " border-radius: 12px; padding: 9px 10px; font-size: 14px; }"));
    auto* searchRow = new QHBoxLayout;
    searchRow->addStretch(1);
    // The huge stretch gives the field nearly all the width until it reaches kMaxContentWidth;
    // beyond that the two outer stretches share the rest and centre it. The list column below uses
    // the same arrangement, so both line up on wide windows.
    searchRow->addWidget(search_, 1000);
    searchRow->addStretch(1);
    bandColumn->addLayout(searchRow);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    chips->addStretch(1);
    byFirst_ = new QPushButton(t.teamColFirstName(), band);
    byFirst_->setObjectName(QStringLiteral("contactsSortFirst"));
    byLast_ = new QPushButton(t.teamColLastName(), band);
    byLast_->setObjectName(QStringLiteral("contactsSortLast"));
    for (QPushButton* b : { byFirst_, byLast_ }) {
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setAutoDefault(false);
        b->setStyleSheet(QStringLiteral(
            "QPushButton { color: white; background: rgba(255,255,255,0.15); border: none; border-radius: 15px;"
            " padding: 6px 16px; font-size: 13px; font-weight: 600; }"
            "QPushButton:checked { color: #263238; background: white; }"
            "QPushButton:focus { border: 2px solid #90CAF9; }"));
        chips->addWidget(b);
    }
    chips->addStretch(1);
    bandColumn->addLayout(chips);
    outer->addWidget(band);
    // The chips listen to clicked, not toggled, because rebuild() calls setChecked() on both and
    // that would come back here through toggled. A click on the chip already chosen unchecks it
    // for a moment, and rebuild() checks it again, so exactly one stays chosen.
    connect(byFirst_, &QPushButton::clicked, this, [this] { setSortByLastName(false); });
    connect(byLast_, &QPushButton::clicked, this, [this] { setSortByLastName(true); });
    connect(search_, &QLineEdit::textChanged, this, [this] { rebuild(); });

    body_ = new QWidget(this);
    outer->addWidget(body_, 1);
    // Bar and bubble are placed by hand inside body_, so its resize events have to be seen here.
    body_->installEventFilter(this);
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(body_);
    scroll_->setObjectName(QStringLiteral("contactsList"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    bodyLayout->addWidget(scroll_);
    listContent_ = new QWidget(scroll_);
    listContent_->setObjectName(QStringLiteral("contactsListContent"));
    listContent_->setStyleSheet(QStringLiteral("#contactsListContent { background: #F5F7F9; }"));
    auto* centre = new QHBoxLayout(listContent_);
    // The right margin keeps the cards clear of the letter bar. The bar is 30 wide and starts 39
    // pixels from the right edge of the body, so 48 leaves 9 pixels between them.
    centre->setContentsMargins(0, 0, kIndexMargin, 0);
    auto* columnHost = new QWidget(listContent_);
    columnHost->setMaximumWidth(kMaxContentWidth);
    centre->addStretch(1);
    centre->addWidget(columnHost, 1000);
    centre->addStretch(1);
    listColumn_ = new QVBoxLayout(columnHost);
    listColumn_->setContentsMargins(16, 12, 0, 24);
    listColumn_->setSpacing(8);
    scroll_->setWidget(listContent_);

    // The bar is a child of body_ but not in its layout, so it floats over the scroll area instead
    // of taking width from it.
    index_ = new ContactIndexBar(body_);
    connect(index_, &ContactIndexBar::letterTouched, this, &ContactsScreen::touchLetter);
    // The mark outlives a release by kReleaseClearMs so that a short tap can still be read. The
    // lambda looks up releaseTimer_ when it runs, which is why it may be connected before the
    // timer is created.
    connect(index_, &ContactIndexBar::released, this, [this] { releaseTimer_->start(std::chrono::milliseconds(kReleaseClearMs)); });
    connect(index_, &ContactIndexBar::cancelled, this, &ContactsScreen::releaseLetter);
    releaseTimer_ = new ClockTimer(this);
    connect(releaseTimer_, &ClockTimer::timeout, this, &ContactsScreen::releaseLetter);

    bubble_ = new QLabel(body_);
    bubble_->setObjectName(QStringLiteral("contactsBubble"));
    // The bubble covers the middle of the list, so clicks and wheel turns have to pass through to
    // the cards below.
    bubble_->setAttribute(Qt::WA_TransparentForMouseEvents);
    bubble_->setAlignment(Qt::AlignCenter);
    bubble_->setTextFormat(Qt::PlainText);
    // The side of 60 goes with the border radius of 30 in the style: half the side makes the
    // bubble a circle.
    bubble_->setFixedSize(60, 60);
    bubble_->setStyleSheet(QStringLiteral("#contactsBubble { color: white; background: rgba(38,50,56,0.9);"
                                          " border-radius: 30px; font-size: 28px; font-weight: 700; }"));
    bubble_->hide();

    // This comes last because rebuild() uses the chips, the search field, the list column, the bar
    // and the bubble.
    load();
}

ContactsScreen::~ContactsScreen() = default;

void ContactsScreen::load()
{
    team_ = TeamsService::loadActive();
    // With no team, or a team name of nothing but spaces, the general title set in the constructor
    // stays.
    if (team_ && !team_->teamName.trimmed().isEmpty())
        bar_->setTitle(LocaleCase::upper(AppLocale::effectiveCode(), team_->teamName));
    rebuild();
}

void ContactsScreen::setSortByLastName(bool byLastName)
{
    // There is no early return for an unchanged order: the rebuild is also what restores the check
    // marks after a click on the chosen chip.
    byLastName_ = byLastName;
    rebuild();
}

void ContactsScreen::rebuild()
{
    // Both chips are set from byLastName_, so they show the right state however the order was
    // changed.
    byFirst_->setChecked(!byLastName_);
    byLast_->setChecked(byLastName_);
    // Deleting a layout item does not delete its widget, so the two are released separately. The
    // widgets go through deleteLater() and live until control is back in the event loop; the
    // stretch at the end has no widget, just the item.
    while (QLayoutItem* item = listColumn_->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    // These three describe the rows on screen, so they are emptied along with them. Otherwise
    // sectionHeader(), cardOf() and shownGroups() would still answer for players that the new
    // search leaves out.
    headers_.clear();
    cards_.clear();
    groups_.clear();
    QWidget* host = listColumn_->parentWidget();
    const AppLocalizations& t = AppLocale::textsOf(this);
    // A missing team is treated as a team without players, which leads to the empty state below.
    const QList<TeamPlayer> players = team_ ? team_->players : QList<TeamPlayer>();
    const QList<TeamPlayer> shown = ContactDirectory::filtered(players, search_->text(), byLastName_, t);
    QSet<QString> letters;
    if (shown.isEmpty()) {
        listColumn_->addWidget(buildEmptyState(), 1);
    } else {
        listColumn_->addWidget(new HintCard(QStringLiteral("contacts_index_bar"), AppIconKind::tip,
            t.teamContactsIndexHint(), host));
        // Headers and cards go into the column in group order, while letters and groups_ are
        // collected in the same pass, so the bar and shownGroups() cannot differ from what is
        // listed.
        for (const ContactGroup& group : ContactDirectory::grouped(shown, byLastName_)) {
            auto* header = new QWidget(host);
            header->setObjectName(QStringLiteral("contactsSectionHeader"));
            // The letter is kept as a property as well, so a header can be told from the others,
            // which all share one object name.
            header->setProperty("letter", group.letter);
            auto* row = new QHBoxLayout(header);
            row->setContentsMargins(4, 10, 0, 2);
            row->setSpacing(10);
            row->addWidget(plainLabel(group.letter, QStringLiteral("color: #263238; font-size: 17px; font-weight: 800;"), header));
            auto* line = new QFrame(header);
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background: #CFD8DC;"));
            row->addWidget(line, 1, Qt::AlignVCenter);
            listColumn_->addWidget(header);
            headers_.insert(group.letter, header);
            letters.insert(group.letter);
            QStringList ids;
            for (const TeamPlayer& p : group.players) {
                QWidget* card = buildCard(p);
                listColumn_->addWidget(card);
                cards_.insert(p.id, card);
                ids << p.id;
            }
            groups_.append({ group.letter, ids });
        }
        // The stretch takes up the spare height, so a short list stays at the top and its cards
        // are not pulled apart.
        listColumn_->addStretch(1);
    }
    // An empty result passes an empty set, so the hidden bar keeps no letters from an earlier
    // list.
    index_->setLettersWithSections(letters);
    index_->setVisible(!shown.isEmpty());
    placeOverlays();
}

QWidget* ContactsScreen::buildEmptyState()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* box = new QWidget(listColumn_->parentWidget());
    box->setObjectName(QStringLiteral("contactsEmpty"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(24, 60, 24, 24);
    column->setSpacing(10);
    auto* icon = new QLabel(box);
    icon->setPixmap(AppIcon::pixmap(AppIconKind::contactPage, AppColors::color(AppColors::handle), 72));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    // The raw text decides, so a search for spaces counts as a search too. An empty list with no
    // search text means there are no players to show, and the hint on where to add them appears
    // just for that case.
    const bool searching = !search_->text().isEmpty();
    auto* title = plainLabel(searching ? t.teamContactsNoResults() : t.teamContactsNoPlayers(),
        QStringLiteral("color: #546E7A; font-size: 16px; font-weight: 600;"), box);
    title->setObjectName(QStringLiteral("contactsEmptyTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    if (!searching) {
        auto* sub = plainLabel(t.teamContactsAddFrom(), QStringLiteral("color: #90A4AE; font-size: 13px;"), box);
        sub->setObjectName(QStringLiteral("contactsEmptyHint"));
        sub->setAlignment(Qt::AlignCenter);
        sub->setWordWrap(true);
        column->addWidget(sub);
    }
    column->addStretch(1);
    return box;
}

QWidget* ContactsScreen::buildCard(const TeamPlayer& p)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* card = new QFrame(listColumn_->parentWidget());
    card->setObjectName(QStringLiteral("contactCard"));
    card->setProperty("playerId", p.id);
    card->setStyleSheet(QStringLiteral("#contactCard { background: white; border: 1px solid #E3E8EB; border-radius: 14px; }"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);

    auto* avatar = plainLabel(ContactDirectory::initials(p),
        QStringLiteral("color: white; background: %1; border-radius: 12px; font-size: 18px; font-weight: 700;")
            .arg(ContactDirectory::avatarColor(p.number).name()),
        card);
    avatar->setObjectName(QStringLiteral("contactAvatar"));
    avatar->setFixedSize(50, 50);
    avatar->setAlignment(Qt::AlignCenter);
    row->addWidget(avatar, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    auto* first = new QHBoxLayout;
    auto* name = plainLabel(p.fullName(), QStringLiteral("color: #263238; font-size: 15px; font-weight: 700;"), card);
    name->setObjectName(QStringLiteral("contactName"));
    name->setWordWrap(true);
    first->addWidget(name, 1);
    auto* number = plainLabel(QStringLiteral("#") + QString::number(p.number),
        QStringLiteral("color: #455A64; background: #ECEFF1; border-radius: 8px; padding: 2px 8px; font-size: 12px;"
                       " font-weight: 700;"),
        card);
    number->setObjectName(QStringLiteral("contactNumber"));
    first->addWidget(number, 0, Qt::AlignTop);
    column->addLayout(first);

    // The chip row is left out when it would be empty, so the column does not spend its spacing on
    // it.
    if (!p.roles.isEmpty() || p.birthDate) {
        auto* chips = new QWidget(card);
        chips->setObjectName(QStringLiteral("contactChips"));
        auto* flow = new FlowLayout(6, chips);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QString& role : p.roles)
            flow->addWidget(chip(DomainLabels::role(t, role), RoleColors::of(role), std::nullopt, chips));
        if (p.birthDate) {
            // The age is worked out against the app's Clock each time the card is built, so it
            // follows the clock at the last rebuild and is not refreshed in between.
            const int age = ContactDirectory::age(p.birthDate->date(), Clock::now().date());
            flow->addWidget(chip(t.teamContactsBirthAge(TeamLabels::teamDateText(*p.birthDate), age),
                AppColors::color(AppColors::helpText), AppIconKind::cake, chips));
        }
        column->addWidget(chips);
    }

    // An address or number that is set but empty counts as missing. With neither of them the card
    // shows a single line of text instead of the divider and the rows.
    const bool hasEmail = p.email && !p.email->isEmpty();
    const bool hasPhone = p.phone && !p.phone->isEmpty();
    if (hasEmail || hasPhone) {
        auto* divider = new QFrame(card);
        divider->setObjectName(QStringLiteral("contactDivider"));
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background: #ECEFF1;"));
        column->addWidget(divider);
        // Adds one row with a button that opens the contact and a button that copies it. The
        // lambda itself refers to locals of buildCard() and is used inside it only; the click
        // handlers run much later, so they hold their own copies of the value and of the launch
        // function.
        auto addRow = [&](AppIconKind icon, const QString& value, QRgb color, const QString& kind,
                          const QString& tooltip, std::function<void()> launch) {
            auto* line = new QHBoxLayout;
            line->setSpacing(6);
            auto* open = new QPushButton(AppIcon::icon(icon, QColor::fromRgba(color), 18), value, card);
            open->setObjectName(QStringLiteral("contactOpen-") + kind);
            open->setToolTip(tooltip);
            open->setCursor(Qt::PointingHandCursor);
            open->setAutoDefault(false);
            open->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                               " text-decoration: underline; text-align: left; padding: 3px 2px;"
                                               " font-size: 13px; }"
                                               "QPushButton:focus { border: 2px solid #1565C0; border-radius: 6px; }")
                                    .arg(QColor::fromRgba(color).name()));
            connect(open, &QPushButton::clicked, this, std::move(launch));
            line->addWidget(open, 1);
            auto* copyButton = new QToolButton(card);
            copyButton->setObjectName(QStringLiteral("contactCopy-") + kind);
            copyButton->setIcon(AppIcon::icon(AppIconKind::copy, AppColors::color(AppColors::muted), 18));
            copyButton->setAutoRaise(true);
            copyButton->setCursor(Qt::PointingHandCursor);
            // The copy button shows an icon and no text, so the value serves as its name for
            // screen readers.
            copyButton->setAccessibleName(value);
            connect(copyButton, &QToolButton::clicked, this, [this, value] { copy(value); });
            line->addWidget(copyButton);
            column->addLayout(line);
        };
        if (hasEmail) {
            // The tooltip shows the trimmed address, while the button text, the copy button and
            // mail() get it as stored.
            const QString email = *p.email;
            addRow(AppIconKind::mail, email, kMailBlue, QStringLiteral("email"), t.teamWriteToTooltip(email.trimmed()),
                [this, email] { mail(email); });
        }
        if (hasPhone) {
            const QString phone = *p.phone;
            addRow(AppIconKind::phone, phone, kPhoneGreen, QStringLiteral("phone"), t.teamCallTooltip(phone),
                [this, phone] { call(phone); });
        }
    } else {
        auto* none = plainLabel(t.teamContactsNone(), QStringLiteral("color: #90A4AE; font-size: 13px;"), card);
        none->setObjectName(QStringLiteral("contactNone"));
        column->addWidget(none);
    }
    row->addLayout(column, 1);
    return card;
}

QList<QPair<QString, QStringList>> ContactsScreen::shownGroups() const
{
    return groups_;
}

QWidget* ContactsScreen::sectionHeader(const QString& letter) const
{
    return headers_.value(letter);
}

QWidget* ContactsScreen::cardOf(const QString& playerId) const
{
    return cards_.value(playerId);
}

// Takes the letter from the bar or from a direct call, and does nothing when that letter is
// already active. For a new letter it updates the bar, the bubble and the scroll position
// together, so the three agree.
void ContactsScreen::touchLetter(const QString& letter)
{
    if (letter == activeLetter_)
        return;
    // A release shortly before may have left the timer running. If it fired now, it would wipe the
    // mark of the new letter: after a release on B and a press on F 200 ms later, F would lose its
    // mark in the middle of the touch.
    releaseTimer_->stop();
    activeLetter_ = letter;
    index_->setActiveLetter(letter);
    bubble_->setText(letter);
    bubble_->setVisible(!letter.isEmpty());
    bubble_->raise();
    scrollToLetter(letter);
}

void ContactsScreen::releaseLetter()
{
    // A cancel can arrive here with the timer still running from an earlier release, so it is
    // stopped on this path as well.
    releaseTimer_->stop();
    activeLetter_.clear();
    // Clearing the mark in the bar also resets its last reported letter, so the letter just left
    // can be touched again.
    index_->setActiveLetter(QString());
    bubble_->hide();
}

void ContactsScreen::scrollToLetter(const QString& letter)
{
    // The callback tells scrollTarget() which letters have a header to scroll to, so the result
    // can be another letter than the one touched, or none at all.
    const auto target = ContactDirectory::scrollTarget(letter, [this](const QString& l) {
        const QPointer<QWidget> header = headers_.value(l);
        return header && !header->isHidden();
    });
    // Layouts set up since the last change settle first, so the header's place is real.
    listContent_->layout()->activate();
    QScrollBar* bar = scroll_->verticalScrollBar();
    // With nothing to scroll to, the list goes back to its top.
    if (!target) {
        bar->setValue(0);
        return;
    }
    const QWidget* header = headers_.value(*target);
    // The header's own position is relative to the column host, so it is mapped to the scrolled
    // content. The scroll bar limits the value to its range: with a maximum of 1500, a header at
    // 1800 stops at 1500 and shows further down the view.
    bar->setValue(header->mapTo(listContent_, QPoint(0, 0)).y());
}

void ContactsScreen::call(const QString& phone)
{
    // The link is empty when no dial link can be made from the text. That case and a launcher that
    // reports failure end in the same notice; a screen without a notice host shows nothing.
    const auto link = ContactRules::dialLink(phone);
    if (link && UrlLauncher::open(*link))
        return;
    if (NoticeHost* host = NoticeHost::of(this)) {
        Notice notice;
        notice.text = AppLocale::texts().teamContactsCannotCall();
        host->show(notice);
    }
}

void ContactsScreen::mail(const QString& email)
{
    // Works like call(), but the message goes through AppFeedback instead of the notice host.
    const auto link = ContactRules::mailLink(email);
    if (link && UrlLauncher::open(*link))
        return;
    AppFeedback::info(this, AppLocale::texts().teamContactsCannotOpenEmail());
}

void ContactsScreen::copy(const QString& value)
{
    // The clipboard is filled before the host is looked up, so the copy succeeds even where no
    // notice can be shown.
    QApplication::clipboard()->setText(value);
    if (NoticeHost* host = NoticeHost::of(this)) {
        Notice notice;
        notice.text = AppLocale::texts().teamContactsCopied(value);
        notice.duration = std::chrono::milliseconds(kCopiedNoticeMs);
        host->show(notice);
    }
}

bool ContactsScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == body_ && event->type() == QEvent::Resize)
        placeOverlays();
    // The event is observed and passed on, so body_ still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void ContactsScreen::placeOverlays()
{
    if (!body_)
        return;
    const QRect area = body_->rect();
    // The bar takes its preferred height but leaves at least 12 pixels above and below. In a body
    // 400 high the limit is 376, so a larger preferred height is cut to 376 and the bar starts at
    // 12. A body lower than 24 gives a height of 0, not a negative one.
    const int barHeight = std::min(index_->sizeHint().height(), std::max(0, area.height() - 24));
    index_->setGeometry(area.right() - ContactIndexBar::kWidth - 8, area.top() + (area.height() - barHeight) / 2,
        ContactIndexBar::kWidth, barHeight);
    index_->raise();
    bubble_->move(area.center().x() - bubble_->width() / 2, area.center().y() - bubble_->height() / 2);
    // Raised after the bar, so the bubble is on top where the two overlap.
    bubble_->raise();
}
