/*
 * Lays a calendar plan out as a picture and paints it. The constructor computes the positions once
 * and fills draws_, a queue of painting closures that paint() replays in order. The layout helpers
 * queue their drawings and return the height they used, which moves the constructor's y down to
 * the next block. Queue order is stacking order, so a background whose height is known only after
 * its contents is inserted in front of them. runs_ records laid out texts with their box and pixel
 * size, and size_ is set last, once the final y is known.
 */
#include "logic/calendar/CalendarPlanPicture.h"

#include "core/AppIcon.h"
#include "l10n/AppLocalizations.h"
#include "logic/calendar/CalendarDateTexts.h"
#include "logic/calendar/CalendarDays.h"
#include "logic/calendar/EventLook.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr QRgb kPage = 0xFFF5F6FA;
constexpr QRgb kHeader = 0xFF263238;
constexpr QRgb kPillToday = 0xFF263238;
constexpr QRgb kPillDay = 0xFF455A64;
constexpr QRgb kAmber = 0xFFFFC107;
constexpr QRgb kBlueGrey = 0xFF607D8B;
constexpr QRgb kDetail = 0xFF546E7A;
constexpr qreal kPad = 16;
constexpr qreal kDayGap = 16;
constexpr qreal kColumnGap = 6;
constexpr qreal kTileGap = 6;

// The product's signature: its name and the full form of the acronym, the same in
// every language.
const QString kSignature = QStringLiteral("Volley K.E.L.M. \u00B7 Kelmwerk");
const QString kBrand = QStringLiteral("VOLLEY KELM");

QFont font(qreal pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont f;
    // Qt refuses a pixel size of zero or less, hence the lower bound of 1.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setWeight(weight);
    return f;
}

// The text broken into at most `maxLines` lines of the width, the last cut with an
// ellipsis when the text goes on.
QStringList wrapped(const QString& text, const QFont& f, qreal width, int maxLines)
{
    QStringList lines;
    const QFontMetricsF metrics(f);
    // Each line break of the text starts a layout of its own, but `lines` counts across all of
    // them, so the limit holds for the whole text.
    for (const QString& paragraph : text.split(u'\n')) {
        QTextLayout layout(paragraph, f);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // Setting the width is what breaks the line; its start and length mean nothing before
            // that.
            line.setLineWidth(width);
            // The last permitted line takes all that is left of the paragraph, and eliding
            // shortens it only when it does not fit. With maxLines 1 this already applies to the
            // first line.
            if (int(lines.size()) == maxLines - 1) {
                const QString rest = paragraph.mid(line.textStart());
                lines << metrics.elidedText(rest, Qt::ElideRight, width);
                break;
            }
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        if (int(lines.size()) >= maxLines)
            break;
    }
    if (int(lines.size()) == maxLines) {
        // A cut that fell between paragraphs still says that the text goes on.
        const QString joined = lines.join(u' ');
        // Fewer characters than the simplified text means that something was left out. "A\nB" with
        // one line gives "A", 1 against 3 characters, and becomes "A …". The test on the last
        // character prevents a second ellipsis. The text is copied because replace() changes a
        // string in place.
        if (joined.size() < QString(text).replace(u'\n', u' ').simplified().size() && !lines.last().endsWith(u'\u2026'))
            lines.last() = metrics.elidedText(lines.last() + QStringLiteral(" \u2026"), Qt::ElideRight, width);
    }
    return lines;
}

} // namespace

