/*
 * Builds the drawer as a child widget covering its host: a dark scrim with a white panel of
 * header, scrolling entries and footer on its left. The constructor makes the fixed parts once,
 * while setState() stores a new state and rebuilds the whole entry list from it. A click on an
 * entry or on the account button first hides the drawer and then emits the key, so receivers hear
 * openChanged(false) before chosen(). The drawer follows its host's size through an event filter,
 * and its show and hide events are what announce opening and closing.
 */
#include "features/archive/ArchiveDrawer.h"

#include "core/AppIcon.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Colours are 0xAARRGGBB. The header and the selected entry share one value, and an unavailable
// entry uses a lighter tone for its icon than for its label.
constexpr QRgb kHeader = 0xFF263238;
constexpr QRgb kSelected = 0xFF263238;
constexpr QRgb kNormal = 0xFF455A64;
constexpr QRgb kSoonIcon = 0xFF90A4AE;
constexpr QRgb kSoonLabel = 0xFF78909C;
constexpr QRgb kFooter = 0xFF78909C;
constexpr QRgb kBall = 0xFFB0BEC5;
// Out of 255, so the archive stays visible at a little over half strength behind the open drawer.
constexpr int kScrimAlpha = 110;

// QColor::name() gives "#rrggbb" without the alpha byte, so kFooter (0xFF78909C) becomes
// "#78909c". A translucent colour would turn opaque here, which is why such colours are written as
// rgba() in the style sheets.
QString cssColor(QRgb color)
{
    return QColor::fromRgba(color).name();
}

// Plain text keeps a team name containing markup characters from being rendered as rich text.
// Being transparent for the mouse lets a press on the label reach the button that holds it.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The table is built on the first call and shared afterwards. An unknown key falls back to the
// settings icon, as labelOf() falls back to the settings text, so a new entry key needs a line in
// both.
AppIconKind iconOf(const QString& key)
{
    static const QHash<QString, AppIconKind> icons = {
        {QStringLiteral("data"), AppIconKind::manageSearch},
        {QStringLiteral("archive"), AppIconKind::archiveBoxFilled},
        {QStringLiteral("roster"), AppIconKind::group},
        {QStringLiteral("calendar"), AppIconKind::calendarMonth},
        {QStringLiteral("training"), AppIconKind::dumbbell},
        {QStringLiteral("contacts"), AppIconKind::contactPage},
        {QStringLiteral("help"), AppIconKind::helpOutline},
        {QStringLiteral("settings"), AppIconKind::settings},
    };
    return icons.value(key, AppIconKind::settings);
}

QString labelOf(const QString& key, const AppLocalizations& t)
{
    if (key == QLatin1String("data"))
        return t.archDrawerData();
    if (key == QLatin1String("archive"))
        return t.archDrawerArchive();
    if (key == QLatin1String("roster"))
        return t.archDrawerTeam();
    if (key == QLatin1String("calendar"))
        return t.archDrawerCalendar();
    if (key == QLatin1String("training"))
        return t.archDrawerSheets();
    if (key == QLatin1String("contacts"))
        return t.archDrawerContacts();
    if (key == QLatin1String("help"))
        return t.archDrawerFaq();
    return t.archDrawerSettings();
}

} // namespace

