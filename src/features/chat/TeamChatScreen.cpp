/*
 * Builds a team's chat page: it loads messages and proposals, draws them as a list, and sends,
 * deletes and decides on what the user asks. Server events go through one delayed timer into load,
 * which fills messages_, redraws, and then has loadProposals fill proposals_ and redraw again.
 * rebuildBody picks the one visible page from loading_, error_ and messages_. Accepting a proposal
 * runs in a fixed order: confirm, check, apply locally, publish, decide; busy_ keeps the proposal
 * buttons disabled meanwhile. Callbacks hold the page through a QPointer and do nothing once it is
 * gone.
 */
#include "features/chat/TeamChatScreen.h"

#include "core/AppIcon.h"
#include "core/DateTime.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/DateSkeleton.h"
#include "l10n/LocaleCase.h"
#include "logic/collab/ProposalApplier.h"
#include "logic/collab/ProposalMarkers.h"
#include "logic/collab/ProposalValues.h"
#include "logic/collab/TeamChatService.h"
#include "logic/collab/TeamProposalService.h"
#include "logic/cloud/SharedTeamService.h"
#include "logic/persistence/GuestTeamsService.h"
#include "platform/cloud/BackendClient.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppColors.h"
#include "widgets/AppFeedback.h"
#include "widgets/BusySpinner.h"
#include "widgets/HintCard.h"
#include "widgets/PageNavigator.h"
#include "widgets/SpotlightTour.h"
#include "widgets/TextLengthCounter.h"
#include "widgets/TopBar.h"
#include "widgets/SessionGate.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTextLayout>
#include <QTimer>
#include <QPainter>
#include <cmath>
#include <memory>
#include <QToolButton>
#include <QUuid>

namespace {

// The longest reason a rejection keeps.
constexpr int kMaxReason = 500;

// These are 0xAARRGGBB values. Style sheets below mask them with 0xFFFFFF to drop the alpha and
// print six hex digits, so 0xFFE3EAF0 becomes e3eaf0.
constexpr QRgb kAdminViolet = AppColors::liberoInk;
constexpr QRgb kAdminTint = AppColors::liberoTint;
constexpr QRgb kMineFill = 0xFFE3EAF0;
constexpr QRgb kStaleTint = 0xFFFFF3E0;
constexpr QRgb kChipGrey = 0xFF90A4AE;

// The composer's field. A paste (or a drop) that would leave far more in it than one message
// may hold, such as a whole document of megabytes, is refused whole: it could never be sent,
// and laying it out would stall the page. A shorter one goes in whole, for the writer to
// shorten before sending.
class ComposerField : public QPlainTextEdit {
public:
    // The refused callback runs instead of the insertion, so the field itself needs to know
    // nothing about notices or languages.
    ComposerField(std::function<void()> refused, QWidget* parent)
        : QPlainTextEdit(parent), refused_(std::move(refused))
    {
    }

protected:
    // Only text is measured; data without text goes straight to the base class, which decides what
    // to do with it.
    void insertFromMimeData(const QMimeData* source) override
    {
        if (source && source->hasText()) {
            // The length that would remain without the pasted text. A QTextDocument counts its
            // final paragraph separator, so an empty field reports 1 and the subtraction brings it
            // to 0. The selection is taken off because a paste replaces it: with 300 characters of
            // which 100 are selected, pasting 50 is measured as 250.
            const qsizetype kept = qsizetype(std::max(0, document()->characterCount() - 1))
                - textCursor().selectedText().size();
            // The comparison is strict: a paste that lands exactly on kMaxComposerText still goes
            // in. This bound guards the layout work only; send checks the length of a message
            // against TeamChatService::kMaxBody on its own.
            if (kept + source->text().size() > TeamChatScreen::kMaxComposerText) {
                refused_();
                return;
            }
        }
        QPlainTextEdit::insertFromMimeData(source);
    }

private:
    std::function<void()> refused_;
};

// One color per status; proposalCard uses it at full strength for the icon and the chip's text, at
// half alpha for the border and at 0.12 alpha for the chip's background.
QColor statusColor(ProposalStatus status)
{
    // Without a default case a compiler can warn when a new status has no color here. The return
    // after the switch only serves a value outside the enumeration.
    switch (status) {
    case ProposalStatus::pending:
        return QColor(0xEF, 0x6C, 0x00);
    case ProposalStatus::accepted:
        return QColor(0x38, 0x8E, 0x3C);
    case ProposalStatus::rejected:
        return QColor(0xD3, 0x2F, 0x2F);
    case ProposalStatus::obsolete:
        return QColor(0x60, 0x7D, 0x8B);
    case ProposalStatus::withdrawn:
        return QColor(0x78, 0x90, 0x9C);
    }
    return QColor(0x60, 0x7D, 0x8B);
}

// Follows the same pattern as statusColor, so a new status needs a case in both. A value outside
// the enumeration gives an empty label.
QString statusLabel(const AppLocalizations& t, ProposalStatus status)
{
    switch (status) {
    case ProposalStatus::pending:
        return t.proposalStatusPending();
    case ProposalStatus::accepted:
        return t.proposalStatusAccepted();
    case ProposalStatus::rejected:
        return t.proposalStatusRejected();
    case ProposalStatus::obsolete:
        return t.proposalStatusObsolete();
    case ProposalStatus::withdrawn:
        return t.proposalStatusWithdrawn();
    }
    return {};
}

// Every text that comes from other people is shown as written, never as markup.
QLabel* plainLabel(const QString& text, QWidget* parent, const QString& style = {})
{
    auto* label = new QLabel(text, parent);
    // Set explicitly because a QLabel starts in Qt::AutoText, where text that looks like HTML
    // would be rendered as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (!style.isEmpty())
        label->setStyleSheet(style);
    return label;
}

// Converts to local time first, then pads both parts to two digits: five past nine reads 09:05.
// The day is left out because dayChip shows it above the messages.
QString timeOf(const DateTime& when)
{
    const DateTime local = when.toLocal();
    return QStringLiteral("%1:%2").arg(local.hour(), 2, 10, QChar(u'0')).arg(local.minute(), 2, 10, QChar(u'0'));
}

// A message's text, as written, wrapped at word boundaries and, where one word is
// wider than the bubble (a pasted link), inside that word. It asks for the width of
// its longest line, up to `widest`, so short messages keep to one line.
class ChatText : public QLabel {
public:
    // Margins and style sheet may be set after construction, as the bubbles do with the font size:
    // lay reads font() on every call, so the measured height follows the later style.
    ChatText(const QString& text, int widest, QWidget* parent)
        : QLabel(text, parent)
        , widest_(widest)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Both this flag and hasHeightForWidth tell the enclosing layouts to ask for a height that
        // fits the width they give. Without them a wrapped text would keep the height of its hint
        // and be cut or leave a gap.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }

    // Runs the same layout routine as paintEvent, with the margins taken off the width and added
    // back to the height, so the space reserved matches the lines that are drawn.
    int heightForWidth(int width) const override
    {
        const QMargins m = contentsMargins();
        QTextLayout layout;
        return lay(layout, width - m.left() - m.right()) + m.top() + m.bottom();
    }

    // Measures each line of the text on its own and takes the longest, since a line break ends a
    // line whatever its width.
    QSize sizeHint() const override
    {
        const QMargins m = contentsMargins();
        int longest = 0;
        for (const QString& line : text().split(u'\n'))
            longest = std::max(longest, fontMetrics().horizontalAdvance(line));
        // The extra pixel keeps rounding in the font metrics from wrapping a line that just fits.
        // With a longest line of 120 and widest_ of 300 the text asks for 121 pixels; a line of
        // 900 asks for 300 and wraps.
        const int width = std::min(longest + 1, widest_) + m.left() + m.right();
        return { width, heightForWidth(width) };
    }