CalendarPlanPicture::CalendarPlanPicture(
    const CalendarPlan& plan, int width, const QDate& today, const AppLocalizations& t)
    : today_(today)
{
    const qreal w = width;
    // Stays first in the queue: layHeader counts on it at position 0. The height is read from
    // size_ when painting, as it is unknown here, so the closure holds `this` and needs the
    // picture to stay where it was built.
    draws_.push_back([w, this](QPainter& p) { p.fillRect(QRectF(0, 0, w, size_.height()), QColor::fromRgba(kPage)); });
    qreal y = layHeader(plan, w, t);
    y += kPad;
    const qreal inner = w - 2 * kPad;
    const QList<CalendarDays::DayGroup> groups = CalendarDays::groupByDay(plan.events);

    if (plan.period == CalendarPlan::Period::month) {
        // The map orders the weeks by their Monday and holds only weeks with events, so an empty
        // week gets no row. The pointers lead into `groups`, which must stay unchanged while they
        // are used.
        std::map<QDate, QList<const CalendarDays::DayGroup*>> weeks;
        for (const CalendarDays::DayGroup& group : groups)
            weeks[CalendarDays::mondayOf(group.day)].append(&group);
        // Seven columns share what six gaps leave: at a width of 480, inner is 448 and a column
        // (448 - 36) / 7, about 58.9.
        const qreal column = (inner - 6 * kColumnGap) / 7;
        bool first = true;
        for (const auto& [monday, days] : weeks) {
            if (!first) {
                y += 10;
                const qreal lineY = y;
                draws_.push_back([lineY, inner](QPainter& p) {
                    QColor c = QColor::fromRgba(kBlueGrey);
                    c.setAlphaF(0.18);
                    p.fillRect(QRectF(kPad, lineY, inner, 1), c);
                });
                y += 1 + 10;
            }
            first = false;
            weekRows_ << monday;
            qreal rowBottom = y;
            // All seven days get a header, including days without events and days of a
            // neighbouring month at the edges.
            for (int i = 0; i < 7; ++i) {
                const QDate day = monday.addDays(i);
                shownDays_ << day;
                const qreal x = kPad + i * (column + kColumnGap);
                // cy runs down this column alone; y stays at the top of the row for the other six.
                qreal cy = y + layDayHeader(day, true, x, y, column, t);
                for (const CalendarDays::DayGroup* group : days) {
                    if (group->day != day)
                        continue;
                    for (const ScheduleEvent& e : group->events) {
                        cy += 4;
                        cy += layTile(e, true, x, cy, column, t);
                    }
                }
                // The tallest column decides where the next week starts, so that no tile runs into
                // it.
                rowBottom = std::max(rowBottom, cy);
            }
            y = rowBottom;
        }
    } else {
        bool first = true;
        for (const CalendarDays::DayGroup& group : groups) {
            if (!first)
                y += kDayGap;
            first = false;
            // Unlike the month form, this one shows only days that have events.
            shownDays_ << group.day;
            y += layDayHeader(group.day, false, kPad, y, inner, t);
            for (const ScheduleEvent& e : group.events) {
                y += kTileGap;
                y += layTile(e, false, kPad, y, inner, t);
            }
        }
    }

    // The signature, centred under the body.
    y += 18;
    const QFont signatureFont = font(10);
    const qreal signatureWidth = QFontMetricsF(signatureFont).horizontalAdvance(kSignature);
    // The 15 is the icon's 11 plus a gap of 4, so icon and text are centred as one piece.
    const qreal left = (w - signatureWidth - 15) / 2;
    const qreal signatureY = y;
    draws_.push_back([=](QPainter& p) {
        AppIcon::paint(p, QRectF(left, signatureY + 1, 11, 11), AppIconKind::volleyball, QColor::fromRgba(kBlueGrey));
        p.setFont(signatureFont);
        p.setPen(QColor::fromRgba(kBlueGrey));
        p.drawText(QRectF(left + 15, signatureY, signatureWidth + 2, 14), Qt::AlignLeft | Qt::AlignVCenter, kSignature);
    });
    runs_.push_back({ kSignature, QRectF(left + 15, signatureY, signatureWidth, 14), 10 });
    y += 14 + kPad;
    // Rounded up to a whole height so that the bottom edge is not cut off.
    size_ = QSizeF(w, std::ceil(y));
}

