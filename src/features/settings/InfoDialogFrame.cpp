/*
 * A frameless dialog that paints its own rounded card and closes on a press outside it. The
 * constructor lays out header band, content column and close button; the caller then fills the
 * band through setHeader() and the column through content() before opening it. Each open frame
 * watches the whole application's events, and only the topmost modal one reacts, so stacked frames
 * close one at a time.
 */
#include "features/settings/InfoDialogFrame.h"

#include "l10n/AppLocale.h"
#include "widgets/AppColors.h"
#include "widgets/DialogPlacement.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
constexpr int kRadius = 20;
}

InfoDialogFrame::InfoDialogFrame(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The window itself is see-through, which leaves the corners outside the card drawn in
    // paintEvent() empty.
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(0);
    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("infoHeader"));
    header_ = new QVBoxLayout(band);
    header_->setContentsMargins(20, 20, 20, 18);
    header_->setSpacing(6);
    column->addWidget(band);
    auto* body = new QWidget(this);
    content_ = new QVBoxLayout(body);
    content_->setContentsMargins(20, 0, 20, 0);
    content_->setSpacing(0);
    // The text width plus the margins of 20 on both sides: 340 + 40 = 380.
    body->setFixedWidth(kContentWidth + 40);
    column->addWidget(body);
    close_ = new QPushButton(AppLocale::textsOf(this).infoClose(), this);
    close_->setObjectName(QStringLiteral("infoClose"));
    close_->setProperty("look", QStringLiteral("text"));
    close_->setCursor(Qt::PointingHandCursor);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    column->addSpacing(6);
    column->addWidget(close_, 0, Qt::AlignHCenter);
    // A press outside the dialog goes to some other widget, so only a filter on the application
    // can see it.
    qApp->installEventFilter(this);
}

// Adds to the band and replaces nothing, so it is called once for each frame.
void InfoDialogFrame::setHeader(AppIconKind icon, const QString& title, const QString& subtitle, bool big)
{
    const int tileSide = big ? 64 : 38;
    auto* tile = new QLabel(this);
    tile->setFixedSize(tileSide, tileSide);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.12); border-radius: %1px;").arg(big ? 18 : 11));
    tile->setPixmap(AppIcon::pixmap(icon, Qt::white, big ? 36 : 22, devicePixelRatioF()));
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("infoTitle"));
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    heading->setStyleSheet(big ? QStringLiteral("color: white; font-size: 22px; font-weight: 800;")
                               : QStringLiteral("color: white; font-size: 17px; font-weight: 700;"));
    auto* under = new QLabel(subtitle, this);
    under->setObjectName(QStringLiteral("infoSubtitle"));
    under->setTextFormat(Qt::PlainText);
    under->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.65); font-size: 12px;"));
    if (big) {
        header_->addWidget(tile, 0, Qt::AlignHCenter);
        header_->addSpacing(6);
        header_->addWidget(heading, 0, Qt::AlignHCenter);
        header_->addWidget(under, 0, Qt::AlignHCenter);
        return;
    }
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    row->addWidget(tile);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(heading);
    texts->addWidget(under);
    row->addLayout(texts, 1);
    header_->addLayout(row);
}

int InfoDialogFrame::textHeight(int windowHeight)
{
    // A window 800 high gives 440; one of 400 would give 220 and is raised to 260, one of 1000
    // would give 550 and is cut to 480.
    return std::clamp(int(std::lround(windowHeight * 0.55)), 260, 480);
}

void InfoDialogFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    p.fillPath(shape, Qt::white);
    // The band's height depends on its title, which may wrap, so it is read at each paint. The
    // clip rounds its upper corners with the card's, and 1 is added because bottom() is the last
    // row inside the band.
    const QWidget* band = findChild<QWidget*>(QStringLiteral("infoHeader"));
    if (band) {
        p.setClipPath(shape);
        p.fillRect(QRect(0, 0, width(), band->geometry().bottom() + 1), QColor::fromRgba(AppColors::seed));
    }
}

bool InfoDialogFrame::eventFilter(QObject* watched, QEvent* event)
{
    // A tap outside the dialog closes it (the window behind it belongs to the same application).
    if (event->type() == QEvent::MouseButtonPress && isVisible() && QApplication::activeModalWidget() == this) {
        auto* target = qobject_cast<QWidget*>(watched);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (target && target->window() != this && !rect().contains(mapFromGlobal(mouse->globalPosition().toPoint()))) {
            // Consuming the press matters when frames are stacked: once this one is hidden, the
            // frame below becomes the active modal one, and its filter would close it on the same
            // press.
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void InfoDialogFrame::setVisible(bool visible)
{
    // Placed before it appears, and only when it was hidden, so a repeated show does not move it.
    if (visible && !isVisible())
        DialogPlacement::centreOnOpener(this);
    QDialog::setVisible(visible);
}
