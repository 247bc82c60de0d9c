/*
 * Shows a bottom sheet with a heading, an optional line and a column of entries, and reports the
 * picked index through a callback. A click on an EntryButton reaches choose(), which stores the
 * index and accepts the sheet; done() then passes on that index, or nothing when the sheet was
 * dismissed. The icons for such entries are drawn in code, through painted(), rather than loaded
 * from image files.
 */
#include "features/stats/StatsChoiceSheet.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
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
    EntryButton(const StatsChoiceSheet::Entry& entry, QWidget* parent)
        : QAbstractButton(parent)
        , subtitle_(entry.subtitle)
    {
        setText(entry.title);
        setIcon(entry.icon);
        setAccessibleName(entry.title);
        setAccessibleDescription(entry.subtitle);
        setObjectName(entry.objectName);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Makes Qt repaint the button when the pointer enters or leaves, which the hover
        // background in paintEvent() depends on.
        setAttribute(Qt::WA_Hover);
    }

    QSize sizeHint() const override { return QSize(320, heightForWidth(320)); }
    bool hasHeightForWidth() const override { return true; }
    // Adds up the same offsets paintEvent() draws with: 10 above the title, 2 between title and
    // subtitle, 10 below. At width 320 the subtitle wraps within 320 - 50 - 8 = 262 pixels. With a
    // title 18 high and a subtitle 30 high the row is 70; with a subtitle of 15 the sum is 55 and
    // the minimum of 56 applies. Change the offsets in both places together.
    int heightForWidth(int width) const override
    {
        const int textWidth = std::max(80, width - kTextLeft - 8);
        const QFontMetrics title(titleFont());
        const QFontMetrics sub(subtitleFont());
        const int subtitleHeight
            = sub.boundingRect(QRect(0, 0, textWidth, 1000), Qt::TextWordWrap, subtitle_).height();
        return std::max(56, 10 + title.height() + 2 + subtitleHeight + 10);
    }
    QSize minimumSizeHint() const override { return QSize(160, 56); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || hasFocus())
            p.fillRect(rect(), QColor::fromRgba(kHover));
        icon().paint(&p, QRect(8, (height() - 26) / 2, 26, 26));
        const int textWidth = width() - kTextLeft - 8;
        p.setFont(titleFont());
        p.setPen(QColor::fromRgba(kInk));
        const QFontMetrics title(titleFont());
        // The title stays on one line and is cut with an ellipsis, since heightForWidth() reserves
        // a single title line; only the subtitle wraps.
        p.drawText(QRect(kTextLeft, 10, textWidth, title.height()), Qt::AlignLeft | Qt::AlignVCenter,
            title.elidedText(text(), Qt::ElideRight, textWidth));
        p.setFont(subtitleFont());
        p.setPen(QColor::fromRgba(kSubtle));
        p.drawText(QRect(kTextLeft, 12 + title.height(), textWidth, height() - 12 - title.height()),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, subtitle_);
    }

private:
    static constexpr int kTextLeft = 50;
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
    // The mask drops the alpha byte, so 0xFFE0E0E0 becomes the six digits e0e0e0 that follow the #
    // sign.
    line->setStyleSheet(QStringLiteral("background: #%1;").arg(kDivider & 0xFFFFFF, 6, 16, QLatin1Char('0')));
    return line;
}

// Runs the drawing on a 52 x 52 pixel canvas and returns it as an icon of 26 x 26 logical pixels,
// the size EntryButton paints. The ratio is set only after drawing: set earlier, it would scale
// the painter and push the 52-unit coordinates off the canvas.
QIcon painted(const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(52, 52);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    pixmap.setDevicePixelRatio(2);
    return QIcon(pixmap);
}

} // namespace