// Queues one drawing and one run for each wrapped line and returns the height of the lines
// actually used, not of maxLines. The closures copy what they need, since they run long after this
// call.
qreal CalendarPlanPicture::layText(
    const QString& text, const QFont& f, const QColor& color, qreal x, qreal y, qreal width, int maxLines)
{
    const QStringList lines = wrapped(text, f, width, maxLines);
    const qreal lineHeight = QFontMetricsF(f).height();
    for (int i = 0; i < lines.size(); ++i) {
        const QRectF box(x, y + i * lineHeight, width, lineHeight);
        const QString line = lines[i];
        draws_.push_back([=](QPainter& p) {
            p.setFont(f);
            p.setPen(color);
            p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, line);
        });
        runs_.push_back({ line, box, qreal(f.pixelSize()) });
    }
    return lines.size() * lineHeight;
}

// Lays the header from the top of the picture and returns its full height with the lower padding,
// which is where the body starts.
qreal CalendarPlanPicture::layHeader(const CalendarPlan& plan, qreal w, const AppLocalizations& t)
{
    const qreal inner = w - 2 * kPad;
    qreal y = kPad;
    QColor soft(Qt::white);
    soft.setAlphaF(0.6);
    // The brand line.
    QFont brand = font(10, QFont::Bold);
    brand.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    const qreal brandY = y;
    draws_.push_back([=](QPainter& p) {
        AppIcon::paint(p, QRectF(kPad, brandY, 13, 13), AppIconKind::volleyball, soft);
        p.setFont(brand);
        p.setPen(soft);
        p.drawText(QRectF(kPad + 18, brandY - 1, inner - 18, 15), Qt::AlignLeft | Qt::AlignVCenter, kBrand);
    });
    y += 15 + 6;
    y += layText(plan.title, font(22, QFont::Black), Qt::white, kPad, y, inner, 2);
    y += 6;
    // The plan's label and the number of events in an amber pill.
    const QFont labelFont = font(12);
    const QFont pillFont = font(11, QFont::Bold);
    const QString count = t.dataEventCount(int(plan.events.size()));
    const qreal pillWidth = QFontMetricsF(pillFont).horizontalAdvance(count) + 16;
    // The count pill is measured first and keeps its full width; the label is elided into what
    // remains after a gap of 10, and a very wide count leaves it 0 rather than a negative width.
    const qreal labelWidth = std::max<qreal>(0, inner - pillWidth - 10);
    const QString label = QFontMetricsF(labelFont).elidedText(plan.label, Qt::ElideRight, labelWidth);
    const qreal rowY = y;
    draws_.push_back([=](QPainter& p) {
        p.setFont(labelFont);
        p.setPen(soft);
        p.drawText(QRectF(kPad, rowY, labelWidth, 20), Qt::AlignLeft | Qt::AlignVCenter, label);
        // Measured on the elided label, so the pill follows a short label directly instead of
        // standing at the right edge.
        const qreal pillX = kPad + QFontMetricsF(labelFont).horizontalAdvance(label) + 10;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(kAmber));
        p.drawRoundedRect(QRectF(pillX, rowY, pillWidth, 20), 10, 10);
        p.setFont(pillFont);
        p.setPen(QColor::fromRgba(kHeader));
        p.drawText(QRectF(pillX, rowY, pillWidth, 20), Qt::AlignCenter, count);
    });
    runs_.push_back({ label, QRectF(kPad, rowY, labelWidth, 20), 12 });
    runs_.push_back({ count, QRectF(kPad, rowY, pillWidth, 20), 11 });
    y += 20 + kPad;
    // Known only now, because the title may take one or two lines. The band goes in at position 1:
    // above the page fill at 0 and below everything the header has queued.
    const qreal height = y;
    // Drawn under the header's texts, which were queued before it.
    draws_.insert(draws_.begin() + 1, [w, height](QPainter& p) {
        p.fillRect(QRectF(0, 0, w, height), QColor::fromRgba(kHeader));
    });
    return y;
}

