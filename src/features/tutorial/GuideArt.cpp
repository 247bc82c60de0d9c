/*
 * Builds example controls out of plain widgets that paint themselves and react to nothing. The
 * small classes at the top do the painting; the static functions wrap them, give them an object
 * name and properties, and combine them into larger pieces. Pieces are created without a parent,
 * so whoever receives one owns it until a layout or parent takes it over; the functions here that
 * accept parts put them into a layout at once. The object names also matter inside this code,
 * since column() treats chip rows differently by their name.
 */
#include "features/tutorial/GuideArt.h"

#include "widgets/FlowLayout.h"

#include <QFontMetricsF>
#include <QtMath>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Style sheet form of a colour that keeps the colour's own alpha, written as a fraction with three
// decimals.
QString cssColour(const QColor& colour)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alphaF(), 0, 'f', 3);
}

// A rounded surface: the frame of every card, chip and badge.
class Surface : public QWidget {
public:
    Surface(QColor fill, qreal radius, QColor border, qreal borderWidth)
        : fill_(fill), border_(border), radius_(radius), borderWidth_(borderWidth)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        QRectF area(rect());
        // A border needs both a width and a visible colour; the usual transparent one with width 0
        // leaves the fill to cover the whole rectangle.
        if (borderWidth_ > 0 && border_.alpha() > 0) {
            const qreal half = borderWidth_ / 2;
            // A pen paints half its width on each side of the path. Moving the path inwards by
            // that half, 1 pixel for a width of 2, keeps the outer half from being cut off at the
            // widget's edge.
            area.adjust(half, half, -half, -half);
            painter.setPen(QPen(border_, borderWidth_));
        } else {
            painter.setPen(Qt::NoPen);
        }
        painter.setBrush(fill_);
        // Capped at half the shorter side, so a generous radius simply gives round ends: a face 28
        // high that asks for 20 gets 14.
        const qreal radius = std::min(radius_, std::min(area.width(), area.height()) / 2);
        painter.drawRoundedRect(area, radius, radius);
    }

private:
    QColor fill_;
    QColor border_;
    qreal radius_;
    qreal borderWidth_;
};

// A square icon of fixed size that repaints from its kind and colour, and carries both as
// properties, the kind as an integer.
class IconView : public QWidget {
public:
    IconView(AppIconKind kind, QColor colour, int size) : kind_(kind), colour_(colour)
    {
        setFixedSize(size, size);
        setObjectName(QStringLiteral("guide-icon"));
        setProperty("icon", int(kind));
        setProperty("color", colour);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        AppIcon::paint(painter, QRectF(rect()), kind_, colour_);
    }

private:
    AppIconKind kind_;
    QColor colour_;
};

// A switch: a rounded track with a round knob at one end.
class Toggle : public QWidget {
public:
    Toggle(bool on, QColor colour) : on_(on), colour_(colour) { setFixedSize(42, 24); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        // The caller's colour shows only in the on state; an off switch is the same grey whatever
        // colour was passed.
        painter.setBrush(on_ ? colour_ : QColor(0xBD, 0xBD, 0xBD));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
        painter.setBrush(Qt::white);
        const qreal knob = 18;
        // The knob keeps 3 pixels to the edge: 3 + 18 + 3 fills the height of 24. When on, it
        // starts at 42 - 3 - 18 = 21.
        const qreal x = on_ ? width() - 3 - knob : 3;
        painter.drawEllipse(QRectF(x, 3, knob, knob));
    }

private:
    bool on_;
    QColor colour_;
};