StatsChoiceSheet::StatsChoiceSheet(
    const QString& heading, const QString& line, const std::vector<Entry>& entries, Answer answer, QWidget* parent)
    : BottomSheet(parent)
    , answer_(std::move(answer))
{
    setObjectName(QStringLiteral("statsChoiceSheet"));
    auto* title = new QLabel(heading, this);
    title->setObjectName(QStringLiteral("statsChoiceHeading"));
    // Plain text keeps a heading that contains markup characters from being read as rich text.
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("color: #263238; font-size: 17px; font-weight: bold;"));
    column()->addWidget(title);
    if (!line.isEmpty()) {
        auto* text = new QLabel(line, this);
        text->setObjectName(QStringLiteral("statsChoiceLine"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setStyleSheet(QStringLiteral("color: #607D8B; font-size: 13px;"));
        column()->addWidget(text);
    }
    column()->setSpacing(4);
    // Dividers go between entries only, so three entries get two. The position in the list is the
    // index reported to the callback, and it is captured by value because the loop variable is
    // gone when the click comes.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0)
            column()->addWidget(divider(this));
        auto* button = new EntryButton(entries[i], this);
        const int index = int(i);
        connect(button, &QAbstractButton::clicked, this, [this, index] { choose(index); });
        column()->addWidget(button);
        entries_.push_back(button);
    }
}

StatsChoiceSheet::~StatsChoiceSheet() = default;

// The index must be stored before accept(), because done() reads it while the sheet closes.
void StatsChoiceSheet::choose(int index)
{
    chosen_ = index;
    accept();
}

// The callback is moved into a local before it runs, so a second done() finds answer_ empty, and
// the callable survives even if it destroys this sheet. A result other than Accepted yields no
// index.
void StatsChoiceSheet::done(int result)
{
    BottomSheet::done(result);
    // Exactly once, whatever closed the sheet.
    if (Answer answer = std::exchange(answer_, nullptr))
        answer(result == QDialog::Accepted ? chosen_ : std::nullopt);
}

namespace StatsExportIcons {

// A frame with two lines each way gives three columns, 12 units wide each, and three rows.
QIcon grid()
{
    return painted([](QPainter& p) {
        p.setPen(QPen(QColor(0x2E, 0x7D, 0x32), 3.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(8, 10, 36, 32), 4, 4);
        p.drawLine(QPointF(8, 21), QPointF(44, 21));
        p.drawLine(QPointF(8, 31), QPointF(44, 31));
        p.drawLine(QPointF(20, 10), QPointF(20, 42));
        p.drawLine(QPointF(32, 10), QPointF(32, 42));
    });
}

// The outline has its top right corner cut off; the filled band starts 6 units left of the sheet
// so that it overlaps the edge.
QIcon pdf()
{
    return painted([](QPainter& p) {
        const QColor red(0xC6, 0x28, 0x28);
        QPainterPath sheet;
        sheet.moveTo(12, 6);
        sheet.lineTo(32, 6);
        sheet.lineTo(42, 16);
        sheet.lineTo(42, 46);
        sheet.lineTo(12, 46);
        sheet.closeSubpath();
        p.setPen(QPen(red, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(sheet);
        p.fillRect(QRectF(6, 22, 30, 14), red);
        QFont f;
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(6, 22, 30, 14), Qt::AlignCenter, QStringLiteral("PDF"));
    });
}

QIcon image()
{
    return painted([](QPainter& p) {
        const QColor blue(0x15, 0x65, 0xC0);
        p.setPen(QPen(blue, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawRoundedRect(QRectF(7, 9, 38, 34), 4, 4);
        p.setBrush(blue);
        p.drawPolygon(QPolygonF({ QPointF(12, 38), QPointF(22, 24), QPointF(29, 32), QPointF(33, 27), QPointF(40, 38) }));
        p.drawEllipse(QPointF(34, 17), 3.5, 3.5);
    });
}

// Unlike grid(), this has row lines only, so the two icons stay distinguishable.
QIcon table()
{
    return painted([](QPainter& p) {
        const QColor ink(0x45, 0x5A, 0x64);
        p.setPen(QPen(ink, 3.5));
        p.drawRect(QRectF(8, 10, 36, 32));
        for (int y : { 20, 30 })
            p.drawLine(QPointF(8, y), QPointF(44, y));
    });
}

// The three bars share a bottom edge at y = 44 (28 + 16, 18 + 26, 8 + 36); keep each sum when
// changing a height.
QIcon insights()
{
    return painted([](QPainter& p) {
        const QColor amber(0xF5, 0x7C, 0x00);
        p.setPen(Qt::NoPen);
        p.setBrush(amber);
        p.drawRect(QRectF(9, 28, 8, 16));
        p.drawRect(QRectF(22, 18, 8, 26));
        p.drawRect(QRectF(35, 8, 8, 36));
    });
}

} // namespace StatsExportIcons