// Compact is the month column's form, with a short date and small type; the other form writes the
// full day label. Returns the height of the pill.
qreal CalendarPlanPicture::layDayHeader(
    const QDate& day, bool compact, qreal x, qreal y, qreal width, const AppLocalizations& t)
{
    QString text;
    if (!compact)
        text = CalendarDateTexts::dayLabel(day, today_, false, t);
    else if (day == today_)
        text = t.calTodayDate(CalendarDateTexts::format(day, "Md", t));
    else
        text = CalendarDays::cap(CalendarDateTexts::format(day, "MMMEd", t));
    const QFont f = font(compact ? 9 : 11, QFont::Bold);
    const QFontMetricsF metrics(f);
    const qreal padX = compact ? 3 : 12;
    const qreal height = metrics.height() + (compact ? 4 : 8);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, width - 2 * padX);
    // In a column the pill fills the width so that the seven line up. In a list it fits its text:
    // 90 of text with 12 on both sides gives 114, never more than the width.
    const qreal pillWidth = compact ? width : std::min(width, metrics.horizontalAdvance(shown) + 2 * padX);
    const QColor fill = QColor::fromRgba(day == today_ ? kPillToday : kPillDay);
    const QRectF box(x, y, pillWidth, height);
    draws_.push_back([=](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, height / 2, height / 2);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(box.adjusted(padX, 0, -padX, 0), Qt::AlignVCenter | (compact ? Qt::AlignHCenter : Qt::AlignLeft), shown);
    });
    runs_.push_back({ shown, box, qreal(f.pixelSize()) });
    return height;
}