    // Lets a layout squeeze the text down to 48 pixels, or to its natural width when that is
    // smaller. The height is computed for that narrow width, not copied from sizeHint.
    QSize minimumSizeHint() const override
    {
        const int width = std::min(sizeHint().width(), 48);
        return { width, heightForWidth(width) };
    }

protected:
    // Replaces QLabel's own drawing, so the wrapping is the one that heightForWidth measured. The
    // layout is computed anew on each paint and not cached, which leaves nothing to invalidate
    // when text, font or width change.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        QTextLayout layout;
        lay(layout, contentsRect().width());
        layout.draw(&painter, contentsRect().topLeft());
    }

private:
    // Lays the text out in that width; its height.
    int lay(QTextLayout& layout, int width) const
    {
        // QTextLayout treats its text as a single paragraph and does not break at a newline
        // character. The line separator is the character it does break at, so the writer's own
        // line breaks survive.
        QString shown = text();
        shown.replace(u'\n', QChar::LineSeparator);
        layout.setText(shown);
        layout.setFont(font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        qreal height = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // A width of zero or less can arrive while the widget has no real size yet; one pixel
            // is the floor handed to the layout.
            line.setLineWidth(std::max(1, width));
            // Lines do not stack by themselves: each is placed at the sum of the heights before
            // it, so three lines of 17 pixels sit at 0, 17 and 34 and give a height of 51.
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout.endLayout();
        // Rounded up because a fraction cut off here would clip the bottom of the last line.
        return int(std::ceil(height));
    }

    int widest_;
};

// A small spinner laid over a button while its action runs; the button keeps its
// size and hides its own label or icon meanwhile.
BusySpinner* spinnerOver(QToolButton* button, const QColor& color)
{
    auto* spinner = new BusySpinner(18, 2, button);
    spinner->setObjectName(QStringLiteral("chatButtonSpinner"));
    spinner->setColor(color);
    // The spinner is a child lying on top of the button; with this attribute it never takes a
    // click or a hover meant for the button.
    spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    spinner->resize(18, 18);
    // Starts hidden; showSpinner places and shows it when an action begins.
    spinner->hide();
    return spinner;
}

// The caller passes the text and icon to restore, and must read them from the button before the
// busy call, which clears both. refreshTeam keeps the label this way and send keeps the icon.
void showSpinner(QToolButton* button, BusySpinner* spinner, bool busy, const QString& text, const QIcon& icon)
{
    if (busy) {
        // The size is pinned before the text and icon go, because an empty button would otherwise
        // shrink to a smaller hint and the row would jump. The spinner is then centered in that
        // size: 18 pixels in a button of 40 start at 11.
        button->setFixedSize(button->size());
        button->setText(QString());
        button->setIcon(QIcon());
        spinner->move((button->width() - spinner->width()) / 2, (button->height() - spinner->height()) / 2);
        spinner->show();
    } else {
        spinner->hide();
        button->setText(text);
        button->setIcon(icon);
    }
    // A disabled button cannot be clicked again while its action runs. sending_ and refreshing_
    // hold the same rule inside the methods themselves.
    button->setEnabled(!busy);
}

// A bubble that offers deletion on a long press and on the context menu.
class PressableBubble : public QFrame {
public:
    // An empty callback makes a bubble that reacts to neither gesture; bubble passes one when
    // canDelete says no.
    PressableBubble(QWidget* parent, std::function<void()> onLongPress)
        : QFrame(parent)
        , onLongPress_(std::move(onLongPress))
    {
        // Single shot, so holding the button longer than the half second calls back once and not
        // repeatedly.
        timer_.setSingleShot(true);
        timer_.setInterval(500);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            if (onLongPress_)
                onLongPress_();
        });
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Only the primary button holds: a right click is the context menu's, and the
        // dialog it opens takes the release, which would leave this timer running.
        if (onLongPress_ && event->button() == Qt::LeftButton)
            timer_.start();
        QFrame::mousePressEvent(event);
    }
    // A release before the 500 milliseconds are over cancels the hold, which is what makes a plain
    // click do nothing.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        timer_.stop();
        QFrame::mouseReleaseEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // Stopped before the callback runs: on a platform that sends the context menu event during
        // a hold, the timer could otherwise fire as well and ask for the deletion twice.
        timer_.stop();
        if (onLongPress_) {
            onLongPress_();
            event->accept();
        }
    }

private:
    std::function<void()> onLongPress_;
    QTimer timer_;
};

} // namespace

// The routines the page uses when its creator supplies none. They are plain function objects, so a
// caller can replace either one and the constructor fills in the other.
TeamChatRoutines TeamChatRoutines::standard()
{
    TeamChatRoutines routines;
    routines.isStale = [](const GuestTeam& copy, std::function<void(bool)> done) {
        TeamService::isFollowedStale(copy, std::move(done));
    };
    // The refreshed copy becomes the active team, as a follower reading the chat
    // expects to find the data the owner just announced.
    routines.refresh = [](const GuestTeam& copy, std::function<void(std::optional<QString>)> done) {
        // Turns the service's result into the page's convention: no value means success, a string
        // means failure. The string may be empty, and refreshTeam then shows its general failure
        // text.
        TeamService::refreshFollowedSquadra(copy, [done](TeamResult<CloudDone> result) {
            if (result.ok())
                done(std::nullopt);
            else
                done(result.error().message);
        });
    };
    return routines;
}

// The order matters: buildLayout creates the pages that the first load switches between, so it
// must come before load, and the subscriptions come last so that they only ever ask for a repeated
// read.
TeamChatScreen::TeamChatScreen(TeamChatParams params, TeamChatRoutines routines, QWidget* parent)
    : QWidget(parent)
    , params_(std::move(params))
    , routines_(std::move(routines))
    , reloadTimer_(new QTimer(this))
{
    // Each missing routine is filled in separately, so a caller that passes only isStale still
    // gets the standard refresh.
    const TeamChatRoutines standard = TeamChatRoutines::standard();
    if (!routines_.isStale)
        routines_.isStale = standard.isStale;
    if (!routines_.refresh)
        routines_.refresh = standard.refresh;
    setObjectName(QStringLiteral("teamChatScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#teamChatScreen { background: #F5F7F9; }"));
    reloadTimer_->setSingleShot(true);
    reloadTimer_->setInterval(kReloadDelay);
    connect(reloadTimer_, &QTimer::timeout, this, [this] { load(true); });
    buildLayout();

    // A loud load: it shows the spinner at once, since there is nothing else to show yet.
    load(false);
    QPointer<TeamChatScreen> self(this);
    const auto changed = [self] {
        if (self)
            self->scheduleReload();
    };
    // Chat and proposal events share one callback and one timer. A decision that touches both
    // tables therefore leads to a single read, and load fetches the proposals after the messages
    // anyway.
    chatChannel_ = TeamChatService(client()).subscribe(params_.teamId, changed);
    proposalChannel_ = TeamProposalService(client()).subscribe(params_.teamId, changed);
    // Skipped in the admin view, which only looks at another user's chat and starts no change in
    // it.
    if (!params_.adminView)
        TeamProposalService(client()).expireOld(params_.teamId);

    // The tour is started later by its host, so the page is checked again at that moment; when it
    // is gone the task reports false.
    tours_.add(QStringLiteral("chat"), [self]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await self->tour();
    });
}

TeamChatScreen::~TeamChatScreen() = default;

// A client given in the parameters wins over the shared current one. It is looked up on each call
// and not stored, so without a given client every request uses whichever one is current then.
BackendClient& TeamChatScreen::client() const
{
    return params_.client ? *params_.client : BackendClient::current();
}

// Returns true only when it popped the page. When there is no navigator, or another page lies on
// top of this one, it returns false and changes nothing, so the caller can handle the step back
// itself.
bool TeamChatScreen::handleBack()
{
    if (PageNavigator* navigator = PageNavigator::of(this); navigator && navigator->top() == this) {
        navigator->pop();
        return true;
    }
    return false;
}

