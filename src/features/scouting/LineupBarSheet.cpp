/*
 * Covers the parent's window with a frameless dialog and keeps a panel docked at its bottom edge.
 * The constructor builds the handle, the scroll area and the content column; subclasses fill the
 * column and may ask for a footer. placePanel() alone decides the panel's geometry and runs again
 * on show, resize and layout requests, while an event filter on the host window makes the sheet
 * follow its moves and size changes.
 */
#include "features/scouting/LineupBarSheet.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

LineupBarSheet::LineupBarSheet(QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);

    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("sheetPanel"));
    panel_->setStyleSheet(QStringLiteral("QFrame#sheetPanel { background: white; border-top-left-radius: 20px;"
                                         " border-top-right-radius: 20px; }"));
    auto* outer = new QVBoxLayout(panel_);
    outer->setContentsMargins(0, 10, 0, 0);
    outer->setSpacing(6);
    auto* handle = new QFrame(panel_);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: #B0BEC5; border-radius: 2px;"));
    outer->addWidget(handle, 0, Qt::AlignHCenter);

    scroll_ = new QScrollArea(panel_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("sheetContent"));
    content->setStyleSheet(QStringLiteral("QWidget#sheetContent { background: white; }"));
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(20, 6, 20, 16);
    column_->setSpacing(10);
    scroll_->setWidget(content);
    outer->addWidget(scroll_, 1);

    if (QWidget* host = parentWidget())
        host->installEventFilter(this);
}

QHBoxLayout* LineupBarSheet::footer()
{
    // Added below the scroll area without stretch, so the footer keeps its height and the content
    // above it scrolls when room is short.
    if (!footer_) {
        footerWidget_ = new QWidget(panel_);
        footerWidget_->setObjectName(QStringLiteral("sheetFooter"));
        footer_ = new QHBoxLayout(footerWidget_);
        footer_->setContentsMargins(20, 4, 20, 18);
        footer_->setSpacing(12);
        static_cast<QVBoxLayout*>(panel_->layout())->addWidget(footerWidget_);
    }
    return footer_;
}

void LineupBarSheet::openSheet()
{
    // Set only here, so a sheet opened this way deletes itself on closing and callers must not
    // keep a bare pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    QDialog::open();
}

void LineupBarSheet::showEvent(QShowEvent* event)
{
    if (QWidget* host = parentWidget()) {
        setGeometry(host->geometry());
        backdrop_.capture(host);
    }
    placePanel();
    QDialog::showEvent(event);
}

void LineupBarSheet::resizeEvent(QResizeEvent* event)
{
    placePanel();
    QDialog::resizeEvent(event);
}

bool LineupBarSheet::event(QEvent* event)
{
    // Content that changes its size (chips chosen, a text typed) may need more room.
    if (event->type() == QEvent::LayoutRequest)
        placePanel();
    return QDialog::event(event);
}

bool LineupBarSheet::eventFilter(QObject* watched, QEvent* event)
{
    // While hidden there is nothing to follow: showEvent() takes the host's geometry anew.
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Move) && isVisible())
        setGeometry(parentWidget()->geometry());
    return QDialog::eventFilter(watched, event);
}

void LineupBarSheet::placePanel()
{
    if (!panel_)
        return;
    const int width = std::min(this->width(), kMaxWidth);
    const QLayout* layout = scroll_->widget()->layout();
    // Wrapped labels and flowing chips grow taller as the panel narrows, so the height is asked
    // for at the final width.
    const int contentHeight
        = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
    // The 10, 4 and 6 repeat the top margin, handle and spacing set in the constructor and must
    // change with them. In an 800 px high window without a footer, 300 px of content give 20 + 300
    // + 2 = 322, so the panel starts at y = 478.
    const int chrome = 10 + 4 + 6 + (footerWidget_ ? footerWidget_->sizeHint().height() + 6 : 0);
    const int wanted = chrome + contentHeight + 2;
    const int height = std::clamp(wanted, std::min(120, this->height()), std::max(0, this->height() - 24));
    panel_->setGeometry((this->width() - width) / 2, this->height() - height, width, height);
}

void LineupBarSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    backdrop_.paint(p, rect(), QColor(0, 0, 0, 110));
}

void LineupBarSheet::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::BackButton || !panel_->geometry().contains(event->position().toPoint()))
        reject();
    else
        QDialog::mousePressEvent(event);
}

void LineupBarSheet::keyPressEvent(QKeyEvent* event)
{
    // Esc is left to QDialog, which rejects on it.
    if (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}
