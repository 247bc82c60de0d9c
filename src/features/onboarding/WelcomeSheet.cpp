/*
 * Shows a modal sheet over the parent's window and turns whatever ends it into a single yes or no.
 * show() creates the sheet and waits for answered(); buttons, key presses, taps and drags lead to
 * finishWith(), which records the first answer and ignores later ones. The destructor answers
 * false if nothing else has. placePanel() alone decides where the panel lies, from the window
 * size, the content's height and the current drag offset, and has to run again whenever one of
 * them changes. eventFilter() drives much of this by watching the panel, its content and the
 * parent's window.
 */
#include "features/onboarding/WelcomeSheet.h"

#include "core/AppIcon.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/tours/TourAnswer.h"
#include "widgets/AppColors.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Black at 115 of 255, about 45 % opaque.
const QColor kBackdrop(0, 0, 0, 0x73);
constexpr QRgb kFeatureOrange = 0xFFE8862B;
constexpr QRgb kHandleGrey = 0xFFCFD8DC;
constexpr qreal kTopRadius = 24;

// Plain text keeps markup characters in a translation from being read as rich text. With word wrap
// on, the label's height depends on its width, which is why placePanel() asks for a height for a
// width.
QLabel* textLabel(const QString& name, const QString& text, int pixelSize, bool bold, QRgb color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(color));
    label->setPalette(palette);
    return label;
}

// The white panel with its rounded top.
class SheetPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The outline runs clockwise from the bottom left. Each arc is a quarter of a circle 48 pixels
    // across, twice kTopRadius; the negative sweep is clockwise in Qt's angles. The bottom corners
    // stay square because the panel sits on the window's lower edge.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF r(rect());
        path.moveTo(r.left(), r.bottom() + 1);
        path.lineTo(r.left(), r.top() + kTopRadius);
        path.arcTo(QRectF(r.left(), r.top(), 2 * kTopRadius, 2 * kTopRadius), 180, -90);
        path.lineTo(r.right() + 1 - kTopRadius, r.top());
        path.arcTo(QRectF(r.right() + 1 - 2 * kTopRadius, r.top(), 2 * kTopRadius, 2 * kTopRadius), 90, -90);
        path.lineTo(r.right() + 1, r.bottom() + 1);
        path.closeSubpath();
        painter.fillPath(path, Qt::white);
    }
};

// The light grey bar that shows the panel can be dragged.
class GrabHandle : public QWidget {
public:
    explicit GrabHandle(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(4);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(kHandleGrey));
        // The bar stays 40 pixels wide and centred whatever the column's width: in a column of 372
        // it starts at (372 - 40) / 2 = 166. Radius 2 is half its height, so the ends are round.
        painter.drawRoundedRect(QRectF((width() - 40) / 2.0, 0, 40, 4), 2, 2);
    }
};

// The labels' object names derive from the row's, such as "welcome-stats-title" and
// "welcome-stats-body". The text column takes all the stretch, so long texts wrap beside the icon,
// which stays at the first line.
QWidget* featureRow(AppIconKind icon, const QString& name, const QString& title, const QString& body, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    auto* iconLabel = new QLabel(row);
    iconLabel->setPixmap(AppIcon::pixmap(icon, QColor::fromRgba(kFeatureOrange), 26));
    iconLabel->setFixedSize(26, 26);
    layout->addWidget(iconLabel, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(textLabel(name + QStringLiteral("-title"), title, 15, true, AppColors::seed, row));
    texts->addWidget(textLabel(name + QStringLiteral("-body"), body, 13, false, AppColors::blueGrey, row));
    layout->addLayout(texts, 1);
    return row;
}

} // namespace

// build() must come before any resize, since resizeEvent() leads to placePanel(), which uses the
// content and the scroll area. Only a sheet without a parent needs a size here; otherwise
// followParentWindow() sets it when the sheet is shown.
WelcomeSheet::WelcomeSheet(QWidget* parent, const QObject* textContext)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("welcome-sheet"));
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    // The window may sit above the widget that carries the screen's language.
    build(textContext ? textContext : parentWidget());
    if (!parent)
        resize(420, 860);
}

WelcomeSheet::~WelcomeSheet()
{
    // A sheet deleted with its parent never passes through finishWith(), so the answer show()
    // waits for is sent from here. It must happen in this destructor, while the object is still a
    // WelcomeSheet and its connections exist.
    if (!answer_) {
        answer_ = false;
        Q_EMIT answered(false);
    }
}