// Stacks the parts from top to bottom: title bar, team name, stale banner, hint, the switched
// body, and last either the admin strip or the composer. Only the body stretches; the rest keep
// their own height.
void TeamChatScreen::buildLayout()
{
    const AppLocalizations& t = AppLocale::textsOf(parentWidget() ? static_cast<QObject*>(parentWidget()) : this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    bar_ = new TopBar(t.chatTitle(), this);
    connect(bar_->addBack(t.commonBack()), &QToolButton::clicked, this, [this] { handleBack(); });
    outer->addWidget(bar_);
    auto* teamLine = plainLabel(params_.teamName, this,
        QStringLiteral("background: #263238; color: rgba(255,255,255,0.7); font-size: 12px; padding: 0 16px 8px 16px;"));
    teamLine->setObjectName(QStringLiteral("chatTeamName"));
    teamLine->setAlignment(Qt::AlignHCenter);
    teamLine->setWordWrap(false);
    outer->addWidget(teamLine);

    staleBanner_ = new QFrame(this);
    staleBanner_->setObjectName(QStringLiteral("chatStaleBanner"));
    // The mask and the width of six give a full color code: 0xFFFFF3E0 prints as fff3e0. The zero
    // fill matters for colors whose red part is below 0x10, which would otherwise come out too
    // short.
    staleBanner_->setStyleSheet(QStringLiteral("#chatStaleBanner { background: #%1; }").arg(kStaleTint & 0xFFFFFF, 6, 16, QChar(u'0')));
    auto* staleRow = new QHBoxLayout(staleBanner_);
    staleRow->setContentsMargins(16, 6, 8, 6);
    auto* syncIcon = new QLabel(staleBanner_);
    syncIcon->setPixmap(AppIcon::pixmap(AppIconKind::sync, QColor(AppColors::warningOrange), 20));
    staleRow->addWidget(syncIcon);
    staleRow->addWidget(plainLabel(t.proposalRefreshBanner(), staleBanner_), 1);
    refreshButton_ = new QToolButton(staleBanner_);
    refreshButton_->setObjectName(QStringLiteral("chatRefreshTeam"));
    refreshButton_->setText(t.proposalRefreshAction());
    refreshButton_->setAutoRaise(true);
    refreshButton_->setStyleSheet(QStringLiteral("QToolButton { color: #E65100; font-weight: bold; padding: 4px 10px; }"));
    refreshButton_->setCursor(Qt::PointingHandCursor);
    refreshSpinner_ = spinnerOver(refreshButton_, QColor(AppColors::warningOrange));
    connect(refreshButton_, &QToolButton::clicked, this, &TeamChatScreen::refreshTeam);
    staleRow->addWidget(refreshButton_);
    // Hidden until checkStale finds that the follower's copy is behind.
    staleBanner_->hide();
    outer->addWidget(staleBanner_);

    if (!params_.adminView) {
        auto* hint = new HintCard(QStringLiteral("team_chat_proposals"), AppIconKind::editNote,
            t.dataTourChatBody(), this);
        hint->setObjectName(QStringLiteral("chatHint"));
        // The card sits in a box of its own so that hiding the box also removes its margins;
        // hiding the card alone would leave an empty band above the messages.
        auto* hintBox = new QWidget(this);
        auto* hintRow = new QVBoxLayout(hintBox);
        hintRow->setContentsMargins(12, 8, 12, 0);
        hintRow->addWidget(hint);
        connect(hint, &HintCard::dismissed, hintBox, &QWidget::hide);
        hintBox->setVisible(!hint->isDismissed());
        outer->addWidget(hintBox);
    }

    auto* bodyHost = new QWidget(this);
    // Holds the four pages of the body: spinner, error, empty and list. A stacked layout shows
    // exactly one of them, and rebuildBody chooses which.
    body_ = new QStackedLayout(bodyHost);
    spinnerPage_ = new QWidget(bodyHost);
    auto* spinnerColumn = new QVBoxLayout(spinnerPage_);
    spinnerColumn->addStretch();
    spinnerColumn->addWidget(new BusySpinner(36, 3, spinnerPage_), 0, Qt::AlignHCenter);
    spinnerColumn->addStretch();
    body_->addWidget(spinnerPage_);

    errorPage_ = new QWidget(bodyHost);
    auto* errorColumn = new QVBoxLayout(errorPage_);
    errorColumn->addStretch();
    // Left empty here; rebuildBody writes the cause into it just before showing the page.
    errorText_ = plainLabel(QString(), errorPage_, QStringLiteral("color: #455A64; font-size: 14px;"));
    errorText_->setAlignment(Qt::AlignHCenter);
    errorColumn->addWidget(errorText_);
    auto* retry = new QPushButton(t.chatRetry(), errorPage_);
    retry->setObjectName(QStringLiteral("chatRetry"));
    retry->setProperty("look", QStringLiteral("outlined"));
    retry->setMinimumHeight(42);
    // A retry is a loud load, so the error gives way to the spinner and the user sees that
    // something is happening.
    connect(retry, &QPushButton::clicked, this, [this] { load(false); });
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch();
    body_->addWidget(errorPage_);

    emptyPage_ = new QWidget(bodyHost);
    auto* emptyColumn = new QVBoxLayout(emptyPage_);
    emptyColumn->addStretch();
    auto* forum = new QLabel(emptyPage_);
    forum->setPixmap(AppIcon::pixmap(AppIconKind::forum, QColor(AppColors::handle), 56));
    emptyColumn->addWidget(forum, 0, Qt::AlignHCenter);
    auto* emptyText = plainLabel(t.chatEmpty(), emptyPage_, QStringLiteral("color: #78909C; font-size: 14px;"));
    emptyText->setAlignment(Qt::AlignHCenter);
    emptyColumn->addWidget(emptyText);
    emptyColumn->addStretch();
    body_->addWidget(emptyPage_);

    list_ = new QScrollArea(bodyHost);
    list_->setObjectName(QStringLiteral("chatList"));
    list_->setWidgetResizable(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listContent_ = new QWidget(list_);
    listContent_->setObjectName(QStringLiteral("chatListContent"));
    listColumn_ = new QVBoxLayout(listContent_);
    listColumn_->setContentsMargins(10, 10, 10, 10);
    listColumn_->setSpacing(6);
    list_->setWidget(listContent_);
    // The newest message stays in view as the list grows.
    connect(list_->verticalScrollBar(), &QScrollBar::rangeChanged, this,
        [this](int, int max) { list_->verticalScrollBar()->setValue(max); });
    body_->addWidget(list_);
    outer->addWidget(bodyHost, 1);

    // The admin view ends with a strip and returns, so no composer exists there. That is why send
    // and settlePending test input_ before they use it; new code that touches the composer's
    // widgets needs the same test.
    if (params_.adminView) {
        auto* strip = new QFrame(this);
        strip->setObjectName(QStringLiteral("chatAdminBar"));
        strip->setStyleSheet(QStringLiteral("#chatAdminBar { background: #%1; } QLabel { color: #%2; font-weight: bold; }")
                                 .arg(kAdminTint & 0xFFFFFF, 6, 16, QChar(u'0'))
                                 .arg(kAdminViolet & 0xFFFFFF, 6, 16, QChar(u'0')));
        auto* row = new QHBoxLayout(strip);
        row->setContentsMargins(16, 10, 16, 10);
        auto* shield = new QLabel(strip);
        shield->setPixmap(AppIcon::pixmap(AppIconKind::shield, QColor(kAdminViolet), 20));
        row->addWidget(shield);
        row->addWidget(plainLabel(t.acctAdminView() + QStringLiteral(" · ") + t.acctAdminViewOtherUser(), strip), 1);
        outer->addWidget(strip);
        return;
    }

    auto* composerBar = new QFrame(this);
    composerBar->setObjectName(QStringLiteral("chatComposer"));
    composerBar->setStyleSheet(QStringLiteral("#chatComposer { background: white; border-top: 1px solid #E0E0E0; }"));
    auto* row = new QHBoxLayout(composerBar);
    row->setContentsMargins(10, 8, 10, 8);
    auto* fieldColumn = new QVBoxLayout;
    // Gives a refused paste the same notice that send shows for a message over the limit.
    input_ = new ComposerField([this] { showNotice(AppLocale::textsOf(this).chatErrInvalidBody(), true); }, composerBar);
    input_->setObjectName(QStringLiteral("chatInput"));
    input_->setPlaceholderText(t.chatInputHint());
    input_->setStyleSheet(QStringLiteral(
        "QPlainTextEdit { background: #F1F3F5; border: none; border-radius: 18px; padding: 6px 10px; font-size: 14px; }"
        "QPlainTextEdit:disabled { background: #E9EDF0; color: #9EAAB0; }"));
    input_->setFixedHeight(40);
    connect(input_, &QPlainTextEdit::textChanged, this, &TeamChatScreen::updateCounter);
    fieldColumn->addWidget(input_);
    counter_ = new QLabel(composerBar);
    counter_->setObjectName(QStringLiteral("chatCounter"));
    counter_->setStyleSheet(QStringLiteral("color: #90A4AE; font-size: 11px;"));
    counter_->setAlignment(Qt::AlignRight);
    counter_->hide();
    fieldColumn->addWidget(counter_);
    row->addLayout(fieldColumn, 1);
    sendButton_ = new QToolButton(composerBar);
    sendButton_->setObjectName(QStringLiteral("chatSend"));
    sendButton_->setIcon(AppIcon::icon(AppIconKind::send, Qt::white, 20));
    sendButton_->setIconSize(QSize(20, 20));
    sendButton_->setFixedSize(40, 40);
    sendButton_->setToolTip(t.acctSend());
    // Created after the button has its fixed size of 40 by 40, and it stays the button's child for
    // the life of the page.
    sendSpinner_ = spinnerOver(sendButton_, Qt::white);
    sendButton_->setStyleSheet(QStringLiteral(
        "QToolButton { background: #263238; border-radius: 20px; } QToolButton:disabled { background: #90A4AE; }"));
    connect(sendButton_, &QToolButton::clicked, this, &TeamChatScreen::send);
    row->addWidget(sendButton_, 0, Qt::AlignBottom);
    outer->addWidget(composerBar);
    // A device that lost the account writes nothing to the chat: the field keeps what was
    // typed, and both stand disabled with the cause until the account is taken back.
    SessionGate::hold(input_);
    SessionGate::hold(sendButton_);
}

void TeamChatScreen::updateCounter()
{
    // Nothing typed or pasted is cut: a line over the limit stays whole in the field, the
    // counter turns red and Send says why it refuses, so the writer shortens it himself.
    // The document's count spares copying a large paste on every keystroke.
    const int length = std::max(0, input_->document()->characterCount() - 1);
    // The field grows with the paragraphs typed, up to five: 22 + 18 gives 40 pixels for one, the
    // height set in buildLayout, and 22 + 90 gives 112 for five. A long line that merely wraps
    // counts as one block and does not make the field taller.
    const int lines = std::clamp(int(input_->document()->blockCount()), 1, 5);
    input_->setFixedHeight(22 + 18 * lines);
    const bool over = length > TeamChatService::kMaxBody;
    // The counter stays out of the way for short messages and appears once the length reaches
    // kCounterFrom, that length included.
    counter_->setVisible(length >= kCounterFrom);
    // Restyled only when it crosses the limit: a style sheet set on every keystroke
    // polishes the label anew each time.
    if (counter_->property("over").toBool() != over) {
        // The property remembers which style is in force, so the next keystroke can compare
        // against it. Before the first change it is unset and reads as false, which matches the
        // grey style given in buildLayout.
        counter_->setProperty("over", over);
        counter_->setStyleSheet(over ? QStringLiteral("color: #D32F2F; font-size: 11px; font-weight: bold;")
                                     : QStringLiteral("color: #90A4AE; font-size: 11px;"));
    }
    counter_->setText(QStringLiteral("%1 / %2").arg(length).arg(TeamChatService::kMaxBody));
}

// Starting a running single-shot timer begins its interval again. A burst of events thus gives one
// read, kReloadDelay after the last of them.
void TeamChatScreen::scheduleReload()
{
    reloadTimer_->start();
}

// Reads the messages and redraws. A loud load shows the spinner and clears an earlier error first;
// a silent one leaves the page as it is until the answer comes. Proposals are not part of this
// read: loadProposals follows when it succeeds.
void TeamChatScreen::load(bool silent)
{
    if (!silent) {
        loading_ = true;
        error_.reset();
        rebuildBody();
    }
    QPointer<TeamChatScreen> self(this);
    // Numbers the reads, because answers can arrive out of order. If read 4 answers before read 3,
    // shownSerial_ is already 4 and the late answer 3 is dropped, so older data never replace
    // newer.
    const int serial = ++loadSerial_;
    TeamChatService(client()).load(params_.teamId, [self, silent, serial](CollabResult<QList<TeamMessage>> result) {
        if (!self || serial < self->shownSerial_)
            return;
        if (!result) {
            // A background read that fails must not take away messages already on screen. With an
            // empty list there is nothing to protect, and the error page with its retry is shown
            // even for a silent read.
            if (silent && !self->messages_.isEmpty())
                return;
            self->error_ = result.message();
            self->loading_ = false;
            self->rebuildBody();
            return;
        }
        // Only a successful read moves this mark. A failed one leaves it, so an earlier read that
        // is still on its way may yet be shown.
        self->shownSerial_ = serial;
        QList<TeamMessage> read = result.value();
        // A read begun after a line's answer holds it (or its removal) already.
        self->sentLines_.removeIf([serial](const SentLine& sent) { return sent.serial < serial; });
        // Puts back lines that were sent while this read was under way and that it may have
        // missed. A line answered when loadSerial_ was 5 carries 5: read 5 began before that
        // answer and gets the line added if absent, while read 6 drops the entry. Lines go to the
        // front because the list runs newest first.
        for (const SentLine& sent : std::as_const(self->sentLines_)) {
            const bool held = std::any_of(read.cbegin(), read.cend(), [&sent](const TeamMessage& m) { return m.id == sent.message.id; });
            if (!held)
                read.prepend(sent.message);
        }
        self->messages_ = read;
        self->loading_ = false;
        self->error_.reset();
        // Needs messages_ to be in place, since it looks there for the line whose sending ended
        // without an answer.
        self->settlePending();
        // An admin looking in neither marks the team's messages as read nor asks about a followed
        // copy.
        if (!self->params_.adminView) {
            TeamChatService::markRead(self->params_.teamId, self->messages_);
            self->checkStale();
        }
        // Draws the messages without waiting for the proposals. Until loadProposals answers, a
        // card uses the record from the read before, and a proposal not yet known appears as an
        // ordinary bubble.
        self->rebuildBody();
        self->loadProposals();
        Q_EMIT self->loaded();
    });
}

// A failed read is ignored without a notice: the records already held stay, and the next load
// tries again.
void TeamChatScreen::loadProposals()
{
    QPointer<TeamChatScreen> self(this);
    TeamProposalService(client()).load(params_.teamId, [self](CollabResult<QList<TeamProposal>> result) {
        if (!self || !result)
            return;
        QHash<QString, TeamProposal> byId;
        for (const TeamProposal& proposal : result.value())
            byId.insert(proposal.id, proposal);
        // Replaces the whole table, so a proposal that the server no longer returns also
        // disappears here.
        self->proposals_ = std::move(byId);
        // Redraws the list alone. Which page is visible depends on the messages, the error and the
        // loading state, and none of these changed.
        self->rebuildList();
        ProposalMarkers::refresh();
    });
}

// Asks whether this device's followed copy of the team lags behind the online one, and shows or
// hides the banner by the answer. Managers are left out, and so is a device that holds no follower
// copy of this team.
void TeamChatScreen::checkStale()
{
    if (params_.canManage || !routines_.isStale)
        return;
    std::optional<GuestTeam> copy;
    // The loop does not stop at the first match, so if several copies qualified the last one would
    // be used.
    for (const GuestTeam& guest : GuestTeamsService::all()) {
        if (guest.onlineTeamId == params_.teamId && guest.mode == GuestMode::follower)
            copy = guest;
    }
    if (!copy)
        return;
    QPointer<TeamChatScreen> self(this);
    // Every load asks again, so several questions can be open at once. Only the answer to the
    // newest counts; an answer to check 2 that comes after check 3 was started is ignored.
    const int check = ++staleCheck_;
    routines_.isStale(*copy, [self, copy, check](bool stale) {
        if (!self || check != self->staleCheck_)
            return;
        // Kept for refreshTeam, which then works on the very copy the answer was about.
        self->staleCopy_ = copy;
        self->stale_ = stale;
        self->staleBanner_->setVisible(stale);
    });
}

// Runs when the banner's button is pressed. It needs the copy that checkStale stored, and
// refreshing_ keeps a second run from starting before the first has answered.
void TeamChatScreen::refreshTeam()
{
    if (!staleCopy_ || refreshing_ || !routines_.refresh)
        return;
    refreshing_ = true;
    // Read before showSpinner empties the button, and carried into the callback to be put back.
    const QString label = refreshButton_->text();
    showSpinner(refreshButton_, refreshSpinner_, true, label, {});
    QPointer<TeamChatScreen> self(this);
    routines_.refresh(*staleCopy_, [self, label](std::optional<QString> error) {
        if (!self)
            return;
        self->refreshing_ = false;
        showSpinner(self->refreshButton_, self->refreshSpinner_, false, label, {});
        const AppLocalizations& t = AppLocale::texts();
        if (error) {
            self->showNotice(error->isEmpty() ? t.proposalRefreshFailed() : *error, true);
            return;
        }
        self->stale_ = false;
        self->staleBanner_->hide();
        self->showNotice(t.proposalRefreshed(), false);
        // Hiding the banner assumes success; this asks again, and the banner returns if the copy
        // is still behind, for example because the owner published once more meanwhile.
        self->checkStale();
    });
}

// Sends the trimmed text of the composer. The text stays in the field until the server confirms
// it, so a failure costs the writer nothing.
void TeamChatScreen::send()
{
    if (!input_)
        return;
    const QString text = input_->toPlainText().trimmed();
    // The gate is asked last, so an empty field or a sending under way ends here quietly, without
    // consulting it.
    if (text.isEmpty() || sending_ || SessionGate::refuse(this))
        return;
    if (text.size() > TeamChatService::kMaxBody) {
        showNotice(AppLocale::textsOf(this).chatErrInvalidBody(), true);
        return;
    }
    // The same line sent again after an unknown outcome goes under the same id: the
    // server keeps it once.
    if (!pending_ || pending_->body != text)
        pending_ = PendingLine { text, QUuid::createUuid().toString(QUuid::WithoutBraces) };
    sending_ = true;
    // Saved because showSpinner clears the button's icon while it is busy.
    const QIcon icon = sendButton_->icon();
    showSpinner(sendButton_, sendSpinner_, true, {}, icon);
    SessionGate::hold(sendButton_, false);
    QPointer<TeamChatScreen> self(this);
    const QString clientId = pending_->clientId;
    TeamChatService(client()).send(params_.teamId, text, std::nullopt, std::nullopt, [self, icon, clientId](CollabResult<TeamMessage> result) {
        // The page (and its composer) may be gone by now: nothing is touched then.
        if (!self)
            return;
        self->sending_ = false;
        showSpinner(self->sendButton_, self->sendSpinner_, false, {}, icon);
        // The take-over may have come meanwhile, or be what the refusal just said.
        SessionGate::hold(self->sendButton_);
        if (!result) {
            self->showNotice(result.message(), true);
            // The request may have arrived although its answer did not: the chat read
            // back says so, and clears the composer then.
            self->load(true);
            return;
        }
        // The id has done its work and is dropped. Were it kept, writing the same words again on
        // purpose would reuse it and the server would take the new line for the old one.
        if (self->pending_ && self->pending_->clientId == clientId)
            self->pending_.reset();
        self->input_->clear();
        const TeamMessage& message = result.value();
        // Noted with the number of the latest read begun so far. Any read up to that number may
        // have looked before the line was stored, and load uses the number to decide whether to
        // add it back.
        self->sentLines_.append({self->loadSerial_, message});
        // A read triggered by the server's event can bring the line before this answer does;
        // without the test it would appear twice.
        const bool known = std::any_of(self->messages_.cbegin(), self->messages_.cend(),
            [&message](const TeamMessage& m) { return m.id == message.id; });
        if (!known)
            self->messages_.prepend(message);
        TeamChatService::markRead(self->params_.teamId, self->messages_);
        self->rebuildBody();
    }, clientId);
}

// Clears up after a sending whose outcome was unknown. If the messages just read hold the user's
// own line with the pending id, it did arrive, and neither the text nor the id is needed any
// longer.
void TeamChatScreen::settlePending()
{
    if (!pending_ || !input_)
        return;
    const QString clientId = pending_->clientId;
    const bool arrived = std::any_of(messages_.cbegin(), messages_.cend(),
        [this, &clientId](const TeamMessage& m) { return m.clientId == clientId && isMine(m); });
    if (!arrived)
        return;
    // The field is cleared only if it still holds that same line. When the writer has changed it
    // since, the new text stays and only the pending id is forgotten.
    if (input_->toPlainText().trimmed() == pending_->body)
        input_->clear();
    pending_.reset();
}

// Both ids must be present. Without the first test, a user without an id and a message whose
// author is gone could be taken for a match of two missing values.
bool TeamChatScreen::isMine(const TeamMessage& message) const
{
    return params_.myUserId && message.authorId && *message.authorId == *params_.myUserId;
}

// Decides whether a bubble gets the delete gesture. Admin messages are refused first, whoever
// asks; system lines are for managers only; everything else may be removed by a manager or by its
// own author.
bool TeamChatScreen::canDelete(const TeamMessage& message) const
{
    if (message.isAdmin())
        return false;
    if (message.isSystem())
        return params_.canManage;
    return params_.canManage || isMine(message);
}

// Asks before deleting and removes the message from the page only after the server has agreed.
void TeamChatScreen::askDelete(const TeamMessage& message)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    QString shown = message.body;
    const QStringList lines = shown.split(u'\n');
    // The preview is limited by line breaks: a message of six lines shows the first four followed
    // by an ellipsis, and one of four lines is shown whole.
    if (lines.size() > 4)
        shown = lines.mid(0, 4).join(u'\n') + QStringLiteral("…");
    auto* dialog = new AlertDialog(t.chatDeleteTitle(), shown, this);
    dialog->setObjectName(QStringLiteral("chatDeleteDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addButton(LocaleCase::upper(t, t.commonCancel()), AlertDialog::ButtonStyle::text, {});
    QPointer<TeamChatScreen> self(this);
    // Copied because the reference may point into messages_, which a reload can replace while the
    // dialog is open.
    const QString id = message.id;
    dialog->addButton(LocaleCase::upper(t, t.commonDelete()), AlertDialog::ButtonStyle::text, [self, id] {
        if (!self)
            return;
        TeamChatService(self->client()).remove(id, [self, id](CollabResult<CollabDone> result) {
            if (!self)
                return;
            if (!result) {
                self->showNotice(result.message(), true);
                return;
            }
            self->messages_.removeIf([&id](const TeamMessage& m) { return m.id == id; });
            // The line must leave this list too, or a read begun before it was sent would have it
            // put back by load.
            self->sentLines_.removeIf([&id](const SentLine& sent) { return sent.message.id == id; });
            self->rebuildBody();
        });
    }, QColor(AppColors::danger));
    dialog->open();
}

void TeamChatScreen::showNotice(const QString& text, bool error)
{
    if (error)
        AppFeedback::problem(this, text);
    else
        AppFeedback::info(this, text);
}

// Chooses the visible page by priority: loading, then an error, then no messages, then the list.
// Callers set the state first and call this afterwards; the early returns leave the hidden list as
// it was.
void TeamChatScreen::rebuildBody()
{
    if (loading_) {
        body_->setCurrentWidget(spinnerPage_);
        return;
    }
    if (error_) {
        errorText_->setText(*error_);
        body_->setCurrentWidget(errorPage_);
        return;
    }
    if (messages_.isEmpty()) {
        body_->setCurrentWidget(emptyPage_);
        return;
    }
    rebuildList();
    body_->setCurrentWidget(list_);
}

// Builds the whole list anew from messages_, proposals_ and busy_. Entries hold no state of their
// own that has to survive, so any change to those three is shown by calling this again.
void TeamChatScreen::rebuildList()
{
    // takeAt hands over the layout item but not its widget, so the two are disposed of separately.
    // deleteLater lets a widget finish the event it may be handling, for a rebuild can start from
    // an action on one of the entries. The stretch item has no widget.
    while (QLayoutItem* item = listColumn_->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // A stretch ahead of the entries pushes a short conversation down to the composer; a long one
    // leaves it no room.
    listColumn_->addStretch(1);
    // Oldest at the top, newest at the bottom; a day chip above the first message of
    // each local day.
    for (qsizetype i = messages_.size() - 1; i >= 0; --i) {
        const TeamMessage& message = messages_.at(i);
        // The list runs newest first, so i + 1 is the next older message. The oldest has no such
        // neighbour, and the first half of the test keeps the index in range. With Monday at 2 and
        // 1 and Tuesday at 0, chips go above 2 and 0.
        const bool firstOfDay = i == messages_.size() - 1
            || messages_.at(i + 1).createdAt.toLocal().date() != message.createdAt.toLocal().date();
        if (firstOfDay)
            listColumn_->addWidget(dayChip(message));
        // The kinds are tested in order, and a proposal gets its card only when its record has
        // been loaded. Otherwise it falls through to an ordinary bubble with the message's text.
        QWidget* entry = nullptr;
        if (message.isSystem())
            entry = systemLine(message);
        else if (message.isAdmin())
            entry = adminBubble(message);
        else if (message.isProposal() && message.proposalId && proposals_.contains(*message.proposalId))
            entry = proposalCard(message, proposals_.value(*message.proposalId));
        else
            entry = bubble(message);
        listColumn_->addWidget(entry);
    }
}

// Uses the local day, like the test in rebuildList. When DateSkeleton has no format for the
// language, the locale's own long date takes its place.
QWidget* TeamChatScreen::dayChip(const TeamMessage& message)
{
    const QDate day = message.createdAt.toLocal().date();
    const QString code = AppLocale::textsOf(this).localeName();
    const QString text = DateSkeleton::format(day, code, "yMMMMd").value_or(QLocale(code).toString(day, QLocale::LongFormat));
    auto* chip = plainLabel(text, listContent_, QStringLiteral("color: #%1; font-size: 12px; font-weight: bold; padding: 6px;")
                                                    .arg(kChipGrey & 0xFFFFFF, 6, 16, QChar(u'0')));
    chip->setObjectName(QStringLiteral("chatDayChip"));
    chip->setAlignment(Qt::AlignHCenter);
    return chip;
}

// Three known codes are translated into the reader's language; any other body is shown as it
// stands.
QWidget* TeamChatScreen::systemLine(const TeamMessage& message)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    QString text = message.body;
    if (text == QLatin1String("proposal_accepted"))
        text = t.chatSysAccepted();
    else if (text == QLatin1String("proposal_rejected"))
        text = t.chatSysRejected();
    else if (text == QLatin1String("proposal_obsolete"))
        text = t.chatSysObsolete();
    auto* line = plainLabel(text, listContent_, QStringLiteral("color: #78909C; font-size: 12px;"));
    line->setObjectName(QStringLiteral("chatSystemLine"));
    line->setAlignment(Qt::AlignHCenter);
    return line;
}

QWidget* TeamChatScreen::adminBubble(const TeamMessage& message)
{
    auto* holder = new QWidget(listContent_);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto* box = new QFrame(holder);
    box->setObjectName(QStringLiteral("chatAdminBubble"));
    box->setStyleSheet(QStringLiteral("#chatAdminBubble { background: #%1; border: 1px solid #%2; border-radius: 14px; }")
                           .arg(kAdminTint & 0xFFFFFF, 6, 16, QChar(u'0'))
                           .arg(AppColors::libero & 0xFFFFFF, 6, 16, QChar(u'0')));
    // The limit follows the page's width at the moment the list is built: a page of 500 pixels
    // gives 430. Below 234 pixels, as for a child widget that has not been laid out yet, 600 is
    // used instead.
    box->setMaximumWidth(int(width() * 0.86) > 200 ? int(width() * 0.86) : 600);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 8, 12, 8);
    auto* head = new QHBoxLayout;
    auto* shield = new QLabel(box);
    shield->setPixmap(AppIcon::pixmap(AppIconKind::shield, QColor(kAdminViolet), 16));
    head->addWidget(shield);
    head->addWidget(plainLabel(message.authorName.isEmpty() ? QStringLiteral("Amministratore") : message.authorName, box,
                        QStringLiteral("color: #%1; font-weight: bold; font-size: 12px;").arg(kAdminViolet & 0xFFFFFF, 6, 16, QChar(u'0'))),
        1);
    column->addLayout(head);
    // The 24 pixels are the column's left and right margins of 12, so the text's widest line fits
    // inside the box at its maximum width.
    auto* adminBody = new ChatText(message.body, box->maximumWidth() - 24, box);
    adminBody->setStyleSheet(QStringLiteral("font-size: 14px; color: #263238;"));
    adminBody->setObjectName(QStringLiteral("chatBody"));
    column->addWidget(adminBody);
    auto* time = plainLabel(timeOf(message.createdAt), box, QStringLiteral("color: #90A4AE; font-size: 11px;"));
    time->setAlignment(Qt::AlignRight);
    column->addWidget(time);
    row->addStretch();
    row->addWidget(box);
    row->addStretch();
    return holder;
}

// Draws an ordinary message: the user's own to the right in a tinted box, others' to the left with
// the author's name above the text.
QWidget* TeamChatScreen::bubble(const TeamMessage& message)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    const bool mine = isMine(message);
    auto* holder = new QWidget(listContent_);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    QPointer<TeamChatScreen> self(this);
    std::function<void()> longPress;
    if (canDelete(message))
        longPress = [self, message] {
            if (self)
                self->askDelete(message);
        };
    auto* box = new PressableBubble(holder, longPress);
    box->setObjectName(QStringLiteral("chatBubble"));
    // Lets the bubble be traced back to its message from the widget tree.
    box->setProperty("messageId", message.id);
    box->setStyleSheet(QStringLiteral("#chatBubble { background: #%1; border: 1px solid #E3E7EA; border-radius: 14px; }")
                           .arg((mine ? kMineFill : AppColors::white) & 0xFFFFFF, 6, 16, QChar(u'0')));
    // Lines longer than this read badly on a wide window.
    box->setMaximumWidth(std::clamp(int(width() * 0.78), 240, 720));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 8, 12, 6);
    column->setSpacing(2);
    if (!mine) {
        // A missing id and an empty name both give the deleted-user text, but only a missing id
        // also gets the paler color.
        const bool deleted = !message.authorId || message.authorName.isEmpty();
        auto* author = plainLabel(deleted ? t.chatDeletedUser() : message.authorName, box,
            QStringLiteral("font-weight: bold; font-size: 12px; color: %1;")
                .arg(!message.authorId ? QStringLiteral("#B0BEC5") : QStringLiteral("#455A64")));
        author->setObjectName(QStringLiteral("chatAuthor"));
        column->addWidget(author);
    }
    if (message.targetLabel && !message.targetLabel->isEmpty())
        column->addWidget(plainLabel(*message.targetLabel, box, QStringLiteral("color: #78909C; font-size: 12px; font-style: italic;")));
    auto* body = new ChatText(message.body, box->maximumWidth() - 24, box);
    body->setStyleSheet(QStringLiteral("font-size: 14px; color: #263238;"));
    body->setObjectName(QStringLiteral("chatBody"));
    column->addWidget(body);
    auto* time = plainLabel(timeOf(message.createdAt), box, QStringLiteral("color: #90A4AE; font-size: 11px;"));
    time->setAlignment(Qt::AlignRight);
    column->addWidget(time);
    if (mine) {
        row->addStretch();
        row->addWidget(box);
    } else {
        row->addWidget(box);
        row->addStretch();
    }
    return holder;
}

