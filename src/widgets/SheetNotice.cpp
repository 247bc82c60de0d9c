/*
 * Paints a tinted box and icon around a child label that holds the text. The label's text is the
 * only record of the message, and isEmpty() reads it to drive visibility, the size hints and
 * painting. setMessage() goes through refresh() so that these change together. The margins,
 * heightForWidth() and paintEvent() share the same constants and have to stay in step.
 */
#include "widgets/SheetNotice.h"

#include "core/AppIcon.h"
#include "widgets/AppColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kSpaceAbove = 10;
constexpr int kPadH = 12;
constexpr int kPadV = 10;
constexpr int kIconSize = 16;
constexpr int kIconGap = 8;
constexpr qreal kRadius = 10.0;

struct KindStyle {
    QColor background;
    QColor border;
    QColor icon;
    AppIconKind glyph;
};

KindStyle styleOf(NoticeKind kind)
{
    switch (kind) {
    case NoticeKind::info: return {QColor(0xEF, 0xF4, 0xFF), QColor(0xBB, 0xD3, 0xFF), QColor(0x15, 0x65, 0xC0), AppIconKind::info};
    case NoticeKind::error: return {QColor(0xFF, 0xF8, 0xE1), QColor(0xFF, 0xE0, 0x82), QColor(0xF5, 0x7F, 0x17), AppIconKind::warning};
    case NoticeKind::success: return {QColor(0xE8, 0xF5, 0xE9), QColor(0xA5, 0xD6, 0xA7), QColor(0x2E, 0x7D, 0x32), AppIconKind::checkCircle};
    }
    // Reached only by a value outside the enumerators, which is then drawn as info.
    return styleOf(NoticeKind::info);
}

} // namespace

SheetNotice::SheetNotice(QWidget* parent) : SheetNotice(std::nullopt, NoticeKind::info, parent) {}

SheetNotice::SheetNotice(const std::optional<QString>& message, NoticeKind kind, QWidget* parent)
    : QWidget(parent), kind_(kind), label_(new QLabel(this))
{
    setObjectName(QStringLiteral("sheet-notice"));
    label_->setObjectName(QStringLiteral("sheet-notice-text"));
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    QFont font = label_->font();
    font.setPixelSize(12);  // 11.5 px, rounded to whole pixels
    label_->setFont(font);
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, AppColors::color(AppColors::bodyText));
    label_->setPalette(palette);
    auto* row = new QHBoxLayout(this);
    // The icon is painted, not laid out, so the left margin reserves its column: 12 + 16 + 8 = 36
    // pixels. The top margin is 10 of outer space plus 10 of padding.
    row->setContentsMargins(kPadH + kIconSize + kIconGap, kSpaceAbove + kPadV, kPadH, kPadV);
    row->addWidget(label_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Comes last because it needs the label and also settles whether the notice starts visible.
    setMessage(message);
}

void SheetNotice::setMessage(const std::optional<QString>& message)
{
    // No message and an empty message are the same: both hide the notice.
    label_->setText(message.value_or(QString()));
    refresh();
}

void SheetNotice::setKind(NoticeKind kind)
{
    kind_ = kind;
    // A repaint is enough, since the kinds differ in colours and glyph but not in size.
    update();
}

QString SheetNotice::message() const
{
    return label_->text();
}

bool SheetNotice::isEmpty() const
{
    return label_->text().isEmpty();
}

void SheetNotice::refresh()
{
    // An empty notice is hidden so that layouts give it no space at all.
    setVisible(!isEmpty());
    label_->setVisible(!isEmpty());
    // Makes the parent layout ask for the size hints again, which switch between zero and the real
    // size.
    updateGeometry();
    update();
}

QSize SheetNotice::sizeHint() const
{
    if (isEmpty())
        return QSize(0, 0);
    return QWidget::sizeHint();
}

QSize SheetNotice::minimumSizeHint() const
{
    if (isEmpty())
        return QSize(0, 0);
    return QWidget::minimumSizeHint();
}

int SheetNotice::heightForWidth(int width) const
{
    if (isEmpty())
        return 0;
    // Repeats the horizontal margins: a width of 300 leaves 300 - 24 - 16 - 8 = 252 for the text.
    // The lower limit of 1 keeps very narrow widths positive.
    const int textWidth = std::max(1, width - kPadH * 2 - kIconSize - kIconGap);
    const int text = label_->heightForWidth(textWidth);
    // The icon sets the least row height: a text 15 high gives 10 + 20 + 16 = 46.
    return kSpaceAbove + kPadV * 2 + std::max(kIconSize, text);
}

void SheetNotice::paintEvent(QPaintEvent*)
{
    if (isEmpty())
        return;
    const KindStyle style = styleOf(kind_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset puts the 1 pixel border on whole pixels, from 0 to 1 instead of across
    // the edge.
    const QRectF box = QRectF(0, kSpaceAbove, width(), height() - kSpaceAbove).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, kRadius, kRadius);
    painter.fillPath(path, style.background);
    painter.setPen(QPen(style.border, 1.0));
    painter.drawPath(path);
    // The icon sits at the top of the row, level with the first line of text.
    const QFontMetrics metrics(label_->font());
    const qreal iconTop = kSpaceAbove + kPadV + std::max(0, (metrics.height() - kIconSize) / 2);
    AppIcon::paint(painter, QRectF(kPadH, iconTop, kIconSize, kIconSize), style.glyph, style.icon);
}