ArchiveDrawer::ArchiveDrawer(QWidget* host)
    : QWidget(host)
    , host_(host)
{
    setObjectName(QStringLiteral("archive-drawer"));
    setFocusPolicy(Qt::StrongFocus);
    // An explicit hide keeps Qt from showing this child together with its host; openDrawer() is
    // then needed to show it.
    hide();
    const AppLocalizations& t = AppLocale::textsOf(host);

    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("archive-drawer-panel"));
    panel_->setAutoFillBackground(true);
    QPalette palette = panel_->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel_->setPalette(palette);
    auto* column = new QVBoxLayout(panel_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: the application's mark, its name over the team, and the account.
    auto* header = new QWidget(panel_);
    header->setObjectName(QStringLiteral("archive-drawer-header"));
    header->setAutoFillBackground(true);
    QPalette headerPalette = header->palette();
    headerPalette.setColor(QPalette::Window, QColor::fromRgba(kHeader));
    header->setPalette(headerPalette);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 20, 8, 16);
    headerRow->setSpacing(12);
    auto* mark = new QLabel(header);
    mark->setFixedSize(44, 44);
    mark->setAlignment(Qt::AlignCenter);
    mark->setPixmap(AppIcon::pixmap(AppIconKind::volleyball, QColor::fromRgba(kHeader), 30));
    mark->setStyleSheet(QStringLiteral("background: white; border-radius: 10px;"));
    headerRow->addWidget(mark);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* product = plainLabel(QStringLiteral("Volley K.E.L.M."), header);
    QFont productFont = product->font();
    productFont.setPixelSize(20);
    productFont.setWeight(QFont::ExtraBold);
    product->setFont(productFont);
    product->setStyleSheet(QStringLiteral("color: white;"));
    names->addWidget(product);
    // Empty until the first setState(), which fills in the team's name or the tagline.
    name_ = plainLabel(QString(), header);
    name_->setObjectName(QStringLiteral("archive-drawer-team"));
    QFont nameFont = name_->font();
    nameFont.setPixelSize(12);
    name_->setFont(nameFont);
    name_->setStyleSheet(QStringLiteral("color: rgba(255,255,255,138);"));
    // One line, cut at the end: a long team name must not widen the panel.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    names->addWidget(name_);
    headerRow->addLayout(names, 1);
    account_ = new QToolButton(header);
    account_->setObjectName(QStringLiteral("archive-drawer-account"));
    account_->setIcon(AppIcon::icon(AppIconKind::accountCircle, Qt::white, 28));
    account_->setIconSize(QSize(28, 28));
    account_->setAutoRaise(true);
    account_->setCursor(Qt::PointingHandCursor);
    account_->setToolTip(t.archDrawerAccount());
    account_->setAccessibleName(t.archDrawerAccount());
    // Closing comes first, so whatever the receiver opens does not appear beneath the scrim.
    connect(account_, &QToolButton::clicked, this, [this] {
        closeDrawer();
        Q_EMIT chosen(QStringLiteral("account"));
    });
    headerRow->addWidget(account_, 0, Qt::AlignVCenter);
    column->addWidget(header);

    auto* scroll = new QScrollArea(panel_);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    list_ = new QWidget(scroll);
    list_->setObjectName(QStringLiteral("archive-drawer-list"));
    // Entries are matched by their drawerLook property and dividers by object name, so both must
    // keep the spellings used in addEntry() and buildEntries(). The unavailable look has no hover
    // or focus rule and stays flat.
    list_->setStyleSheet(
        QStringLiteral("QWidget#archive-drawer-list { background: white; }"
                       "QToolButton[drawerLook=\"selected\"] { background: rgba(38,50,56,18); border: none;"
                       " border-radius: 10px; }"
                       "QToolButton[drawerLook=\"normal\"], QToolButton[drawerLook=\"unavailable\"] {"
                       " background: transparent; border: none; border-radius: 10px; }"
                       "QToolButton[drawerLook=\"normal\"]:hover, QToolButton[drawerLook=\"normal\"]:focus {"
                       " background: rgba(38,50,56,10); }"
                       "QFrame#archive-drawer-divider { background: #E0E0E0; }"));
    rows_ = new QVBoxLayout(list_);
    rows_->setContentsMargins(8, 8, 8, 8);
    rows_->setSpacing(2);
    scroll->setWidget(list_);
    column->addWidget(scroll, 1);

    // Footer: the product and its version, the maker, a small ball.
    auto* footer = new QWidget(panel_);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(20, 10, 20, 16);
    auto* footerText = new QVBoxLayout;
    footerText->setSpacing(2);
    // VK_VERSION must be a macro for a string literal, because it is joined to the product name at
    // compile time.
    version_ = plainLabel(QStringLiteral("Volley KELM " VK_VERSION), footer);
    version_->setObjectName(QStringLiteral("archive-drawer-version"));
    QFont versionFont = version_->font();
    versionFont.setPixelSize(12);
    version_->setFont(versionFont);
    version_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(kFooter)));
    footerText->addWidget(version_);
    auto* maker = plainLabel(QStringLiteral("by TOLVANE"), footer);
    QFont makerFont = maker->font();
    makerFont.setPixelSize(10);
    maker->setFont(makerFont);
    maker->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(kFooter)));
    footerText->addWidget(maker);
    footerRow->addLayout(footerText, 1);
    auto* ball = new QLabel(footer);
    ball->setPixmap(AppIcon::pixmap(AppIconKind::volleyball, QColor::fromRgba(kBall), 20));
    footerRow->addWidget(ball, 0, Qt::AlignVCenter);
    column->addWidget(footer);

    // A host's resize does not reach a child outside its layouts, so eventFilter() watches for it.
    host->installEventFilter(this);
    fitHost();
    // With the default state hasArea is empty, so the entries made here are unavailable except
    // "archive". rows_ and list_ must exist by now.
    buildEntries();
}

