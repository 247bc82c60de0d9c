/*
 * Draws one summary figure as a tile and keeps its value on a single line by shrinking the digits
 * to the width at hand. A resize leads to fitValue(), which measures the text anew; a double click
 * leads to showEnlarged(), which builds a larger pop-up from the stored icon, value, label and
 * colour.
 */
#include "features/data_management/HubStatTile.h"

#include "widgets/DialogPlacement.h"

#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// The largest size of the digits, and the point from which fitValue() starts.
constexpr int kValuePixels = 26;

} // namespace

HubStatTile::HubStatTile(AppIconKind icon, const QString& value, const QString& label, const QColor& color,
    QWidget* parent)
    : QFrame(parent)
    , icon_(icon)
    , value_(value)
    , label_(label)
    , color_(color)
{
    setObjectName(QStringLiteral("stat-tile"));
    setStyleSheet(QStringLiteral("QFrame#stat-tile { background: white; border: 1px solid #E6EBEE; border-radius: 14px; }"
                                 "QFrame#stat-tile QLabel { border: none; background: transparent; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(4);
    auto* picture = new QLabel(this);
    picture->setPixmap(AppIcon::pixmap(icon, color, 24));
    column->addWidget(picture);
    valueLabel_ = new QLabel(value, this);
    valueLabel_->setObjectName(QStringLiteral("stat-value"));
    valueLabel_->setTextFormat(Qt::PlainText);
    valueLabel_->setMinimumWidth(10);
    // With the Ignored policy the text's own width does not count for the layout, so a long value
    // cannot widen the tile; fitValue() shrinks it instead.
    valueLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The style sheet sets the colour alone: a font size in it would win over the setFont() calls
    // that fit the value.
    valueLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    QFont font = valueLabel_->font();
    font.setPixelSize(kValuePixels);
    font.setWeight(QFont::Black);
    valueLabel_->setFont(font);
    column->addWidget(valueLabel_);
    auto* caption = new QLabel(label, this);
    caption->setObjectName(QStringLiteral("stat-label"));
    caption->setWordWrap(true);
    caption->setStyleSheet(QStringLiteral("color: #78909C; font-size: 12px;"));
    column->addWidget(caption);
}

void HubStatTile::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    fitValue();
}

// Starts from the full size each time, so digits that shrank in a narrow tile grow back in a wider
// one. It steps down a pixel at a time to 10 at the least. For a text needing 5 pixels of width
// per pixel of size and a room of 100, 26 needs 130 and the loop stops at 20.
void HubStatTile::fitValue()
{
    QFont font = valueLabel_->font();
    const int room = valueLabel_->contentsRect().width();
    int pixels = kValuePixels;
    font.setPixelSize(pixels);
    while (pixels > 10 && QFontMetrics(font).horizontalAdvance(value_) > room) {
        --pixels;
        font.setPixelSize(pixels);
    }
    valueLabel_->setFont(font);
}

void HubStatTile::mouseDoubleClickEvent(QMouseEvent* event)
{
    QFrame::mouseDoubleClickEvent(event);
    showEnlarged();
}

QDialog* HubStatTile::showEnlarged()
{
    // A pop-up closes at the first click outside it and has no buttons.
    auto* dialog = new QDialog(this, Qt::Popup | Qt::FramelessWindowHint);
    dialog->setObjectName(QStringLiteral("stat-enlarged"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setStyleSheet(QStringLiteral("QDialog#stat-enlarged { background: white; border: 1px solid #CFD8DC;"
                                         " border-radius: 16px; }"));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(36, 28, 36, 28);
    column->setSpacing(8);
    auto* picture = new QLabel(dialog);
    picture->setPixmap(AppIcon::pixmap(icon_, color_, 48));
    picture->setAlignment(Qt::AlignCenter);
    column->addWidget(picture);
    auto* value = new QLabel(value_, dialog);
    value->setObjectName(QStringLiteral("stat-enlarged-value"));
    value->setAlignment(Qt::AlignCenter);
    value->setStyleSheet(QStringLiteral("color: %1; font-size: 44px; font-weight: 900;").arg(color_.name()));
    column->addWidget(value);
    auto* caption = new QLabel(label_, dialog);
    caption->setAlignment(Qt::AlignCenter);
    caption->setStyleSheet(QStringLiteral("color: #607D8B; font-size: 16px;"));
    column->addWidget(caption);
    // Placed once the labels are in, so that the position can take the final content into account.
    DialogPlacement::centreOnOpener(dialog);
    // The dialog deletes itself on closing, and the guarded pointer then falls back to null.
    enlarged_ = dialog;
    dialog->show();
    return dialog;
}