// Names the changed field in the reader's language from the proposal's target. In each group the
// last return covers every field name not listed before it, so a new field needs its own line
// above that return or it takes the last one's label. A proposal without a target keeps the
// announced text.
QString TeamChatScreen::fieldLabel(const TeamProposal& proposal, const QString& announced) const
{
    // The owner decides on what his own data say, not on the proposer's words.
    if (!proposal.target)
        return announced;
    const AppLocalizations& t = AppLocale::textsOf(this);
    const ProposalTarget& target = *proposal.target;
    const QString& f = target.field;
    switch (target.type) {
    case ProposalType::setScore:
        // The set number is inserted into the label and is 0 when the target carries none.
        return f == QLatin1String("ourScore") ? t.pfSetOur(target.set.value_or(0)) : t.pfSetOpp(target.set.value_or(0));
    case ProposalType::matchField:
        if (f == QLatin1String("opponentName"))
            return t.pfMatchOpponent();
        if (f == QLatin1String("date"))
            return t.pfDateTime();
        return t.pfVideo();
    case ProposalType::playerField:
        if (f == QLatin1String("firstName"))
            return t.pfFirstName();
        if (f == QLatin1String("lastName"))
            return t.pfLastName();
        if (f == QLatin1String("number"))
            return t.pfNumber();
        if (f == QLatin1String("roles"))
            return t.pfRoles();
        return t.pfHeight();
    case ProposalType::eventField:
        if (f == QLatin1String("date"))
            return t.pfEventDate();
        if (f == QLatin1String("startTime"))
            return t.pfStart();
        if (f == QLatin1String("endTime"))
            return t.pfEnd();
        if (f == QLatin1String("title"))
            return t.pfTitle();
        if (f == QLatin1String("opponent"))
            return t.pfEventOpponent();
        if (f == QLatin1String("matchGymName"))
            return t.pfMatchGym();
        if (f == QLatin1String("gymName"))
            return t.pfGym();
        return t.pfNotes();
    }
    return announced;
}