// A button face as wide as its content; its one-line label ends with an ellipsis
// when the face is given less room.
class ButtonFace : public QWidget {
public:
    ButtonFace(QString text, QColor colour, bool filled, std::optional<AppIconKind> icon)
        : text_(std::move(text)), colour_(colour), filled_(filled), icon_(icon), font_(GuideArt::font(13.5, 700))
    {
        // Maximum lets a layout shrink the face down to minimumSizeHint() but not widen it beyond
        // its content.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        // Keeps the full label available when the painted one is shortened.
        setToolTip(text_);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font_);
        // The icon takes 18 and the gap after it 8, together the 26 that paintEvent() reserves.
        // The two must change together, or labels are cut off at their preferred width.
        const qreal content = metrics.horizontalAdvance(text_) + (icon_ ? 18 + 8 : 0);
        // The 32 is 16 of padding on each side, and 1 more absorbs rounding. A label 80.4 wide
        // with an icon gives 139.4, so 140; painting then has 140 - 32 - 26 = 82 left and shows it
        // whole.
        return QSize(qCeil(content + 32 + 1), qCeil(std::max<qreal>(18, metrics.height()) + 22));
    }
    QSize minimumSizeHint() const override { return QSize(icon_ ? 60 : 40, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        QRectF area(rect());
        if (filled_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour_);
        } else {
            // Half a pixel inwards, so that the outline 1 wide lies fully inside the widget.
            area.adjust(0.5, 0.5, -0.5, -0.5);
            painter.setPen(QPen(colour_, 1));
            painter.setBrush(Qt::NoBrush);
        }
        painter.drawRoundedRect(area, 10, 10);
        const QColor ink = filled_ ? QColor(Qt::white) : colour_;
        const QFontMetricsF metrics(font_);
        const qreal room = width() - 32 - (icon_ ? 26 : 0);
        // The room can drop below zero when the face is forced very narrow, hence the lower bound.
        const QString shown = metrics.elidedText(text_, Qt::ElideRight, std::max<qreal>(0, room));
        // Measured again on the shortened text, so that icon and label are centred together as
        // they are drawn.
        const qreal content = metrics.horizontalAdvance(shown) + (icon_ ? 26 : 0);
        qreal x = (width() - content) / 2;
        if (icon_) {
            AppIcon::paint(painter, QRectF(x, (height() - 18) / 2.0, 18, 18), *icon_, ink);
            x += 26;
        }
        painter.setFont(font_);
        painter.setPen(ink);
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }

private:
    QString text_;
    QColor colour_;
    bool filled_;
    std::optional<AppIconKind> icon_;
    QFont font_;
};

// Sets margins and spacing explicitly, because a new layout otherwise takes them from the
// platform's style. The owner receives the layout and must not have one yet.
QVBoxLayout* columnLayout(QWidget* owner, QMargins margins = {}, int spacing = 0)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

QHBoxLayout* rowLayout(QWidget* owner, QMargins margins = {}, int spacing = 0)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

// Scales the alpha the colour already has: a colour at 0.5 tinted by 0.12 ends at 0.06.
QColor GuideArt::tint(const QColor& colour, qreal opacity)
{
    QColor c = colour;
    c.setAlphaF(colour.alphaF() * opacity);
    return c;
}

