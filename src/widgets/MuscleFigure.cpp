/*
 * Parses the outline texts kept here into painter paths and finds the muscle zone under a point.
 * Each text goes through parsePath, a small command reader that throws on an unknown command or an
 * incomplete group of numbers. The accessors keep their results in function-local statics and hand
 * out references, so the texts are parsed on first use. hit searches the same lists that zones
 * returns, last entry first, so the order of the zone table decides which muscle answers where
 * zones overlap.
 */
#include "widgets/MuscleFigure.h"

#include <QRegularExpression>
#include <QStringList>
#include <array>

namespace {

// The outline starts at (100, 64) and ends at (100, 205), so Z closes it along the mirror axis and
// the two halves meet there. The inner leg stays off the axis: x = 110 at y = 380 mirrors to 90,
// which leaves 20 units between the legs.
const char16_t kBody[] = u"M100 64 L108 64 C122 70 142 76 150 84 L152 130 C150 150 140 172 138 190 "
                         u"C140 215 140 245 136 280 C134 310 134 345 130 380 L132 408 C138 412 142 420 138 426 "
                         u"L110 426 C108 418 110 412 112 408 L110 380 C108 345 106 310 104 280 "
                         u"C103 250 103 225 100 205 Z";
// The inner edge starts at x = 148 while the trunk's side runs at 150 to 152, so arm and trunk
// overlap at the shoulder instead of leaving a gap.
const char16_t kArm[] = u"M148 86 C164 82 178 92 180 108 C182 130 184 160 188 192 C190 204 190 214 184 216 "
                        u"C178 218 176 208 174 198 C168 176 160 150 152 124 C150 110 148 98 148 86 Z";

// Zones shared by both views or mirrored between them (the upper arm is the biceps
// seen from the front and the triceps seen from the back).
const char16_t kShoulders[] = u"M151 92 C161 89 172 93 176 104 C178 114 175 121 169 124 "
                              u"C163 115 157 107 151 101 Z";
const char16_t kUpperArm[] = u"M154 106 C162 102 172 106 176 116 C178 127 178 138 177 147 "
                             u"C171 150 165 146 161 138 C158 127 156 116 154 106 Z";
const char16_t kForearms[] = u"M165 156 C172 154 180 156 184 162 C186 174 187 184 186 191 "
                             u"C182 194 178 192 176 190 C173 178 169 166 165 156 Z";

// One row serves both views; muscle is the id that hit returns for either of them.
struct ZoneText {
    const char16_t* muscle;
    const char16_t* front; // nullptr: no zone in this view
    const char16_t* back;
};

// Drawing order. Front and back zones of one muscle cover the same place of the body.
const ZoneText kZones[] = {
    { u"chest", u"M102 86 C118 80 136 82 148 92 C148 108 134 118 116 116 C108 114 102 108 102 100 Z", nullptr },
    { u"shoulders", kShoulders, kShoulders },
    { u"traps", u"M104 66 L110 66 C120 71 130 75 139 79 C128 81 116 79 104 74 Z",
        u"M101 66 L110 66 C122 72 136 78 144 85 C132 94 116 110 101 132 Z" },
    { u"back", nullptr,
        u"M114 112 C126 101 140 95 150 94 L151 128 C149 146 142 162 134 174 C124 172 114 166 108 158 "
        u"C108 140 110 124 114 112 Z" },
    { u"lowerBack", nullptr, u"M102 150 C108 160 120 170 134 177 C136 184 137 190 137 196 L102 198 Z" },
    { u"abs", u"M102 120 L119 120 C121 140 120 160 116 176 L102 180 Z", nullptr },
    { u"biceps", kUpperArm, nullptr },
    { u"triceps", nullptr, kUpperArm },
    { u"forearms", kForearms, kForearms },
    { u"glutes", nullptr,
        u"M102 200 L137 200 C140 212 140 224 137 234 C126 242 112 240 104 232 C103 222 102 210 102 200 Z" },
    { u"quadriceps", u"M110 214 C119 206 132 204 138 212 C140 236 138 258 134 272 C126 276 117 274 112 268 "
                     u"C110 250 110 232 110 214 Z",
        nullptr },
    { u"adductors", u"M101 207 C104 212 107 220 108.5 230 C109 242 108 254 106 264 C104 250 103 228 101 207 Z",
        nullptr },
    { u"hamstrings", nullptr,
        u"M106 242 C116 247 128 247 137 240 C138 254 136 267 134 276 C124 280 113 278 107 272 "
        u"C106 262 106 252 106 242 Z" },
    { u"calves", nullptr,
        u"M107 292 C115 287 126 287 134 294 C134 316 132 335 128 349 C120 354 113 352 110 346 "
        u"C107 330 107 310 107 292 Z" },
};

// Open strokes without Z, meant for a pen and not for filling. The midline at x = 101 mirrors to
// 99, so it shows as a close pair of lines.
const char16_t* const kFrontDetails[] = {
    u"M101 120 L101 180", // the abdominal midline
    u"M103 137 L119 137", u"M103 153 L119 153", u"M103 168 L117 168", // abdominal cross lines
    u"M101 84 L101 116", // the sternum
    u"M104 115 C116 121 134 116 146 104", // lower chest edge
    u"M116 282 C121 287 128 287 133 283", // knee
    u"M162 146 C167 151 174 152 180 150", // elbow crease
};

const char16_t* const kBackDetails[] = {
    u"M101 68 L101 186", // the spine
    u"M114 96 C124 92 134 96 136 108 C132 118 120 121 114 114", // shoulder blade
    u"M106 124 C112 130 120 132 128 130", // lower edge of the shoulder blade
    u"M102 236 C114 243 128 241 136 233", // buttock fold
    u"M110 283 C118 287 128 287 134 283", // back of the knee
    u"M120 298 L120 338", // the two heads of the calf
};

QPainterPath parsed(const char16_t* text)
{
    return MuscleFigure::parsePath(QString::fromUtf16(text));
}

// The arrays arrive as bare pointers, so the caller passes std::size of the same array as count.
QList<QPainterPath> parsedAll(const char16_t* const* texts, size_t count)
{
    QList<QPainterPath> paths;
    for (size_t i = 0; i < count; ++i)
        paths.append(parsed(texts[i]));
    return paths;
}

// Skipping absent zones keeps the table's order but shifts the positions: entry 2 is traps in the
// front list and back in the back list. Match zones across views by muscle, not by index.
QList<MuscleFigure::Zone> buildZones(MuscleFigure::View view)
{
    QList<MuscleFigure::Zone> zones;
    for (const ZoneText& zone : kZones) {
        const char16_t* text = view == MuscleFigure::View::front ? zone.front : zone.back;
        if (text)
            zones.append({ QString::fromUtf16(zone.muscle), parsed(text) });
    }
    return zones;
}

} // namespace

