#include "widgets/AlertDialog.h"

#include "widgets/AppColors.h"
#include "widgets/DialogBody.h"
#include "widgets/EnterPressesButtons.h"
#include "widgets/HeldKeys.h"

#include <QAbstractSpinBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A field to type into under the text (a reason, a keyword) keeps the first focus.
bool takesTyping(const QWidget& dialog)
{
    for (const QWidget* w : dialog.findChildren<QWidget*>()) {
        if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
            return true;
        if (const auto* text = qobject_cast<const QPlainTextEdit*>(w); text && !text->isReadOnly())
            return true;
        if (const auto* text = qobject_cast<const QTextEdit*>(w); text && !text->isReadOnly())
            return true;
    }
    return false;
}

// A key still held from the page under the question (Enter ending a shirt number, Esc
// dropping digits) repeats into the question as soon as it opens, often unmarked as a
// repeat (see HeldKeys); only a fresh press answers it, as in every dialog.
bool isHeldAnswer(QObject* target, const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape)
        return !HeldKeys::isFreshPress(*key);
    return EnterPressesButtons::isHeldPress(target, key);
}

// Side by side at equal widths the buttons are pills of the height the application's
// outlined and filled buttons are drawn for.
constexpr int kEqualButtonHeight = 42;

}  // namespace

AlertDialog::AlertDialog(const QString& title, const QString& body, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("alert-dialog"));
    HeldKeys::watch();
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 18);
    column->setSpacing(16);
    auto* heading = heading_ = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("alert-title"));
    // Titles name people and teams ("Remove Anna?"): never read as markup.
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    QFont headingFont = heading->font();
    headingFont.setPixelSize(20);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    column->addWidget(heading);
    auto* text = text_ = new QLabel(body, this);
    text->setObjectName(QStringLiteral("alert-body"));
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, AppColors::color(AppColors::softText));
    text->setPalette(palette);
    body_ = new DialogBody(this);
    body_->column()->addWidget(text);
    column->addWidget(body_, 1);
    buttons_ = new QHBoxLayout();
    buttons_->setSpacing(8);
    buttons_->addStretch(1);
    column->addLayout(buttons_);
    setMinimumWidth(380);
    setMaximumWidth(560);
}

QPushButton* AlertDialog::addButton(const QString& label, ButtonStyle style, std::function<void()> onPressed,
                                    const QColor& color)
{
    auto* button = new QPushButton(label, this);
    applyButtonLook(button, style, color);
    if (equalButtons_)
        button->setFixedHeight(kEqualButtonHeight);
    // Without a default every button is pressed by Enter while it holds the focus,
    // and the focus would start on the first one added (the "no" of a question).
    if (style == ButtonStyle::filled && !filled_) {
        filled_ = button;
        button->setDefault(true);
    }
    if (style != ButtonStyle::destructive && !safe_)
        safe_ = button;
    button->installEventFilter(this);
    buttons_->addWidget(button, equalButtons_ ? 1 : 0);
    connect(button, &QPushButton::clicked, this, [this, onPressed = std::move(onPressed)] {
        answered_ = true;
        accept();
        // The routine runs once the dialog is closed, as the user sees it.
        if (onPressed)
            QTimer::singleShot(0, onPressed);
    });
    return button;
}

void AlertDialog::keyPressEvent(QKeyEvent* event)
{
    if (isHeldAnswer(this, event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool AlertDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (isHeldAnswer(watched, event))
        return true;
    return QDialog::eventFilter(watched, event);
}

void AlertDialog::applyButtonLook(QPushButton* button, ButtonStyle style, const QColor& color)
{
    button->setCursor(Qt::PointingHandCursor);
    const QColor ink = color.isValid()         ? color
        : style == ButtonStyle::destructive ? AppColors::color(AppColors::danger)
                                             : AppColors::color(AppColors::seed);
    if (style == ButtonStyle::filled || style == ButtonStyle::destructive) {
        // The focus ring takes the place of two pixels of padding,
        // so the button keeps its size with and without it.
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 18px;"
                                             " padding: 9px 18px; font-weight: bold; }"
                                             "QPushButton:focus { border: 2px solid %2; padding: 7px 16px; }")
                                  .arg(ink.name(), AppColors::color(AppColors::focusLight).name()));
    } else if (style == ButtonStyle::outlined) {
        button->setProperty("look", QStringLiteral("outlined"));
    } else if (!color.isValid()) {
        // The application's style sheet draws the plain text button, focus ring included.
        button->setProperty("look", QStringLiteral("text"));
    } else {
        button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                                             " border-radius: 18px; padding: 9px 14px; font-weight: bold; }"
                                             "QPushButton:hover { background: rgba(38,50,56,0.08); }")
                                  .arg(ink.name()));
    }
}