// Puts the subject in front of the field, joined by a dot. If this device cannot name the subject,
// the announced text stands in, and with no announced text the field stands alone.
QString TeamChatScreen::changeLabel(const TeamProposal& proposal, const QString& announced) const
{
    const QString field = fieldLabel(proposal, announced);
    if (!proposal.target)
        return field;
    // Which player, match or event: as this device's data name it, else as the proposer wrote it.
    if (const std::optional<QString> subject = ProposalApplier::subject(*proposal.target, AppLocale::textsOf(this)))
        return *subject + QStringLiteral(" · ") + field;
    return announced.isEmpty() ? field : announced;
}

// Draws one proposal with its status, old and new value, notes, and the buttons this user may
// press. The buttons work on a copy of the proposal, so a reload while a dialog is open does not
// pull the data away.
QWidget* TeamChatScreen::proposalCard(const TeamMessage& message, const TeamProposal& proposal)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    // The effective status drives the color, the chip and the buttons alike, so these cannot
    // contradict one another on the card.
    const ProposalStatus status = proposal.effectiveStatus();
    const QColor color = statusColor(status);
    auto* holder = new QWidget(listContent_);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto* card = new QFrame(holder);
    card->setObjectName(QStringLiteral("proposalCard"));
    card->setProperty("proposalId", proposal.id);
    QColor border = color;
    border.setAlphaF(0.5);
    card->setStyleSheet(QStringLiteral("#proposalCard { background: white; border: 1px solid %1; border-radius: 14px; }")
                            .arg(border.name(QColor::HexArgb)));
    // Wide enough that the heading and the value line read on one line where they can.
    const int widest = std::max(280, int(width() * 0.92));
    card->setMaximumWidth(widest);
    // The minimum never exceeds the maximum: a page of 400 pixels gives 368 for both, and one of
    // 1000 gives a card between 460 and 920.
    card->setMinimumWidth(std::min(widest, 460));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 10, 14, 8);
    column->setSpacing(4);

    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(card);
    icon->setPixmap(AppIcon::pixmap(AppIconKind::editNote, color, 18));
    head->addWidget(icon);
    const bool byMe = params_.myUserId && proposal.authorId && *proposal.authorId == *params_.myUserId;
    const QString author = !proposal.authorId || proposal.authorName.isEmpty() ? t.chatDeletedUser() : proposal.authorName;
    head->addWidget(plainLabel(byMe ? t.proposalYouProposed() : t.proposalAuthorProposes(author), card,
                        QStringLiteral("font-weight: bold; font-size: 13px; color: #263238;")),
        1);
    QColor fill = color;
    fill.setAlphaF(0.12);
    auto* chip = plainLabel(statusLabel(t, status), card,
        QStringLiteral("color: %1; background: %2; font-weight: bold; font-size: 11px; border-radius: 8px; padding: 2px 8px;")
            .arg(color.name(), fill.name(QColor::HexArgb)));
    chip->setObjectName(QStringLiteral("proposalStatus"));
    chip->setWordWrap(false);
    head->addWidget(chip);
    column->addLayout(head);

    const QString label = changeLabel(proposal, message.targetLabel.value_or(QString()));
    if (!label.isEmpty())
        column->addWidget(plainLabel(label, card, QStringLiteral("font-weight: bold; font-size: 13px; color: #37474F;")));
    auto* values = new QLabel(card);
    values->setObjectName(QStringLiteral("proposalValues"));
    values->setTextFormat(Qt::RichText);
    values->setWordWrap(true);
    // The only rich text on the card, so both values are escaped; otherwise a name containing a
    // tag would be read as markup. Passing both to one arg call fills the places in a single pass,
    // and a value that itself contains %2 stays as written.
    values->setText(QStringLiteral("<span style='color:#78909C'>%1</span>&nbsp;&nbsp;→&nbsp;&nbsp;<b>%2</b>")
                        .arg(formatProposalValue(t, proposal.target, proposal.currentValue).toHtmlEscaped(),
                            formatProposalValue(t, proposal.target, proposal.proposedValue).toHtmlEscaped()));
    column->addWidget(values);
    if (proposal.note && !proposal.note->isEmpty())
        column->addWidget(plainLabel(QStringLiteral("\u201C%1\u201D").arg(*proposal.note), card,
            QStringLiteral("color: #78909C; font-size: 12px; font-style: italic;")));
    // The note "expired" is a code and not a reason written by someone, so it is left out.
    if (proposal.decisionNote && *proposal.decisionNote != QLatin1String("expired"))
        column->addWidget(plainLabel(t.proposalDecisionNote(*proposal.decisionNote), card, QStringLiteral("color: #78909C; font-size: 12px;")));

    QPointer<TeamChatScreen> self(this);
    // Accept and Reject are for managers and Withdraw is for the proposer, each only while the
    // proposal is pending. The two tests are independent: a manager looking at his own proposal
    // gets all three buttons.
    if (status == ProposalStatus::pending && params_.canManage) {
        auto* buttons = new QHBoxLayout;
        auto* reject = new QPushButton(t.proposalReject(), card);
        reject->setObjectName(QStringLiteral("proposalReject"));
        reject->setProperty("look", QStringLiteral("outlined"));
        reject->setMinimumHeight(42);
        reject->setEnabled(!busy_);
        connect(reject, &QPushButton::clicked, this, [self, proposal] {
            if (self)
                self->reject(proposal);
        });
        auto* accept = new QPushButton(t.proposalAccept(), card);
        accept->setObjectName(QStringLiteral("proposalAccept"));
        accept->setProperty("look", QStringLiteral("filled"));
        accept->setMinimumHeight(42);
        accept->setEnabled(!busy_);
        connect(accept, &QPushButton::clicked, this, [self, proposal] {
            if (self)
                self->accept(proposal);
        });
        buttons->addWidget(reject, 1);
        buttons->addWidget(accept, 1);
        column->addLayout(buttons);
    }
    if (status == ProposalStatus::pending && byMe) {
        auto* withdraw = new QPushButton(t.proposalWithdraw(), card);
        withdraw->setObjectName(QStringLiteral("proposalWithdraw"));
        withdraw->setProperty("look", QStringLiteral("text"));
        withdraw->setMinimumHeight(36);
        withdraw->setEnabled(!busy_);
        connect(withdraw, &QPushButton::clicked, this, [self, proposal] {
            if (self)
                self->withdraw(proposal);
        });
        column->addWidget(withdraw, 0, Qt::AlignRight);
    }
    auto* time = plainLabel(timeOf(message.createdAt), card, QStringLiteral("color: #90A4AE; font-size: 11px;"));
    time->setAlignment(Qt::AlignRight);
    column->addWidget(time);
    row->addStretch();
    row->addWidget(card);
    row->addStretch();
    return holder;
}

