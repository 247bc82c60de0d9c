/*
 * Pairs a text field with two buttons that step the number in it. The field's text is the value's
 * one store: a press reads it, works out the next text from the stored limits, step and precision,
 * and writes it back. Typing and presses both end in the changed signal, while setting the text
 * from code stays silent.
 */
#include "widgets/NumericStepper.h"

#include "core/AppIcon.h"
#include "core/Numbers.h"
#include "widgets/AppColors.h"
#include "widgets/DecimalInputFormatter.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The minus or plus button beside the field.
class StepButton : public QAbstractButton {
public:
    StepButton(AppIconKind icon, QWidget* parent) : QAbstractButton(parent), icon_(icon)
    {
        setFixedSize(40, 44);
        setCursor(Qt::PointingHandCursor);
        // Tab reaches the button but a click does not focus it, so pressing it leaves the keyboard
        // focus where it was, for instance in the field.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half pixel inset puts the centre of the 1 px outline inside the widget, so its outer
        // half is not cut off at the edge.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        const qreal tint = isDown() ? 0.16 : (underMouse() ? 0.11 : 0.07);
        painter.fillPath(path, AppColors::color(AppColors::seed, tint));
        painter.setPen(QPen(AppColors::color(hasFocus() ? AppColors::seed : AppColors::outline), 1.0));
        painter.drawPath(path);
        AppIcon::paint(painter, QRectF((width() - 20) / 2.0, (height() - 20) / 2.0, 20, 20), icon_,
                       AppColors::color(AppColors::seed));
    }

private:
    AppIconKind icon_;
};

} // namespace

NumericStepper::NumericStepper(Config config, QWidget* parent)
    : QWidget(parent), config_(std::move(config)), label_(new QLabel(this)), field_(new QLineEdit(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);

    label_->setObjectName(QStringLiteral("stepper-label"));
    label_->setTextFormat(Qt::PlainText);
    QFont labelFont = label_->font();
    labelFont.setPixelSize(12);
    labelFont.setWeight(QFont::DemiBold);
    label_->setFont(labelFont);
    QPalette labelPalette = label_->palette();
    labelPalette.setColor(QPalette::WindowText, AppColors::color(AppColors::blueGrey));
    label_->setPalette(labelPalette);
    // Read from the member, because the parameter was already moved from in the initialiser list.
    label_->setText(config_.label);
    column->addWidget(label_);

    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    auto* minus = new StepButton(AppIconKind::remove, this);
    minus->setObjectName(QStringLiteral("stepper-minus"));
    auto* plus = new StepButton(AppIconKind::add, this);
    plus->setObjectName(QStringLiteral("stepper-plus"));

    field_->setObjectName(QStringLiteral("stepper-field"));
    field_->setValidator(new DecimalInputFormatter(field_));
    field_->setAlignment(Qt::AlignCenter);
    field_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field_->setMinimumHeight(44);
    field_->setStyleSheet(QStringLiteral(
        "QLineEdit { border: 1px solid #E0E0E0; border-radius: 10px; padding: 0 6px;"
        " font-size: 15px; font-weight: bold; color: #263238; background: white; }"
        "QLineEdit:focus { border: 2px solid #263238; }"));

    row->addWidget(minus);
    row->addWidget(field_, 1);
    row->addWidget(plus);
    column->addLayout(row);

    connect(minus, &QAbstractButton::clicked, this, [this] { adjust(-1); });
    connect(plus, &QAbstractButton::clicked, this, [this] { adjust(+1); });
    // QLineEdit sends textEdited for the user's edits but not for its own setText. That keeps a
    // text set by code silent, and it is why adjust has to send the signal itself.
    connect(field_, &QLineEdit::textEdited, this, [this] { Q_EMIT changed(); });
}

QString NumericStepper::text() const
{
    return field_->text();
}

void NumericStepper::setText(const QString& text)
{
    field_->setText(text);
}

void NumericStepper::setLabel(const QString& label)
{
    // The stored config is updated along with the visible label, so config() keeps reporting the
    // label on screen.
    config_.label = label;
    label_->setText(label);
}

QString NumericStepper::format(double value, int decimals)
{
    return numbers::formatFixed(value, std::max(0, decimals));
}

QString NumericStepper::adjustedText(const QString& current, const Config& config, int direction)
{
    const std::optional<double> typed = numbers::parseDecimal(current);
    // Without a number the press lands exactly on the fallback.
    const double value = typed ? *typed : config.fallback - config.step * direction;
    // With step 0.5, limits 0 to 10, fallback 2 and an empty field, plus starts from 1.5 and minus
    // from 2.5, and both land on 2. A typed 9.8 goes to 10.3 on plus and is clamped to 10.
    // std::clamp needs the minimum not to exceed the maximum.
    const double next = std::clamp(value + config.step * direction, config.minimum, config.maximum);
    const int decimals = std::max(0, config.decimals);
    // If the fixed text does not parse back into a number, the unrounded value is used instead.
    const double rounded = numbers::parseDecimal(numbers::formatFixed(next, decimals)).value_or(next);
    return format(rounded, decimals);
}

void NumericStepper::adjust(int direction)
{
    field_->setText(adjustedText(field_->text(), config_, direction));
    Q_EMIT changed();
}