void AlertDialog::addContent(QWidget* widget)
{
    body_->column()->addWidget(widget);
}

void AlertDialog::setBadge(AppIconKind icon, const QColor& color)
{
    constexpr int kBadge = 56;
    auto* badge = new QLabel(this);
    badge->setObjectName(QStringLiteral("alert-badge"));
    badge->setFixedSize(kBadge, kBadge);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(AppIcon::pixmap(icon, color, 30));
    QColor tint = color;
    tint.setAlphaF(0.12);
    badge->setStyleSheet(QStringLiteral("#alert-badge { background: %1; border-radius: %2px; }")
                             .arg(tint.name(QColor::HexArgb))
                             .arg(kBadge / 2));
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->insertWidget(0, badge, 0, Qt::AlignHCenter);
    heading_->setAlignment(Qt::AlignHCenter);
}

void AlertDialog::setEqualButtons()
{
    equalButtons_ = true;
    for (int i = buttons_->count() - 1; i >= 0; --i) {
        if (buttons_->itemAt(i)->spacerItem())
            delete buttons_->takeAt(i);
        else if (QWidget* button = buttons_->itemAt(i)->widget()) {
            buttons_->setStretchFactor(button, 1);
            button->setFixedHeight(kEqualButtonHeight);
        }
    }
}

void AlertDialog::setWidthLimit(int width)
{
    setMinimumWidth(std::min(minimumWidth(), width));
    setMaximumWidth(width);
}

void AlertDialog::setBodyWithBold(const QString& before, const QString& bold, const QString& after)
{
    auto html = [](const QString& plain) { return plain.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")); };
    text_->setTextFormat(Qt::RichText);
    text_->setText(html(before) + QStringLiteral("<b>") + html(bold) + QStringLiteral("</b>") + html(after));
}

void AlertDialog::setVisible(bool visible)
{
    // Sized before it is placed, so that it opens centred at its final size.
    const bool opening = visible && !isVisible();
    if (opening) {
        stackButtonsWhenTooWide();
        body_->fitIn(this);
    }
    QDialog::setVisible(visible);
    if (!opening || takesTyping(*this))
        return;
    // Without a filled answer the focus starts on the first button, the question's no.
    if (QPushButton* first = filled_ ? filled_ : safe_)
        first->setFocus(Qt::ActiveWindowFocusReason);
}

void AlertDialog::stackButtonsWhenTooWide()
{
    QList<QPushButton*> shown;
    int wanted = 0;
    for (int i = 0; i < buttons_->count(); ++i) {
        if (auto* button = qobject_cast<QPushButton*>(buttons_->itemAt(i)->widget())) {
            shown.append(button);
            wanted += button->sizeHint().width();
        }
    }
    const QMargins margins = layout()->contentsMargins();
    wanted += buttons_->spacing() * std::max<qsizetype>(0, shown.size() - 1) + margins.left() + margins.right();
    if (shown.size() < 2 || wanted <= maximumWidth())
        return;
    // Side by side they would be squeezed and their labels cut ("Als nicht mehr gültig
    // markieren" in German): one under the other instead, each at its natural width
    // on the right, in the order they were added.
    for (int i = buttons_->count() - 1; i >= 0; --i) {
        if (buttons_->itemAt(i)->spacerItem())
            delete buttons_->takeAt(i);
    }
    buttons_->setDirection(QBoxLayout::TopToBottom);
    for (QPushButton* button : std::as_const(shown))
        buttons_->setAlignment(button, Qt::AlignRight);
}

void AlertDialog::reject()
{
    const bool dismissed = !answered_;
    answered_ = true;
    QDialog::reject();
    if (dismissed && onDismiss_)
        QTimer::singleShot(0, onDismiss_);
}

QString AlertDialog::standardLabel(QDialogButtonBox::StandardButton button)
{
    QDialogButtonBox box(button);
    QString label = box.button(button) ? box.button(button)->text() : QString();
    label.remove(QLatin1Char('&'));
    return label;
}
