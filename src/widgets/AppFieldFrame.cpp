/*
 * Wraps one input widget in a painted form field: filled rounded box, outline, and a label that
 * either rests inside the box or sits on its top edge. The constructor strips the inner widget's
 * own frame where it is a line edit or spin box and hooks up repaints. setDecoration() turns the
 * look into layout margins, and paintEvent() reads the field's state afresh on each repaint, so no
 * label state is stored. labelBand() ties layout and painting together: both shift down by it.
 */
#include "widgets/AppFieldFrame.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

FieldDecoration appFieldDecoration(const QString& label)
{
    FieldDecoration decoration;
    decoration.label = label;
    return decoration;
}

AppFieldFrame::AppFieldFrame(FieldDecoration decoration, QWidget* field, QWidget* parent)
    : QWidget(parent), decoration_(std::move(decoration)), field_(field)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(field_);
    field_->setParent(this);
    // Focus events go to the field, not to this frame, so the filter is what triggers a repaint
    // when the focus comes or goes.
    field_->installEventFilter(this);
    if (auto* edit = qobject_cast<QLineEdit*>(field_)) {
        // The frame draws the box; the edit only draws its text.
        edit->setFrame(false);
        edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
        connect(edit, &QLineEdit::textChanged, this, qOverload<>(&QWidget::update));
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(field_)) {
        spin->setFrame(false);
        spin->setStyleSheet(QStringLiteral("QAbstractSpinBox { background: transparent; border: none; }"));
    }
    if (auto* combo = qobject_cast<QComboBox*>(field_))
        connect(combo, &QComboBox::currentIndexChanged, this, qOverload<>(&QWidget::update));
    // Runs after the layout exists, because setDecoration() writes the margins through layout().
    setDecoration(decoration_);
}

void AppFieldFrame::setDecoration(FieldDecoration decoration)
{
    decoration_ = std::move(decoration);
    const int p = decoration_.padding;
    // With the default padding of 14 the field gets 14 px at the sides, 10 px below, and 10 px
    // plus the label band above.
    layout()->setContentsMargins(p, labelBand() + p - 4, p, p - 4);
    setAccessibleName(decoration_.label);
    update();
}

int AppFieldFrame::labelBand() const
{
    // Room above the outline for the upper half of the floating label.
    return QFontMetrics(labelFont(true)).height() / 2;
}

QFont AppFieldFrame::labelFont(bool floating) const
{
    QFont font = this->font();
    font.setPixelSize(floating ? decoration_.labelPixelSize - 1 : decoration_.labelPixelSize);
    font.setWeight(floating ? QFont::Bold : QFont::DemiBold);
    return font;
}

bool AppFieldFrame::labelFloats() const
{
    // Focus wins over content, so an empty field lifts its label as soon as it is entered. A line
    // edit then goes by its text and a combo box by having a selection (index -1 lets the label
    // rest); other widgets keep the label floating.
    if (field_->hasFocus())
        return true;
    if (auto* edit = qobject_cast<QLineEdit*>(field_))
        return !edit->text().isEmpty();
    if (auto* combo = qobject_cast<QComboBox*>(field_))
        return combo->currentIndex() >= 0;
    return true;
}

bool AppFieldFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void AppFieldFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = field_->hasFocus();
    const qreal penWidth = focused ? decoration_.focusedOutlineWidth : 1.0;
    // Insetting by half the pen keeps the whole stroke inside the widget: a 1.6 px pen moves each
    // edge in by 0.8.
    const QRectF box = QRectF(rect()).adjusted(penWidth / 2, labelBand() + penWidth / 2, -penWidth / 2,
                                               -penWidth / 2);
    QPainterPath path;
    path.addRoundedRect(box, decoration_.radius, decoration_.radius);
    painter.fillPath(path, decoration_.fill);

    const bool floating = labelFloats() && !decoration_.label.isEmpty();
    const QFont font = labelFont(floating);
    const QFontMetrics metrics(font);
    QRectF gap;
    if (floating) {
        const qreal width = metrics.horizontalAdvance(decoration_.label) + 8;
        // The gap leaves 4 px on both sides of the text, so with padding 14 the label itself
        // starts 14 px from the box edge. The extra 1 makes up for the halving in labelBand(): a
        // font height of 15 gives a band of 7 and a gap of 15.
        gap = QRectF(box.left() + decoration_.padding - 4, 0, width, labelBand() * 2 + 1);
    }
    painter.save();
    if (floating) {
        // The label interrupts the outline where it sits.
        QPainterPath clip;
        clip.addRect(QRectF(rect()));
        QPainterPath hole;
        hole.addRect(gap);
        painter.setClipPath(clip.subtracted(hole));
    }
    painter.setPen(QPen(focused ? decoration_.focusedOutline : decoration_.outline, penWidth));
    painter.drawPath(path);
    // Drops the clip before the label is drawn; the floating text lies entirely in the area the
    // clip cuts out.
    painter.restore();

    if (decoration_.label.isEmpty())
        return;
    painter.setFont(font);
    if (floating) {
        painter.setPen(decoration_.floatingLabelColor);
        painter.drawText(gap, Qt::AlignCenter, decoration_.label);
    } else {
        painter.setPen(decoration_.labelColor);
        const QRect fieldArea = field_->geometry();
        // A resting label starts where typed text would, after an icon in front of it.
        int indent = 2;
        // The label rests only while a line edit is empty, so its cursor marks where the text will
        // begin.
        if (auto* edit = qobject_cast<QLineEdit*>(field_))
            indent = qMax(indent, edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left());
        painter.drawText(QRectF(fieldArea).adjusted(indent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(decoration_.label, Qt::ElideRight, fieldArea.width() - indent));
    }
}