// Replaces the whole state and rebuilds the entries, so what hasArea answers is read at this
// moment; a later change in the available areas needs another call. A name of blanks only counts
// as empty and gives way to the tagline.
void ArchiveDrawer::setState(State state)
{
    state_ = std::move(state);
    const QString shown = state_.displayName.trimmed();
    name_->setText(shown.isEmpty() ? AppLocale::textsOf(this).archDrawerTagline() : shown);
    name_->setToolTip(shown);
    // The account button is not part of the rebuilt list, so its availability is set here. The
    // first test matters because calling an empty std::function throws.
    account_->setEnabled(state_.hasArea && state_.hasArea(QStringLiteral("account")));
    buildEntries();
}

// Throws away the current rows and adds them again from state_. The old buttons are deleted at
// once, so a pointer taken from entry() earlier is invalid after this.
void ArchiveDrawer::buildEntries()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    // Spacers and the stretch are layout items without a widget; deleting the null pointer they
    // give is harmless. The item itself belongs to the caller after takeAt().
    while (QLayoutItem* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    entries_.clear();
    looks_.clear();
    order_.clear();

    auto available = [this](const QString& key) { return state_.hasArea && state_.hasArea(key); };
    auto area = [&](const QString& key) {
        if (available(key))
            addEntry(key, Look::normal);
        else
            addEntry(key, Look::unavailable);
    };
    area(QStringLiteral("data"));
    addEntry(QStringLiteral("archive"), Look::selected);
    area(QStringLiteral("roster"));
    area(QStringLiteral("calendar"));
    // Training sheets and contacts belong to a named team, and stay out of sight of
    // an account that may only look at a followed team.
    if (!state_.viewerOnly) {
        for (const QString key : {QStringLiteral("training"), QStringLiteral("contacts")}) {
            // A missing team name is checked before hasArea, so the entry explains what to do
            // first even when its page exists.
            if (state_.teamName.trimmed().isEmpty())
                addEntry(key, Look::unavailable, t.archDrawerSetTeamFirst());
            else
                area(key);
        }
    }
    area(QStringLiteral("help"));
    auto divider = [this] {
        auto* line = new QFrame(list_);
        line->setObjectName(QStringLiteral("archive-drawer-divider"));
        line->setFixedHeight(1);
        rows_->addSpacing(6);
        rows_->addWidget(line);
        rows_->addSpacing(6);
    };
    divider();
    area(QStringLiteral("settings"));
    divider();
    // Takes up the spare height, keeping the rows together at the top of a tall panel.
    rows_->addStretch(1);
    // Kept from the time data management had a button of its own on the archive's bar.
    if (QToolButton* data = entries_.value(QStringLiteral("data")))
        data->setObjectName(QStringLiteral("open-data-management"));
}