// The cards read busy_ only while they are built, so the list is rebuilt for the buttons to
// change. Whoever sets it to true must see to it that every way out sets it back, or the proposals
// stay locked.
void TeamChatScreen::setBusy(bool busy)
{
    busy_ = busy;
    rebuildList();
}

// Opens a dialog with two answers. The otherwise routine serves both the cancel button and a
// dismissal, so a caller that has set busy_ can release it either way.
void TeamChatScreen::confirm(const QString& title, const QString& body, const QString& confirmLabel,
    std::function<void()> yes, std::function<void()> otherwise)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* dialog = new AlertDialog(title, body, this);
    dialog->setObjectName(QStringLiteral("chatConfirm"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addButton(LocaleCase::upper(t, t.commonCancel()), AlertDialog::ButtonStyle::text, otherwise);
    dialog->addButton(LocaleCase::upper(t, confirmLabel), AlertDialog::ButtonStyle::filled, std::move(yes));
    dialog->setOnDismiss(otherwise);
    dialog->open();
}

// Starts the acceptance. The first check only supplies what the question shows; the outcome is
// judged by a second check after the answer, since the local data may change while the dialog is
// open.
void TeamChatScreen::accept(const TeamProposal& proposal)
{
    // The services refuse too; saying it before any question spares a misleading one.
    if (!proposal.target || busy_ || SessionGate::refuse(this))
        return;
    const AppLocalizations& t = AppLocale::textsOf(this);
    // What the owner confirms is his own data: the local value, the local label.
    const ApplyCheck local = ProposalApplier::check(proposal, params_.localTeamId);
    // The local value is preferred; when the check yields none, the value recorded in the proposal
    // is shown.
    const Json shownCurrent = local.current.is_null() ? proposal.currentValue : local.current;
    const QString body = t.proposalConfirmAcceptBody(changeLabel(proposal, QString()),
        formatProposalValue(t, proposal.target, shownCurrent), formatProposalValue(t, proposal.target, proposal.proposedValue));
    QPointer<TeamChatScreen> self(this);
    confirm(t.proposalConfirmAcceptTitle(), body, t.proposalAccept(), [self, proposal] {
        if (!self)
            return;
        // Set before any outcome is handled. From here each branch either ends with setBusy(false)
        // or passes that duty to the dialog or method it calls.
        self->setBusy(true);
        const AppLocalizations& t = AppLocale::textsOf(self);
        const ApplyCheck check = ProposalApplier::check(proposal, self->params_.localTeamId);
        switch (check.outcome) {
        case ApplyOutcome::notFound:
        case ApplyOutcome::notApplicable:
        case ApplyOutcome::invalid:
            // The change cannot be made on this device's data, so the only offer is to mark the
            // proposal obsolete. Cancelling leaves it pending and frees the buttons.
            self->confirm(t.proposalGoneTitle(), t.proposalGoneBody(), t.proposalMarkObsolete(),
                [self, proposal] {
                    if (self)
                        self->decide(proposal, ProposalStatus::obsolete, std::nullopt, [self](bool, QString) {
                            if (self)
                                self->setBusy(false);
                        });
                },
                [self] {
                    if (self)
                        self->setBusy(false);
                });
            return;
        // The local value is no longer the one the proposer saw. The owner sees it beside the
        // proposed one and chooses: leave everything, mark the proposal obsolete, or apply it with
        // force set to true.
        case ApplyOutcome::changedSince: {
            auto* dialog = new AlertDialog(t.proposalChangedTitle(),
                t.proposalChangedBody(formatProposalValue(t, proposal.target, check.current),
                    formatProposalValue(t, proposal.target, proposal.proposedValue)),
                self);
            dialog->setObjectName(QStringLiteral("chatChangedDialog"));
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            const auto done = [self] {
                if (self)
                    self->setBusy(false);
            };
            dialog->addButton(LocaleCase::upper(t, t.commonCancel()), AlertDialog::ButtonStyle::text, done);
            dialog->addButton(t.proposalMarkObsolete(), AlertDialog::ButtonStyle::text, [self, proposal] {
                if (self)
                    self->decide(proposal, ProposalStatus::obsolete, std::nullopt, [self](bool, QString) {
                        if (self)
                            self->setBusy(false);
                    });
            });
            dialog->addButton(t.proposalApplyAnyway(), AlertDialog::ButtonStyle::filled, [self, proposal] {
                if (self)
                    self->applyAndPublish(proposal, true);
            });
            dialog->setOnDismiss(done);
            dialog->open();
            return;
        }
        case ApplyOutcome::alreadyApplied:
        case ApplyOutcome::applied:
            // The local data already hold the value, so nothing is applied; publishing and the
            // decision are still to come.
            self->publishAndDecide(proposal);
            return;
        case ApplyOutcome::ready:
            self->applyAndPublish(proposal, false);
            return;
        }
    });
}

// Changes the local data and goes on only if they now hold the proposed value. Each failure shows
// its notice and frees the buttons here, because no later step will; on success publishAndDecide
// takes over that duty.
void TeamChatScreen::applyAndPublish(const TeamProposal& proposal, bool force)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    const CollabResult<ApplyOutcome> result = ProposalApplier::apply(proposal, params_.localTeamId, force);
    if (!result) {
        showNotice(result.message(), true);
        setBusy(false);
        return;
    }
    if (result.value() == ApplyOutcome::invalid) {
        showNotice(t.proposalRulesBody(), true);
        setBusy(false);
        return;
    }
    // Every other outcome counts as a failure, so an outcome added later cannot slip through to
    // publishing.
    if (result.value() != ApplyOutcome::applied && result.value() != ApplyOutcome::alreadyApplied) {
        showNotice(t.proposalErrFailed(), true);
        setBusy(false);
        return;
    }
    publishAndDecide(proposal);
}