void WelcomeSheet::build(const QObject* textContext)
{
    const AppLocalizations& t = AppLocale::textsOf(textContext);

    panel_ = new SheetPanel(this);
    panel_->setObjectName(QStringLiteral("welcome-panel"));
    panel_->installEventFilter(this);
    // The panel paints its own white, whatever style the window gives its widgets;
    // the buttons and the badge keep their own.
    panel_->setStyleSheet(QStringLiteral("QWidget#welcome-panel QWidget { background: transparent; }"));
    auto* panelLayout = new QVBoxLayout(panel_);
    panelLayout->setContentsMargins(0, 0, 0, 0);

    scroll_ = new QScrollArea(panel_);
    scroll_->setObjectName(QStringLiteral("welcome-scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, so its texts wrap to the panel instead of scrolling
    // sideways.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    panelLayout->addWidget(scroll_);

    content_ = new QWidget(scroll_);
    content_->setObjectName(QStringLiteral("welcome-content"));
    content_->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(0);

    column->addWidget(new GrabHandle(content_));
    column->addSpacing(20);

    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    auto* badge = new QLabel(content_);
    badge->setObjectName(QStringLiteral("welcome-badge"));
    badge->setFixedSize(44, 44);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(AppIcon::pixmap(AppIconKind::volleyball, Qt::white, 26));
    badge->setStyleSheet(QStringLiteral("QLabel { background: #263238; border-radius: 12px; }"));
    header->addWidget(badge, 0, Qt::AlignVCenter);
    header->addWidget(
        textLabel(QStringLiteral("welcome-title"), t.miscWelcomeTitle(), 22, true, AppColors::seed, content_), 1,
        Qt::AlignVCenter);
    column->addLayout(header);
    column->addSpacing(16);

    column->addWidget(
        textLabel(QStringLiteral("welcome-intro"), t.miscWelcomeIntro(), 15, false, AppColors::softText, content_));
    column->addSpacing(20);

    column->addWidget(featureRow(AppIconKind::touch, QStringLiteral("welcome-scouting"), t.miscWelcomeScoutingTitle(),
        t.miscWelcomeScoutingBody(), content_));
    column->addSpacing(14);
    column->addWidget(featureRow(AppIconKind::chart, QStringLiteral("welcome-stats"), t.miscWelcomeStatsTitle(),
        t.miscWelcomeStatsBody(), content_));
    column->addSpacing(14);
    column->addWidget(featureRow(AppIconKind::eventAvailable, QStringLiteral("welcome-calendar"),
        t.miscWelcomeCalendarTitle(), t.miscWelcomeCalendarBody(), content_));
    column->addSpacing(24);

    tourButton_ = new QPushButton(t.miscWelcomeTourButton(), content_);
    tourButton_->setObjectName(QStringLiteral("welcome-tour"));
    tourButton_->setIcon(QIcon(AppIcon::pixmap(AppIconKind::sparkle, Qt::white, 20)));
    tourButton_->setIconSize(QSize(20, 20));
    tourButton_->setMinimumHeight(50);
    tourButton_->setCursor(Qt::PointingHandCursor);
    tourButton_->setStyleSheet(QStringLiteral(
        "QPushButton { background: #263238; color: white; border: none; border-radius: 12px; font-weight: bold;"
        " font-size: 15px; padding: 0 16px; }"
        "QPushButton:hover { background: #37474F; }"));
    column->addWidget(tourButton_);
    column->addSpacing(6);

    startButton_ = new QPushButton(t.miscWelcomeStartNow(), content_);
    startButton_->setObjectName(QStringLiteral("welcome-start"));
    startButton_->setMinimumHeight(44);
    startButton_->setCursor(Qt::PointingHandCursor);
    startButton_->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: #263238; border: none; border-radius: 12px;"
                       " font-weight: bold; font-size: 14px; }"
                       "QPushButton:hover { background: #ECEFF1; }"));
    column->addWidget(startButton_);
    column->addSpacing(8);

    auto* note
        = textLabel(QStringLiteral("welcome-again"), t.miscWelcomeTourAgain(), 12, false, AppColors::muted, content_);
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note);

    scroll_->setWidget(content_);
    // Polishing and text changes alter the content's height after the panel was placed.
    content_->installEventFilter(this);

    connect(tourButton_, &QPushButton::clicked, this, [this] { finishWith(true); });
    connect(startButton_, &QPushButton::clicked, this, [this] { finishWith(false); });
}

QCoro::Task<bool> WelcomeSheet::show(QWidget* context)
{
    if (!context)
        co_return false;
    // The parent is the whole window, so that the sheet covers it, while the texts follow the
    // widget that asked.
    auto* sheet = new WelcomeSheet(context->window(), context);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    const TourAnswer answer;
    // Connected before open(), so that no answer can be sent before it is listened for.
    connect(sheet, &WelcomeSheet::answered, sheet, [answer](bool takeTour) { answer.deliver(takeTour); });
    sheet->open();
    co_return co_await answer;
}

