/*
 * Builds a column of heading, optional line and entry buttons, and reports the outcome through a
 * callback. A click carries the entry's index to choose, which stores it and accepts the dialog;
 * done then hands the index to the callback. Closing without accepting reaches the same done and
 * yields an empty answer. The buttons paint themselves and take their height from the same fonts
 * and text width they paint with.
 */
#include "widgets/ChoiceSheet.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <utility>

namespace {

constexpr QRgb kInk = 0xFF263238;
constexpr QRgb kSubtle = 0xFF607D8B;
constexpr QRgb kDivider = 0xFFE0E0E0;
constexpr QRgb kHover = 0xFFF5F7F8;

// One entry: an icon, a title and a subtitle under it; the whole row is the button.
class EntryButton : public QAbstractButton {
public:
    EntryButton(const ChoiceSheet::Entry& entry, QWidget* parent)
        : QAbstractButton(parent)
        , subtitle_(entry.subtitle)
    {
        setText(entry.title);
        setIcon(entry.icon);
        // The subtitle is painted by hand, so the accessible description is what exposes it to
        // assistive tools.
        setAccessibleName(entry.title);
        setAccessibleDescription(entry.subtitle);
        setObjectName(entry.objectName);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Makes Qt repaint the row when the pointer enters or leaves, which the highlight in
        // paintEvent relies on.
        setAttribute(Qt::WA_Hover);
    }

    QSize sizeHint() const override { return QSize(320, heightForWidth(320)); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // 320 px leaves 320 - 50 - 8 = 262 for the text; the floor of 80 keeps very narrow widths
        // from producing an extreme height.
        const int textWidth = std::max(80, width - kTextLeft - 8);
        const QFontMetrics title(titleFont());
        const QFontMetrics sub(subtitleFont());
        const int subtitleHeight
            = sub.boundingRect(QRect(0, 0, textWidth, 1000), Qt::TextWordWrap, subtitle_).height();
        // The padding, title, 2 px gap and wrapped subtitle add up. A title of 18 and a subtitle
        // of 15 give 55, so the minimum of 56 applies. Changes here must match the offsets in
        // paintEvent.
        return std::max(56, 10 + title.height() + 2 + subtitleHeight + 10);
    }
    QSize minimumSizeHint() const override { return QSize(160, 56); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Keyboard focus gets the same highlight as the pointer, so the current row is visible
        // without a mouse.
        if (underMouse() || hasFocus())
            p.fillRect(rect(), QColor::fromRgba(kHover));
        icon().paint(&p, QRect(8, (height() - 26) / 2, 26, 26));
        const int textWidth = width() - kTextLeft - 8;
        p.setFont(titleFont());
        p.setPen(QColor::fromRgba(kInk));
        const QFontMetrics title(titleFont());
        // The title stays on one line and is shortened with an ellipsis, because heightForWidth
        // reserves a single title line.
        p.drawText(QRect(kTextLeft, 10, textWidth, title.height()), Qt::AlignLeft | Qt::AlignVCenter,
            title.elidedText(text(), Qt::ElideRight, textWidth));
        p.setFont(subtitleFont());
        p.setPen(QColor::fromRgba(kSubtle));
        // The 12 is the top padding of 10 plus the 2 px gap that heightForWidth counts.
        p.drawText(QRect(kTextLeft, 12 + title.height(), textWidth, height() - 12 - title.height()),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, subtitle_);
    }

private:
    static constexpr int kTextLeft = 50;
    // Starts from the widget's font, so family and style follow the application while size and
    // weight are fixed.
    QFont titleFont() const
    {
        QFont f = font();
        f.setPixelSize(15);
        f.setWeight(QFont::DemiBold);
        return f;
    }
    QFont subtitleFont() const
    {
        QFont f = font();
        f.setPixelSize(12);
        return f;
    }
    QString subtitle_;
};

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    // Masks off the alpha byte and pads to six hex digits, which gives #e0e0e0.
    line->setStyleSheet(QStringLiteral("background: #%1;").arg(kDivider & 0xFFFFFF, 6, 16, QLatin1Char('0')));
    return line;
}

} // namespace

ChoiceSheet::ChoiceSheet(
    const QString& heading, const QString& line, const std::vector<Entry>& entries, Answer answer, QWidget* parent)
    : BottomSheet(parent)
    , answer_(std::move(answer))
{
    setObjectName(QStringLiteral("choiceSheet"));
    auto* title = new QLabel(heading, this);
    title->setObjectName(QStringLiteral("choiceHeading"));
    // Markup characters in the given text appear literally.
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("color: #263238; font-size: 17px; font-weight: bold;"));
    column()->addWidget(title);
    if (!line.isEmpty()) {
        auto* text = new QLabel(line, this);
        text->setObjectName(QStringLiteral("choiceLine"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setStyleSheet(QStringLiteral("color: #607D8B; font-size: 13px;"));
        column()->addWidget(text);
    }
    column()->setSpacing(4);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0)
            column()->addWidget(divider(this));
        auto* button = new EntryButton(entries[i], this);
        // A fresh constant for each pass, captured by value, so every button keeps its own index.
        const int index = int(i);
        connect(button, &QAbstractButton::clicked, this, [this, index] { choose(index); });
        column()->addWidget(button);
        entries_.push_back(button);
    }
}

ChoiceSheet::~ChoiceSheet() = default;

void ChoiceSheet::choose(int index)
{
    // Must be set before accept, since accepting leads to done, which reads it.
    chosen_ = index;
    accept();
}

// The callback is moved out of answer_ before it is called, so a second done, even one started
// from inside the callback, finds it empty. An empty callback is skipped.
void ChoiceSheet::done(int result)
{
    BottomSheet::done(result);
    // Exactly once, whatever closed the sheet.
    if (Answer answer = std::exchange(answer_, nullptr))
        answer(result == QDialog::Accepted ? chosen_ : std::nullopt);
}