void TeamChatScreen::publishAndDecide(const TeamProposal& proposal)
{
    QPointer<TeamChatScreen> self(this);
    // Published first: the proposal counts as accepted only once followers can get it.
    ProposalApplier::republish(params_.localTeamId, params_.teamId, [self, proposal](CollabResult<CollabDone> published) {
        if (!self)
            return;
        const AppLocalizations& t = AppLocale::texts();
        // When publishing fails no decision is sent. The local change stays and the proposal is
        // still pending, so the owner can press Accept again; a check that then reports
        // alreadyApplied leads straight back here.
        if (!published) {
            self->showNotice(t.proposalPublishFailed(), true);
            self->setBusy(false);
            return;
        }
        self->decide(proposal, ProposalStatus::accepted, std::nullopt, [self](bool ok, QString error) {
            if (!self)
                return;
            const AppLocalizations& t = AppLocale::texts();
            self->showNotice(ok ? t.proposalDoneAccepted() : error, !ok);
            self->setBusy(false);
        });
    });
}

// Sends a decision and reports through then, once, unless the page has gone. A failure is shown
// here already. The callers clear busy_ in their callback, so each path with a living page must
// reach it.
void TeamChatScreen::decide(const TeamProposal& proposal, ProposalStatus status, const std::optional<QString>& note,
    std::function<void(bool ok, QString error)> then)
{
    QPointer<TeamChatScreen> self(this);
    TeamProposalService(client()).decide(proposal.id, status, note, [self, then](CollabResult<TeamProposal> result) {
        if (!self)
            return;
        if (!result) {
            self->showNotice(result.message(), true);
            if (then)
                then(false, result.message());
            return;
        }
        // The server's record goes in at once, so the rebuild that callers trigger with
        // setBusy(false) shows the new status before the silent read has answered.
        self->proposals_.insert(result.value().id, result.value());
        self->load(true);
        if (then)
            then(true, {});
    });
}

