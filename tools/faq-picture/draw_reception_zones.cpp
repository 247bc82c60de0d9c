// Draws assets/faq/reception_zones.webp, the picture under the reception ratings
// answer of the help page: a half court seen from above with the net at the top,
// the six zones, and where a received ball lands for each rating (# within a metre
// of the setting spot, + and ! within three metres, - anywhere else in the own
// court, / over the net, = out or on the floor). It carries no words, so it serves
// every language.
//
// Build and run once from the repository root (needs Qt's WebP image plugin):
//   g++ -std=c++20 -fPIC tools/faq-picture/draw_reception_zones.cpp -o /tmp/draw_reception_zones \
//       $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/draw_reception_zones assets/faq/reception_zones.webp
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

constexpr qreal kMetre = 30;  // logical pixels per metre
constexpr qreal kScale = 2;   // drawn at twice the size it is shown
const QRectF kOwnCourt(35, 55, 9 * kMetre, 9 * kMetre);
const QRectF kOppositeCourt(35, 10, 9 * kMetre, 45);
const QPointF kSettingSpot(35 + 5.5 * kMetre, 55 + 1.0 * kMetre);

QColor rgb(QRgb value, int alpha = 255)
{
    QColor c = QColor::fromRgb(value);
    c.setAlpha(alpha);
    return c;
}

void chip(QPainter& p, const QPointF& centre, const QString& text, const QColor& ink)
{
    QFont font(QStringLiteral("Roboto"));
    font.setPixelSize(15);
    font.setBold(true);
    p.setFont(font);
    const qreal width = 14 + QFontMetricsF(font).horizontalAdvance(text);
    const QRectF box(centre.x() - width / 2, centre.y() - 12, width, 24);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(box, 12, 12);
    p.setPen(ink);
    p.drawText(box, Qt::AlignCenter, text);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.webp\n", argv[0]);
        return 2;
    }
    QImage image(QSize(340, 340) * kScale, QImage::Format_ARGB32_Premultiplied);
    image.fill(rgb(0xFFEBEE));  // outside the court: the ball is lost (=)
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kScale, kScale);

    // Out of play, hatched in the error colour.
    p.setPen(QPen(rgb(0xC62828, 40), 6));
    for (int x = -340; x < 340; x += 16)
        p.drawLine(QPointF(x, 340), QPointF(x + 340, 0));

    // Over the net (/): the opponent's court.
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0xE0E0E0));
    p.drawRect(kOppositeCourt);

    // Own court, negative (-) unless nearer the setting spot.
    p.setBrush(rgb(0xFFE0B2));
    p.drawRect(kOwnCourt);
    p.save();
    p.setClipRect(kOwnCourt);
    p.setBrush(rgb(0xC8E6C9));  // within 3 m: + and !
    p.drawEllipse(kSettingSpot, 3 * kMetre, 3 * kMetre);
    p.setPen(QPen(rgb(0x66BB6A), 1.5, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(kSettingSpot, 2 * kMetre, 2 * kMetre);
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0x2E7D32));  // within 1 m: #
    p.drawEllipse(kSettingSpot, 1 * kMetre, 1 * kMetre);
    p.restore();

    // Zones 4 3 2 at the net, 5 6 1 behind the attack line.
    QFont zoneFont(QStringLiteral("Roboto"));
    zoneFont.setPixelSize(26);
    zoneFont.setBold(true);
    p.setFont(zoneFont);
    p.setPen(rgb(0x37474F, 60));
    const int zones[2][3] = {{4, 3, 2}, {5, 6, 1}};
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
            const qreal top = row == 0 ? kOwnCourt.top() : kOwnCourt.top() + 3 * kMetre;
            const qreal height = row == 0 ? 3 * kMetre : 6 * kMetre;
            const QRectF cell(kOwnCourt.left() + col * 3 * kMetre, top, 3 * kMetre, height);
            p.drawText(cell.adjusted(0, row == 0 ? 0 : 40, 0, 0), Qt::AlignCenter, QString::number(zones[row][col]));
        }

    // Lines: the court, the attack line, the net.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 3));
    p.drawRect(kOwnCourt);
    p.drawRect(kOppositeCourt);
    p.setPen(QPen(Qt::white, 2, Qt::DashLine));
    p.drawLine(QPointF(kOwnCourt.left(), kOwnCourt.top() + 3 * kMetre),
               QPointF(kOwnCourt.right(), kOwnCourt.top() + 3 * kMetre));
    p.setPen(QPen(rgb(0x263238), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(kOwnCourt.left() - 12, kOwnCourt.top()), QPointF(kOwnCourt.right() + 12, kOwnCourt.top()));

    // The serve that comes in from the far side.
    const QPointF serveFrom(kOwnCourt.left() + 1.5 * kMetre, kOppositeCourt.top() + 8);
    const QPointF serveTo(kOwnCourt.left() + 2.2 * kMetre, kOwnCourt.top() + 7 * kMetre);
    QPainterPath serve(serveFrom);
    serve.quadTo(QPointF(serveFrom.x() - 10, (serveFrom.y() + serveTo.y()) / 2), serveTo);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(rgb(0x1565C0, 170), 2, Qt::DotLine, Qt::RoundCap));
    p.drawPath(serve);
    p.setPen(QPen(rgb(0x263238), 1.5));
    p.setBrush(rgb(0xFFCA28));
    p.drawEllipse(serveTo, 8, 8);

    // The ratings where their balls land.
    chip(p, kSettingSpot + QPointF(0, 0), QStringLiteral("#"), rgb(0x2E7D32));
    chip(p, kSettingSpot + QPointF(-2.1 * kMetre, 1.5 * kMetre), QStringLiteral("+  !"), rgb(0x2E7D32));
    chip(p, QPointF(kOwnCourt.center().x() + 2.5 * kMetre, kOwnCourt.bottom() - 1.5 * kMetre), QStringLiteral("-"),
         rgb(0xEF6C00));
    chip(p, QPointF(kOppositeCourt.center().x(), kOppositeCourt.center().y()), QStringLiteral("/"), rgb(0x616161));
    chip(p, QPointF(kOwnCourt.right() + 17, kOwnCourt.bottom() - 2 * kMetre), QStringLiteral("="), rgb(0xC62828));
    p.end();

    if (!image.save(QString::fromLocal8Bit(argv[1]), "WEBP", 90)) {
        std::fprintf(stderr, "could not write %s (is the WebP image plugin installed?)\n", argv[1]);
        return 1;
    }
    return 0;
}
