#include "widgets/BottomSheet.h"

#include "widgets/AppColors.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The room below a sheet's content. It takes whatever height the content does not
// need, so content in a sheet taller than itself keeps its natural spacing at the
// top instead of being spread over the panel; content that asks for the height
// itself (a list that fills the sheet, a stretch of its own) gets all of it.
class RoomBelowContent : public QSpacerItem {
public:
    explicit RoomBelowContent(const QLayout* column)
        : QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding)
        , column_(column)
    {
    }

    Qt::Orientations expandingDirections() const override
    {
        const bool contentFills = column_ && (column_->expandingDirections() & Qt::Vertical);
        return contentFills ? Qt::Orientations() : Qt::Orientations(Qt::Vertical);
    }

private:
    QPointer<const QLayout> column_;
};

} // namespace

BottomSheet::BottomSheet(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);

    panel_ = new QFrame(this);
    // The panel, its handle and its content are drawn by the application's style sheet.
    panel_->setObjectName(QStringLiteral("bottomSheetPanel"));
    auto* outer = new QVBoxLayout(panel_);
    outer->setContentsMargins(0, 10, 0, 0);
    outer->setSpacing(6);
    auto* handle = new QFrame(panel_);
    handle->setObjectName(QStringLiteral("sheetHandle"));
    handle->setFixedSize(40, 4);
    outer->addWidget(handle, 0, Qt::AlignHCenter);

    scroll_ = new QScrollArea(panel_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A sheet always holds controls, and the area scrolls to the one that takes the focus: as a
    // Tab stop of its own it would show no focus, take no typing and keep the first row from
    // having the focus as the sheet opens.
    scroll_->setFocusPolicy(Qt::NoFocus);
    // The scrolling area is at least as high as the panel; the content sits at its
    // top and the room it does not need stays below it.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("sheetPage"));
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    content_ = new QWidget(page);
    content_->setObjectName(QStringLiteral("sheetContent"));
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(20, 6, 20, 16);
    column_->setSpacing(10);
    pageColumn->addWidget(content_);
    pageColumn->addItem(new RoomBelowContent(column_));
    scroll_->setWidget(page);
    outer->addWidget(scroll_, 1);

    if (QWidget* window = host())
        window->installEventFilter(this);
    panel_->installEventFilter(this);
}

void BottomSheet::setDraggableHeights(qreal initial, qreal lowest, qreal highest)
{
    lowestShare_ = std::clamp(lowest, 0.0, 1.0);
    highestShare_ = std::clamp(highest, lowestShare_, 1.0);
    share_ = std::clamp(initial, lowestShare_, highestShare_);
    // The strip above the content is where the sheet is taken hold of; the content
    // and the footer keep the usual pointer.
    panel_->setCursor(Qt::SizeVerCursor);
    scroll_->setCursor(Qt::ArrowCursor);
    if (footerWidget_)
        footerWidget_->setCursor(Qt::ArrowCursor);
    placePanel();
}

void BottomSheet::bringIntoView(QWidget* widget)
{
    if (!widget)
        return;
    // Queued behind the layout requests of the change, so the sizes are final.
    QTimer::singleShot(0, this, [this, target = QPointer<QWidget>(widget)] {
        if (target && content()->isAncestorOf(target))
            scroll_->ensureWidgetVisible(target, 0, 16);
    });
}

QWidget* BottomSheet::host() const
{
    return parentWidget() ? parentWidget()->window() : nullptr;
}

void BottomSheet::followHost()
{
    if (QWidget* window = host()) {
        setGeometry(window->geometry());
        backdrop_.capture(window);
    }
}

QWidget* BottomSheet::content() const
{
    return content_;
}

QHBoxLayout* BottomSheet::footer()
{
    if (!footer_) {
        footerWidget_ = new QWidget(panel_);
        footerWidget_->setObjectName(QStringLiteral("sheetFooter"));
        footerWidget_->setCursor(Qt::ArrowCursor);
        // On a low window the content scrolls; the buttons keep their full height.
        footerWidget_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        footer_ = new QHBoxLayout(footerWidget_);
        footer_->setContentsMargins(20, 4, 20, 18);
        footer_->setSpacing(12);
        static_cast<QVBoxLayout*>(panel_->layout())->addWidget(footerWidget_);
    }
    return footer_;
}

void BottomSheet::ensureVisible(QWidget* child)
{
    // Once the content has its new size (a message just shown).
    QPointer<QWidget> target(child);
    QTimer::singleShot(0, this, [this, target] {
        if (target)
            scroll_->ensureWidgetVisible(target, 0, 12);
    });
}

void BottomSheet::openSheet()
{
    setAttribute(Qt::WA_DeleteOnClose);
    QDialog::open();
}

void BottomSheet::showEvent(QShowEvent* event)
{
    followHost();
    placePanel();
    QDialog::showEvent(event);
}

void BottomSheet::resizeEvent(QResizeEvent* event)
{
    placePanel();
    QDialog::resizeEvent(event);
}

bool BottomSheet::event(QEvent* event)
{
    // Content that changes its size (chips chosen, a text typed) may need more room.
    if (event->type() == QEvent::LayoutRequest)
        placePanel();
    return QDialog::event(event);
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == panel_ && isDraggable() && dragPanel(event))
        return true;
    if (watched == host() && (event->type() == QEvent::Resize || event->type() == QEvent::Move) && isVisible())
        followHost();
    return QDialog::eventFilter(watched, event);
}

bool BottomSheet::dragPanel(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() != Qt::LeftButton || press->position().y() >= scroll_->geometry().top())
            return false;
        dragging_ = true;
        dragStartY_ = int(press->globalPosition().y());
        dragStartHeight_ = panel_->height();
        return true;
    }
    case QEvent::MouseMove: {
        if (!dragging_ || height() <= 0)
            return false;
        const int wanted = dragStartHeight_ + dragStartY_ - int(static_cast<QMouseEvent*>(event)->globalPosition().y());
        share_ = std::clamp(qreal(wanted) / height(), lowestShare_, highestShare_);
        placePanel();
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!dragging_)
            return false;
        dragging_ = false;
        return true;
    default:
        return false;
    }
}

void BottomSheet::placePanel()
{
    if (!panel_)
        return;
    const int width = std::min(this->width(), maxPanelWidth_);
    if (isDraggable()) {
        const int tall = int(std::lround(this->height() * share_));
        panel_->setGeometry((this->width() - width) / 2, this->height() - tall, width, tall);
        return;
    }
    if (topGap_ >= 0) {
        const int gap = int(std::lround(this->height() * topGap_));
        panel_->setGeometry((this->width() - width) / 2, gap, width, this->height() - gap);
        return;
    }
    const QLayout* layout = scroll_->widget()->layout();
    const int contentHeight
        = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
    const int chrome = 10 + 4 + 6 + (footerWidget_ ? footerWidget_->sizeHint().height() + 6 : 0);
    const int wanted = chrome + contentHeight + 2;
    const int height = std::clamp(wanted, std::min(minPanelHeight_, this->height()), std::max(0, this->height() - 24));
    panel_->setGeometry((this->width() - width) / 2, this->height() - height, width, height);
}

void BottomSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    backdrop_.paint(p, rect(), AppColors::color(AppColors::backdrop));
}

void BottomSheet::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::BackButton || !panel_->geometry().contains(event->position().toPoint()))
        reject();
    else
        QDialog::mousePressEvent(event);
}

void BottomSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}