// Lays one event as a card and returns its height. cy moves down with each line that has something
// to show, so the card's size is known only at the end.
qreal CalendarPlanPicture::layTile(
    const ScheduleEvent& e, bool compact, qreal x, qreal y, qreal width, const AppLocalizations& t)
{
    const qreal border = compact ? 3 : 3.5;
    const qreal pad = compact ? 3 : 10;
    const qreal textX = x + border + pad;
    // A list tile 328 wide keeps 328 - 3.5 - 20 = 304.5 for text. The floor of 8 keeps the width
    // positive in a very narrow column.
    const qreal textWidth = std::max<qreal>(8, width - border - 2 * pad);
    const QColor typeColor = EventLook::typeColor(e);
    const QFont labelFont = font(compact ? 9 : 12, QFont::Bold);
    const QFont bodyFont = font(compact ? 9 : 11);
    const QColor detail = QColor::fromRgba(kDetail);
    const qreal iconSide = compact ? 9 : 13;
    // Where the card will be inserted later. An index is kept, not an iterator, because queueing
    // more drawings may move the vector's storage.
    const std::size_t background = draws_.size();
    qreal cy = y + pad;

    // The type and, on a normal tile, the times on the same line.
    QString time;
    // An end time is shown only together with a start time.
    if (e.startTime) {
        time = *e.startTime;
        if (e.endTime)
            time += (compact ? QStringLiteral("\u2013") : QStringLiteral(" \u2013 ")) + *e.endTime;
    }
    const QFontMetricsF labelMetrics(labelFont);
    // Zero also means that no time stands on the label's line: a compact tile puts it on a line of
    // its own below.
    const qreal timeWidth = compact || time.isEmpty() ? 0 : labelMetrics.horizontalAdvance(time) + 6;
    // Icon, gap and time are taken off before eliding, so a long label ends before the time at the
    // right edge.
    const QString label = labelMetrics.elidedText(
        EventLook::label(e, t), Qt::ElideRight, std::max<qreal>(4, textWidth - iconSide - 4 - timeWidth));
    const qreal lineHeight = labelMetrics.height();
    const AppIconKind icon = EventLook::typeIcon(e.type);
    const qreal labelY = cy;
    draws_.push_back([=](QPainter& p) {
        AppIcon::paint(p, QRectF(textX, labelY + (lineHeight - iconSide) / 2, iconSide, iconSide), icon, typeColor);
        p.setFont(labelFont);
        p.setPen(typeColor);
        p.drawText(QRectF(textX + iconSide + 4, labelY, textWidth - iconSide - 4, lineHeight),
            Qt::AlignLeft | Qt::AlignVCenter, label);
        if (timeWidth > 0) {
            p.setPen(QColor::fromRgba(kBlueGrey));
            p.drawText(QRectF(textX, labelY, textWidth, lineHeight), Qt::AlignRight | Qt::AlignVCenter, time);
        }
    });
    runs_.push_back({ label, QRectF(textX + iconSide + 4, labelY, textWidth, lineHeight), qreal(labelFont.pixelSize()) });
    if (timeWidth > 0)
        runs_.push_back({ time, QRectF(textX + textWidth - timeWidth, labelY, timeWidth, lineHeight),
            qreal(labelFont.pixelSize()) });
    cy += lineHeight;
    // The 1 is the gap above the time: it shifts the text's position and is counted again in the
    // advance, so the two must change together.
    if (compact && !time.isEmpty())
        cy += 1 + layText(time, font(9), QColor::fromRgba(kBlueGrey), textX, cy + 1, textWidth, 1);

    // Absent or empty text returns before the gap of 2 is added, so it leaves no blank line.
    // Capturing by reference is fine as the lambda is used only during this call; the drawings it
    // queues copy their values.
    auto line = [&](const std::optional<QString>& text, std::optional<AppIconKind> lineIcon, int maxLines) {
        if (!text || text->isEmpty())
            return;
        cy += 2;
        qreal left = textX;
        qreal room = textWidth;
        if (lineIcon) {
            const qreal side = compact ? 8 : 11;
            const qreal iconY = cy + (QFontMetricsF(bodyFont).height() - side) / 2;
            const AppIconKind kind = *lineIcon;
            draws_.push_back([=](QPainter& p) {
                AppIcon::paint(p, QRectF(textX, iconY, side, side), kind, detail);
            });
            // The start moves right and the room shrinks by the same amount, which keeps the right
            // edge in place.
            left += side + 3;
            room -= side + 3;
        }
        cy += layText(*text, bodyFont, detail, left, cy, std::max<qreal>(4, room), maxLines);
    };
    // Which field names the place depends on the event type; for the remaining types it stays
    // empty and the line is skipped.
    std::optional<QString> place;
    if (e.type == EventType::training || e.type == EventType::weights)
        place = e.gymName;
    else if (e.type == EventType::match)
        place = e.matchGymName;
    line(place, AppIconKind::home, 1);
    if (e.type == EventType::match) {
        line(e.opponent ? std::optional(t.calVs(*e.opponent)) : std::nullopt, std::nullopt, 1);
        line(e.matchCode ? std::optional(t.calMatchCode(*e.matchCode)) : std::nullopt, std::nullopt, 1);
    }
    line(e.meetingTime ? std::optional(t.calMeeting(*e.meetingTime)) : std::nullopt, std::nullopt, 1);
    // The limit keeps long notes from stretching the tile, and with it the whole week row of a
    // month plan.
    line(e.notes, std::nullopt, compact ? 2 : 4);
    cy += pad;

    const QRectF card(x, y, width, cy - y);
    const qreal radius = compact ? 6 : 10;
    // Put in at the remembered position, the card lies over earlier drawings but under this tile's
    // own texts, which were queued after that point.
    draws_.insert(draws_.begin() + std::ptrdiff_t(background), [=](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 14));
        // A faint copy one unit lower shows below the white card as its shadow.
        p.drawRoundedRect(card.translated(0, 1), radius, radius);
        QPainterPath shape;
        shape.addRoundedRect(card, radius, radius);
        p.fillPath(shape, Qt::white);
        p.save();
        // The clip rounds the coloured stripe's left corners with the card. Without the restore it
        // would also cut off the drawings that follow.
        p.setClipPath(shape);
        p.fillRect(QRectF(card.left(), card.top(), border, card.height()), typeColor);
        p.restore();
    });
    return cy - y;
}

// Replays the queue inside one save and restore, so the caller's painter gets its state back.
// Between closures nothing is reset: pen, brush and font carry over, so a new drawing has to set
// the ones it uses, as the present text drawings do.
void CalendarPlanPicture::paint(QPainter& painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const Draw& draw : draws_)
        draw(painter);
    painter.restore();
}