// Creates one row, appends it to the layout and records it under its key. The button has no text
// or icon of its own: child labels in a layout draw them, which leaves room for a subtitle.
QToolButton* ArchiveDrawer::addEntry(const QString& key, Look look, const QString& subtitle)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    const QString label = labelOf(key, t);
    auto* button = new QToolButton(list_);
    // buildEntries() gives the "data" entry another object name afterwards, so look entries up by
    // key through entry() and not by this name.
    button->setObjectName(QStringLiteral("archive-drawer-") + key);
    // Style sheet rules read the property when the button is polished. It is set once on a new
    // button, and a changed look comes with a rebuild.
    button->setProperty("drawerLook", look == Look::selected ? "selected"
                                      : look == Look::normal ? "normal"
                                                             : "unavailable");
    // Needed for screen readers, since the visible label is a separate child widget.
    button->setAccessibleName(label);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The extra 10 pixels make room for the second line.
    button->setFixedHeight(subtitle.isEmpty() ? 48 : 58);
    // A disabled button emits no clicked(), so chosen() does not fire for an unavailable entry.
    button->setEnabled(look != Look::unavailable);
    button->setCursor(look == Look::unavailable ? Qt::ArrowCursor : Qt::PointingHandCursor);
    button->setFocusPolicy(look == Look::unavailable ? Qt::NoFocus : Qt::StrongFocus);

    const QRgb ink = look == Look::selected ? kSelected : look == Look::normal ? kNormal : kSoonIcon;
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(14, 0, 12, 0);
    row->setSpacing(16);
    auto* icon = new QLabel(button);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setPixmap(AppIcon::pixmap(iconOf(key), QColor::fromRgba(ink), 24));
    row->addWidget(icon);
    auto* text = new QVBoxLayout;
    text->setSpacing(1);
    auto* name = plainLabel(label, button);
    name->setObjectName(QStringLiteral("archive-drawer-label"));
    QFont font = name->font();
    font.setPixelSize(15);
    font.setWeight(look == Look::selected ? QFont::Bold : QFont::Medium);
    name->setFont(font);
    name->setStyleSheet(
        QStringLiteral("color: %1;").arg(cssColor(look == Look::unavailable ? kSoonLabel : ink)));
    text->addWidget(name);
    if (!subtitle.isEmpty()) {
        auto* under = plainLabel(subtitle, button);
        under->setObjectName(QStringLiteral("archive-drawer-subtitle"));
        QFont small = under->font();
        small.setPixelSize(11);
        under->setFont(small);
        under->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(kSoonLabel)));
        text->addWidget(under);
    }
    row->addLayout(text, 1);

    connect(button, &QToolButton::clicked, this, [this, key] {
        closeDrawer();
        // The archive already lies under the drawer, so its own entry just closes.
        if (key != QLatin1String("archive"))
            Q_EMIT chosen(key);
    });
    rows_->addWidget(button);
    // The three containers are filled and cleared together. The hashes have no order, so order_
    // keeps the sequence shown.
    entries_.insert(key, button);
    looks_.insert(key, look);
    order_.append(key);
    return button;
}

QStringList ArchiveDrawer::entryKeys() const
{
    return order_;
}

// raise() puts the drawer above siblings added to the host after it, and taking the focus is what
// lets keyPressEvent() receive Escape.
void ArchiveDrawer::openDrawer()
{
    fitHost();
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

void ArchiveDrawer::closeDrawer()
{
    hide();
}

// Announced from the event and not from openDrawer(), so a show or hide by another path, such as
// the host being hidden, is reported too. Closing a drawer that is already hidden causes no event
// and so no signal.
void ArchiveDrawer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Q_EMIT openChanged(true);
}

void ArchiveDrawer::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    Q_EMIT openChanged(false);
}

void ArchiveDrawer::fitHost()
{
    if (!host_)
        return;
    setGeometry(host_->rect());
    // At least 56 pixels of scrim stay free beside the panel for closing it by a press. A host 400
    // wide gets the full 304, one 340 wide gets 284, and one of 56 or less gets a panel of width
    // 0.
    panel_->setGeometry(0, 0, std::min(kPanelWidth, std::max(0, width() - 56)), height());
}

// The resize event arrives after the host has its new geometry, so fitHost() reads the right size.
// The event is passed on, and the host still handles it.
bool ArchiveDrawer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == host_ && event->type() == QEvent::Resize)
        fitHost();
    return QWidget::eventFilter(watched, event);
}

// Fills the whole drawer; the panel is an opaque child and paints over its part.
void ArchiveDrawer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, kScrimAlpha));
}

// A press beside the panel closes the drawer.
void ArchiveDrawer::mousePressEvent(QMouseEvent* event)
{
    if (!panel_->geometry().contains(event->position().toPoint()))
        closeDrawer();
    // Accepted inside and outside the panel alike, so a press does not go through to the archive
    // behind.
    event->accept();
}

void ArchiveDrawer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        closeDrawer();
        return;
    }
    // Other keys get the default handling, which leaves them unaccepted for the host.
    QWidget::keyPressEvent(event);
}