// The first answer wins. It is stored before the dialog closes, so a reject() or the destructor
// running later finds it and sends nothing more.
void WelcomeSheet::finishWith(bool takeTour)
{
    if (answer_)
        return;
    answer_ = takeTour;
    // The base class is named explicitly: a plain reject() would come back through the override
    // below, stop at the check above and leave the sheet open.
    if (takeTour)
        QDialog::accept();
    else
        QDialog::reject();
    Q_EMIT answered(takeTour);
}

// QDialog sends Escape and the closing of its window through this virtual method, so those count
// as a "no" as well.
void WelcomeSheet::reject()
{
    finishWith(false);
}

void WelcomeSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    backdrop_.paint(painter, rect(), kBackdrop);
}

void WelcomeSheet::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placePanel();
}

// Example: in a window of 1000 x 800 with content that needs 560, the panel is 640 wide at x = 180
// and y = 800 - 560 = 240; dragged down by 50 it moves to y = 290. Content that needs 900 gets a
// panel of 800 and a scroll bar. The layout is activated first so that the measured height
// reflects the latest texts and fonts.
void WelcomeSheet::placePanel()
{
    const int panelWidth = std::min(width(), kMaxWidth);
    QLayout* layout = content_->layout();
    layout->activate();
    const int wanted
        = layout->hasHeightForWidth() ? layout->totalHeightForWidth(panelWidth) : content_->sizeHint().height();
    const int panelHeight = std::min(height(), wanted);
    // Decided here: the scroll area alone would keep a bar it once needed, narrowing
    // the text until it needs it again.
    scroll_->setVerticalScrollBarPolicy(wanted > height() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    panel_->setGeometry((width() - panelWidth) / 2, height() - panelHeight + dragOffset_, panelWidth, panelHeight);
}

void WelcomeSheet::mousePressEvent(QMouseEvent* event)
{
    // Only presses outside the panel get here: the backdrop, or a back button.
    if (event->button() == Qt::LeftButton || event->button() == Qt::BackButton) {
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

void WelcomeSheet::keyPressEvent(QKeyEvent* event)
{
    // Alt+Left and the platform's back key both mean "go back". Other keys stay with QDialog,
    // Escape among them.
    if ((event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier) || event->key() == Qt::Key_Back) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool WelcomeSheet::eventFilter(QObject* watched, QEvent* event)
{
    // A filter sees the event before the content does, so the placement is queued until the
    // content has handled its own layout request.
    if (watched == content_ && event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, &WelcomeSheet::placePanel, Qt::QueuedConnection);
    // Presses that the labels and the scroll area leave unhandled travel up to the panel, so a
    // drag can start nearly anywhere on it; the buttons keep theirs. Handled presses return true,
    // or they would go on to the dialog and dismiss it like a tap on the backdrop.
    if (watched == panel_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::BackButton) {
                reject();
                return true;
            }
            if (mouse->button() == Qt::LeftButton) {
                // Global coordinates, because the panel moves under the pointer and positions
                // relative to it would shift along.
                dragStartY_ = int(mouse->globalPosition().y());
                return true;
            }
            break;
        }
        case QEvent::MouseMove:
            if (dragStartY_) {
                const int moved = int(static_cast<QMouseEvent*>(event)->globalPosition().y()) - *dragStartY_;
                // Dragging upwards does not lift the panel off the bottom edge.
                dragOffset_ = std::max(0, moved);
                placePanel();
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (dragStartY_) {
                dragStartY_.reset();
                // A panel 600 high closes after 100 pixels, one 240 high after 80, a third of its
                // height. The check for more than 0 keeps a plain click from closing a panel so
                // low that its third rounds to 0.
                const bool farEnough = dragOffset_ > 0 && dragOffset_ >= std::min(kDismissDrag, panel_->height() / 3);
                dragOffset_ = 0;
                if (farEnough) {
                    reject();
                    return true;
                }
                placePanel();
                return true;
            }
            break;
        default:
            break;
        }
    }
    if (parentWidget() && watched == parentWidget()->window()
        && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        followParentWindow();
    return QDialog::eventFilter(watched, event);
}

void WelcomeSheet::showEvent(QShowEvent* event)
{
    // Installing the same filter again does not double it, so the sheet can be shown more than
    // once.
    if (QWidget* host = parentWidget() ? parentWidget()->window() : nullptr) {
        host->installEventFilter(this);
        followParentWindow();
    }
    QDialog::showEvent(event);
    placePanel();
}

// Both are top-level windows, so the host's geometry can be used as it is. A change of size
// reaches placePanel() through resizeEvent(); a mere move leaves the panel's place in the sheet
// unchanged.
void WelcomeSheet::followParentWindow()
{
    if (QWidget* host = parentWidget() ? parentWidget()->window() : nullptr) {
        setGeometry(host->geometry());
        backdrop_.capture(host);
    }
}
