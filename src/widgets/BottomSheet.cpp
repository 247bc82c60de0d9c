#include "widgets/BottomSheet.h"

#include "widgets/AppColors.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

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
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("sheetContent"));
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(20, 6, 20, 16);
    column_->setSpacing(10);
    scroll_->setWidget(content);
    outer->addWidget(scroll_, 1);

    if (QWidget* window = host())
        window->installEventFilter(this);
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
    return scroll_->widget();
}

QHBoxLayout* BottomSheet::footer()
{
    if (!footer_) {
        footerWidget_ = new QWidget(panel_);
        footerWidget_->setObjectName(QStringLiteral("sheetFooter"));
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
    if (watched == host() && (event->type() == QEvent::Resize || event->type() == QEvent::Move) && isVisible())
        followHost();
    return QDialog::eventFilter(watched, event);
}

void BottomSheet::placePanel()
{
    if (!panel_)
        return;
    const int width = std::min(this->width(), maxPanelWidth_);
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