// Works as a small state machine: a letter sets the running command, numbers pile up until that
// command has enough, then one segment is added. "M0 0 10 0 10 5" becomes a move to (0, 0) and
// lines to (10, 0) and (10, 5).
QPainterPath MuscleFigure::parsePath(const QString& text)
{
    // Spaces and commas match neither alternative and just separate tokens. A decimal needs a
    // digit before its point, so write 0.5 and not .5.
    static const QRegularExpression token(QStringLiteral("[A-Za-z]|-?\\d+(?:\\.\\d+)?"));
    QPainterPath path;
    // The default odd-even rule would cut holes where an outline crosses itself.
    path.setFillRule(Qt::WindingFill);
    QString command;
    QList<qreal> numbers;
    // Asked only for M, L and C, since the check before it refuses numbers under other commands.
    auto needed = [](const QString& c) { return c == u"C" ? 6 : 2; };
    auto refuse = [](const QString& c) { throw PathError(("Comando non gestito: " + c).toStdString()); };

    for (auto it = token.globalMatch(text); it.hasNext();) {
        const QString t = it.next().captured();
        if (t.front().isLetter()) {
            // Complete groups are cleared as they are drawn, so leftovers here mean the previous
            // command was cut short, as in "C1 2 3 L".
            if (!numbers.isEmpty())
                throw PathError(("Numeri incompleti per " + command).toStdString());
            command = t;
            if (command == u"Z")
                path.closeSubpath();
            else if (command != u"M" && command != u"L" && command != u"C")
                refuse(command);
            continue;
        }
        // Catches numbers before the first command, when command is still empty, and numbers after
        // Z, which takes none.
        if (command != u"M" && command != u"L" && command != u"C")
            refuse(command);
        numbers.append(t.toDouble());
        if (numbers.size() < needed(command))
            continue;
        if (command == u"M") {
            path.moveTo(numbers[0], numbers[1]);
            command = QStringLiteral("L"); // further pairs draw lines
        } else if (command == u"L") {
            path.lineTo(numbers[0], numbers[1]);
        } else {
            path.cubicTo(numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]);
        }
        // The command stays in force, so twelve numbers after one C give two joined curves.
        numbers.clear();
    }
    // No letter follows the last group, so the check inside the loop cannot catch a shortfall at
    // the end of the text.
    if (!numbers.isEmpty())
        throw PathError(("Numeri incompleti per " + command).toStdString());
    return path;
}

const QPainterPath& MuscleFigure::bodyOutline()
{
    static const QPainterPath path = parsed(kBody);
    return path;
}

const QPainterPath& MuscleFigure::armOutline()
{
    static const QPainterPath path = parsed(kArm);
    return path;
}

const QList<MuscleFigure::Zone>& MuscleFigure::zones(View view)
{
    // Both lists are built on the first call, whichever view is asked for. They are not changed
    // afterwards, so references to them stay valid.
    static const QList<Zone> front = buildZones(View::front);
    static const QList<Zone> back = buildZones(View::back);
    return view == View::front ? front : back;
}

const QList<QPainterPath>& MuscleFigure::details(View view)
{
    static const QList<QPainterPath> front = parsedAll(kFrontDetails, std::size(kFrontDetails));
    static const QList<QPainterPath> back = parsedAll(kBackDetails, std::size(kBackDetails));
    return view == View::front ? front : back;
}

// Zones exist for the right half only, so the point is tried as given and mirrored: (25, 170) is
// in no zone itself, but its mirror (175, 170) lies in the forearm.
std::optional<QString> MuscleFigure::hit(View view, QPointF point)
{
    const QPointF mirrored(kWidth - point.x(), point.y());
    const QList<Zone>& shown = zones(view);
    // Runs backwards because later zones lie on top. The front point (168, 115) is inside both
    // shoulders and biceps, and biceps, the later entry, is returned.
    for (auto it = shown.crbegin(); it != shown.crend(); ++it)
        if (it->path.contains(point) || it->path.contains(mirrored))
            return it->muscle;
    return std::nullopt;
}