QFont GuideArt::font(qreal size, int weight, qreal letterSpacing)
{
    QFont font;
    // Pixel sizes are whole numbers, so 13.5 becomes 14 and 12.5 becomes 13. The lower bound of 1
    // is there because setPixelSize() rejects zero and negative sizes.
    font.setPixelSize(std::max(1, qRound(size)));
    font.setWeight(QFont::Weight(weight));
    if (letterSpacing > 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

QWidget* GuideArt::choices(const QStringList& items, std::optional<int> selected, const QColor& colour)
{
    QList<QWidget*> pills;
    // The index is compared only when there is one; with no selection, or an index outside the
    // list, all pills stay unselected.
    for (int i = 0; i < items.size(); ++i)
        pills << pill(items[i], colour, selected && *selected == i);
    return chipRow(pills, 6);
}

// The content is added here and not through box(), which would stretch it over the whole disc;
// here it keeps its own size in the middle. The empty box still comes with a layout, which this
// function relies on.
QWidget* GuideArt::disc(QWidget* content, const QColor& fill, int diameter)
{
    QWidget* disc = box(nullptr, fill, diameter / 2.0, {});
    disc->setFixedSize(diameter, diameter);
    if (content) {
        disc->layout()->addWidget(content);
        disc->layout()->setAlignment(content, Qt::AlignCenter);
    }
    return disc;
}

QWidget* GuideArt::icon(AppIconKind kind, const QColor& colour, int size)
{
    return new IconView(kind, colour, size);
}

QWidget* GuideArt::text(const QString& text, const QColor& colour, qreal size, int weight, Qt::Alignment alignment,
    bool wrap)
{
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("guide-text"));
    // Texts appear exactly as given, even when they contain something that looks like markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setFont(GuideArt::font(size, weight));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColour(colour)));
    // The colour itself sits only in the style sheet string, so it is repeated as a property that
    // can be read back.
    label->setProperty("color", colour);
    return label;
}

// The content fills everything within the inset. With null content the surface still gets its
// layout, so a part can be added later, as disc() does.
QWidget* GuideArt::box(QWidget* content, const QColor& fill, qreal radius, QMargins inset, const QColor& border,
    qreal borderWidth)
{
    auto* surface = new Surface(fill, radius, border, borderWidth);
    surface->setObjectName(QStringLiteral("guide-box"));
    auto* layout = columnLayout(surface, inset);
    if (content)
        layout->addWidget(content);
    return surface;
}

// Null parts are skipped, so a caller can pass optional ones. With the default empty alignment
// each part fills the width.
QWidget* GuideArt::column(const QList<QWidget*>& parts, Qt::Alignment alignment)
{
    auto* column = new QWidget();
    column->setObjectName(QStringLiteral("guide-frame"));
    auto* layout = columnLayout(column);
    for (QWidget* part : parts) {
        // A chip row takes the whole width to wrap in: aligned, it would be given only
        // the width of one chip.
        if (part)
            layout->addWidget(part, 0, part->objectName() == QLatin1StringView("guide-chips") ? Qt::Alignment() : alignment);
    }
    return column;
}

// The free space is steered by stretches. For spread, one goes before the first part and one after
// each part, so three parts share the spare width in four equal gaps and the spacing argument has
// no effect. Centred uses one stretch at each end, and null parts are skipped.
QWidget* GuideArt::line(const QList<QWidget*>& parts, RowKind kind, int spacing)
{
    auto* line = new QWidget();
    line->setObjectName(QStringLiteral("guide-line"));
    auto* layout = rowLayout(line, {}, kind == RowKind::spread ? 0 : spacing);
    if (kind == RowKind::centred || kind == RowKind::spread)
        layout->addStretch(1);
    for (QWidget* part : parts) {
        if (!part)
            continue;
        if (kind == RowKind::equal) {
            // Equal stretch alone would still favour parts with wide contents. Ignoring their
            // width hints makes the columns equal, while the vertical policy stays as it was.
            part->setSizePolicy(QSizePolicy::Ignored, part->sizePolicy().verticalPolicy());
            layout->addWidget(part, 1);
        } else {
            layout->addWidget(part, 0, Qt::AlignVCenter);
        }
        if (kind == RowKind::spread)
            layout->addStretch(1);
    }
    if (kind == RowKind::centred)
        layout->addStretch(1);
    return line;
}

QWidget* GuideArt::chipRow(const QList<QWidget*>& chips, int spacing)
{
    auto* row = new QWidget();
    // column() looks for this exact name to give the row the full width; renaming it here alone
    // would make the chips wrap too early.
    row->setObjectName(QStringLiteral("guide-chips"));
    auto* flow = new FlowLayout(spacing, row);
    for (QWidget* chip : chips)
        flow->addWidget(chip);
    return row;
}

// Changes the given part and returns the same widget, so the call can be nested in a list of
// parts.
QWidget* GuideArt::fixedHeight(QWidget* part, int height)
{
    part->setFixedHeight(height);
    return part;
}

QWidget* GuideArt::done(const QString& text, const QColor& colour)
{
    QWidget* line = GuideArt::line({icon(AppIconKind::checkCircle, colour, 22),
                                       GuideArt::text(text, colour, 14, 700, Qt::AlignLeft, true)},
        RowKind::centred, 8);
    // Replaces the name that line() has set, so the piece is found as its own kind.
    line->setObjectName(QStringLiteral("guide-done"));
    line->setProperty("text", text);
    line->setProperty("color", colour);
    return line;
}

// Lays out a round badge, the texts and an optional trailing piece from left to right. A missing
// sub text adds no second label and is stored as an empty property, while a sub that is present
// but empty still gets its label.
QWidget* GuideArt::row(AppIconKind kind, const QString& title, const QColor& colour, const std::optional<QString>& sub,
    QWidget* trailing)
{
    auto* card = new Surface(QColor(0xF5, 0xF7, 0xF8), 12, Qt::transparent, 0);
    card->setObjectName(QStringLiteral("guide-row"));
    card->setProperty("title", title);
    card->setProperty("sub", sub.value_or(QString()));
    card->setProperty("color", colour);
    auto* layout = rowLayout(card, QMargins(12, 12, 12, 12), 12);

    // The radius of 18 is half the fixed size of 36, which makes the badge a circle.
    auto* badge = new Surface(GuideArt::tint(colour, 0.12), 18, Qt::transparent, 0);
    badge->setFixedSize(36, 36);
    rowLayout(badge)->addWidget(icon(kind, colour, 20), 0, Qt::AlignCenter);
    layout->addWidget(badge, 0, Qt::AlignVCenter);

    auto* texts = new QWidget();
    auto* textColumn = columnLayout(texts);
    textColumn->addWidget(text(title, QColor::fromRgba(kInk), 14, 700));
    if (sub)
        textColumn->addWidget(text(*sub, QColor::fromRgba(kBlueGrey), 12));
    // The texts take all the spare width, which pushes the trailing piece to the right edge.
    layout->addWidget(texts, 1, Qt::AlignVCenter);
    if (trailing) {
        // Marks the piece so that it can be told from the row's other children.
        trailing->setProperty("trailing", true);
        layout->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    return card;
}

QWidget* GuideArt::gap(int height)
{
    auto* gap = new QWidget();
    gap->setObjectName(QStringLiteral("guide-gap"));
    gap->setFixedHeight(height);
    gap->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    return gap;
}

QWidget* GuideArt::pill(const QString& text, const QColor& colour, bool selected)
{
    auto* chip = new Surface(selected ? colour : GuideArt::tint(colour, 0.08), 20, Qt::transparent, 0);
    chip->setObjectName(QStringLiteral("guide-pill"));
    chip->setProperty("text", text);
    chip->setProperty("selected", selected);
    chip->setProperty("color", colour);
    // Keeps the chip at the size of its text, where a layout would otherwise stretch it. An equal
    // line() later overrides the horizontal half of this.
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A selected pill has white bold text on the full colour; an unselected one has coloured text
    // on the same colour at 8 percent. The text never wraps, so each pill is one line high.
    columnLayout(chip, QMargins(12, 6, 12, 6))
        ->addWidget(GuideArt::text(text, selected ? QColor(Qt::white) : colour, 12.5, selected ? 700 : 400,
            Qt::AlignCenter, false));
    return chip;
}

QWidget* GuideArt::button(const QString& text, const QColor& colour, bool filled, std::optional<AppIconKind> icon)
{
    auto* face = new ButtonFace(text, colour, filled, icon);
    face->setObjectName(QStringLiteral("guide-button"));
    face->setProperty("text", text);
    face->setProperty("filled", filled);
    face->setProperty("color", colour);
    // The property exists only when there is an icon, so its absence can be told from any icon
    // kind.
    if (icon)
        face->setProperty("icon", int(*icon));
    return face;
}

QWidget* GuideArt::toggle(bool on, const QColor& colour)
{
    auto* toggle = new Toggle(on, colour);
    toggle->setObjectName(QStringLiteral("guide-toggle"));
    toggle->setProperty("on", on);
    toggle->setProperty("color", colour);
    return toggle;
}

QWidget* GuideArt::notification(const QString& title, const QString& body, const QColor& colour)
{
    auto* card = new Surface(QColor(0xEC, 0xEF, 0xF1), 14, Qt::transparent, 0);
    card->setObjectName(QStringLiteral("guide-notification"));
    card->setProperty("title", title);
    card->setProperty("sub", body);
    card->setProperty("color", colour);
    auto* layout = rowLayout(card, QMargins(12, 12, 12, 12), 10);
    auto* badge = new Surface(colour, 8, Qt::transparent, 0);
    badge->setFixedSize(30, 30);
    rowLayout(badge)->addWidget(GuideArt::icon(AppIconKind::volleyball, Qt::white, 18), 0, Qt::AlignCenter);
    // Aligned to the top, so the badge stays beside the title when the body wraps onto several
    // lines.
    layout->addWidget(badge, 0, Qt::AlignTop);
    auto* texts = new QWidget();
    auto* textColumn = columnLayout(texts);
    textColumn->addWidget(text(title, QColor::fromRgba(kInk), 13.5, 700));
    textColumn->addWidget(text(body, QColor::fromRgba(kSlate), 12.5));
    layout->addWidget(texts, 1, Qt::AlignTop);
    return card;
}

// The outer holder spans the row and carries the name and properties; the coloured face inside it
// is only as wide as the message needs, up to its limit.
QWidget* GuideArt::bubble(const QString& author, const QString& text, const QColor& colour, bool mine)
{
    auto* holder = new QWidget();
    holder->setObjectName(QStringLiteral("guide-bubble"));
    holder->setProperty("title", author);
    holder->setProperty("text", text);
    holder->setProperty("mine", mine);
    auto* outer = rowLayout(holder, QMargins(0, 3, 0, 3));
    auto* bubble = new Surface(mine ? GuideArt::tint(colour, 0.12) : QColor(0xF0, 0xF2, 0xF3), 14, Qt::transparent, 0);
    bubble->setObjectName(QStringLiteral("guide-bubble-face"));
    // Longer messages wrap within 250 pixels, so a bubble does not grow to the full width of a
    // wide frame.
    bubble->setMaximumWidth(250);
    auto* inner = columnLayout(bubble, QMargins(12, 8, 12, 8), 2);
    inner->addWidget(GuideArt::text(author, mine ? colour : QColor::fromRgba(kSlate), 11, 700));
    inner->addWidget(GuideArt::text(text, QColor::fromRgba(kInk), 13.5));
    // A single stretch decides the side: placed before the face it pushes the user's own message
    // right, placed after it keeps the others left.
    if (mine)
        outer->addStretch(1);
    outer->addWidget(bubble);
    if (!mine)
        outer->addStretch(1);
    return holder;
}

QWidget* GuideArt::phone(const QString& label, const QColor& colour, bool active)
{
    // One ink serves both outline and ball, so an inactive device turns grey as a whole; its label
    // uses a darker grey of its own.
    const QColor ink = active ? colour : QColor::fromRgba(kLightBlueGrey);
    auto* device = new Surface(active ? GuideArt::tint(colour, 0.10) : QColor(Qt::white), 10, ink, 2);
    device->setFixedSize(54, 86);
    rowLayout(device)->addWidget(icon(AppIconKind::volleyball, ink, 26), 0, Qt::AlignCenter);
    auto* holder = new QWidget();
    holder->setObjectName(QStringLiteral("guide-phone"));
    holder->setProperty("text", label);
    holder->setProperty("active", active);
    // Stores the caller's colour even when the phone is inactive and drawn in grey, so "active"
    // has to be read along with it.
    holder->setProperty("color", colour);
    auto* layout = columnLayout(holder, {}, 6);
    layout->addWidget(device, 0, Qt::AlignHCenter);
    layout->addWidget(text(label, active ? colour : QColor(0x78, 0x90, 0x9C), 11.5, 700, Qt::AlignCenter, false), 0,
        Qt::AlignHCenter);
    return holder;
}