void TeamChatScreen::reject(const TeamProposal& proposal)
{
    if (busy_ || SessionGate::refuse(this))
        return;
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* dialog = new AlertDialog(t.proposalConfirmRejectTitle(), t.proposalConfirmRejectBody(), this);
    dialog->setObjectName(QStringLiteral("chatRejectDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* reason = new QPlainTextEdit(dialog);
    reason->setObjectName(QStringLiteral("rejectReason"));
    reason->setPlaceholderText(t.proposalRejectReasonHint());
    reason->setFixedHeight(70);
    // The dialog and its field are gone by the time the routine runs: the text is
    // kept as it is typed.
    auto* counter = new TextLengthCounter(reason, kMaxReason, dialog);
    // Shared between the field's handler and the button's callback, so the string lives as long as
    // either of them needs it.
    auto typed = std::make_shared<QString>();
    connect(reason, &QPlainTextEdit::textChanged, reason, [reason, typed] { *typed = reason->toPlainText(); });
    dialog->addContent(reason);
    dialog->addContent(counter);
    dialog->addButton(LocaleCase::upper(t, t.commonCancel()), AlertDialog::ButtonStyle::text, {});
    QPointer<TeamChatScreen> self(this);
    dialog->addButton(LocaleCase::upper(t, t.proposalReject()), AlertDialog::ButtonStyle::filled, [self, typed, proposal] {
        const QString text = typed->trimmed();
        if (!self)
            return;
        self->setBusy(true);
        // A reason of nothing but spaces is sent as no reason at all, so the card shows no empty
        // note.
        self->decide(proposal, ProposalStatus::rejected, text.isEmpty() ? std::nullopt : std::optional<QString>(text),
            [self](bool ok, QString) {
                if (!self)
                    return;
                if (ok)
                    self->showNotice(AppLocale::texts().proposalDoneRejected(), false);
                self->setBusy(false);
            });
    }, QColor(AppColors::danger));
    dialog->open();
}

void TeamChatScreen::withdraw(const TeamProposal& proposal)
{
    if (busy_)
        return;
    const AppLocalizations& t = AppLocale::textsOf(this);
    QPointer<TeamChatScreen> self(this);
    confirm(t.proposalConfirmWithdrawTitle(), t.proposalConfirmWithdrawBody(), t.proposalWithdraw(), [self, proposal] {
        if (!self)
            return;
        // Set only after the confirmation, so cancelling the question has nothing to undo.
        self->setBusy(true);
        TeamProposalService(self->client()).withdraw(proposal.id, [self](CollabResult<TeamProposal> result) {
            if (!self)
                return;
            if (!result)
                self->showNotice(result.message(), true);
            else
                self->proposals_.insert(result.value().id, result.value());
            self->setBusy(false);
            // Reads again after a failure as well: if the withdrawal was refused because the
            // proposal had changed, the card then shows its present state.
            self->load(true);
        });
    });
}

QCoro::Task<bool> TeamChatScreen::tour()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    QList<SpotlightStep> steps;
    SpotlightStep list;
    // The list is hidden while the page loads, fails or is empty. The spotlight then points at
    // whichever page is current, so it never frames an invisible widget.
    list.target = SpotlightTarget(static_cast<QWidget*>(list_->isVisible() ? static_cast<QWidget*>(list_) : body_->currentWidget()));
    list.title = t.dataTourChatTitle();
    list.body = t.dataTourChatBody();
    steps << list;
    co_return co_await SpotlightTour::show(this, steps, t.chatTitle());
}
