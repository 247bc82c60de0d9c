/*
 * Draws single-colour icons from SVG resources, as vectors or as cached pixmaps. A kind is mapped
 * to a file, the file's bytes get the wanted colour, and a renderer parsed from them is kept per
 * thread. Painting on a widget at whole pixels goes through the pixmap route, which on a miss
 * paints the vector once into a new pixmap; other targets get the vector directly. Two caches are
 * therefore at work: renderers on each thread that paints, and finished pixmaps on the main thread
 * alone.
 */
#include "core/AppIcon.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QThread>

#include <cmath>
#include <memory>

namespace {

// Gives the file's base name, to which resourcePath adds folder and suffix: exclamation becomes
// ":/icons/priority_high.svg". Each string must match a resource exactly, since a wrong one shows
// up only at run time, as an icon that is not drawn. The views point at literals, so they stay
// valid for the whole run.
QLatin1StringView fileName(AppIconKind kind)
{
    // There is no default case, so a compiler that checks enum switches can report a new kind that
    // has no file name here.
    switch (kind) {
    case AppIconKind::check: return QLatin1StringView("check");
    case AppIconKind::exclamation: return QLatin1StringView("priority_high");
    case AppIconKind::info: return QLatin1StringView("info");
    case AppIconKind::warning: return QLatin1StringView("warning");
    case AppIconKind::checkCircle: return QLatin1StringView("check_circle");
    case AppIconKind::cancel: return QLatin1StringView("cancel");
    case AppIconKind::add: return QLatin1StringView("add");
    case AppIconKind::remove: return QLatin1StringView("remove");
    case AppIconKind::close: return QLatin1StringView("close");
    case AppIconKind::expand: return QLatin1StringView("expand_more");
    case AppIconKind::collapse: return QLatin1StringView("expand_less");
    case AppIconKind::chevronRight: return QLatin1StringView("chevron_right");
    case AppIconKind::dropDown: return QLatin1StringView("arrow_drop_down");
    case AppIconKind::arrowBack: return QLatin1StringView("arrow_back");
    case AppIconKind::arrowUpward: return QLatin1StringView("arrow_upward");
    case AppIconKind::arrowDownward: return QLatin1StringView("arrow_downward");
    case AppIconKind::list: return QLatin1StringView("list");
    case AppIconKind::rows: return QLatin1StringView("table_rows");
    case AppIconKind::matrix: return QLatin1StringView("apps");
    case AppIconKind::devices: return QLatin1StringView("devices");
    case AppIconKind::editNote: return QLatin1StringView("edit_note");
    case AppIconKind::edit: return QLatin1StringView("edit");
    case AppIconKind::analytics: return QLatin1StringView("analytics");
    case AppIconKind::chart: return QLatin1StringView("bar_chart");
    case AppIconKind::trendUp: return QLatin1StringView("trending_up");
    case AppIconKind::trendDown: return QLatin1StringView("trending_down");
    case AppIconKind::timeline: return QLatin1StringView("timeline");
    case AppIconKind::trajectory: return QLatin1StringView("moving");
    // These two names differ by one letter and stand for separate files: group takes "group",
    // people takes "groups".
    case AppIconKind::group: return QLatin1StringView("group");
    case AppIconKind::people: return QLatin1StringView("groups");
    case AppIconKind::personAdd: return QLatin1StringView("person_add");
    case AppIconKind::home: return QLatin1StringView("home");
    case AppIconKind::runner: return QLatin1StringView("directions_run");
    case AppIconKind::handshake: return QLatin1StringView("handshake");
    case AppIconKind::swapHorizontal: return QLatin1StringView("swap_horiz");
    case AppIconKind::swapVertical: return QLatin1StringView("swap_vert");
    case AppIconKind::rotateLeft: return QLatin1StringView("rotate_left");
    case AppIconKind::rotateRight: return QLatin1StringView("rotate_right");
    case AppIconKind::calendar: return QLatin1StringView("calendar_today");
    case AppIconKind::eventNote: return QLatin1StringView("event_note");
    case AppIconKind::eventAvailable: return QLatin1StringView("event_available");
    case AppIconKind::history: return QLatin1StringView("history");
    case AppIconKind::clock: return QLatin1StringView("schedule");
    case AppIconKind::tune: return QLatin1StringView("tune");
    case AppIconKind::scoreboard: return QLatin1StringView("scoreboard");
    case AppIconKind::court: return QLatin1StringView("view_module");
    case AppIconKind::volleyball: return QLatin1StringView("sports_volleyball");
    case AppIconKind::shield: return QLatin1StringView("shield");
    case AppIconKind::target: return QLatin1StringView("adjust");
    case AppIconKind::calculator: return QLatin1StringView("calculate");
    case AppIconKind::percent: return QLatin1StringView("percent");
    case AppIconKind::lightning: return QLatin1StringView("bolt");
    case AppIconKind::filter: return QLatin1StringView("filter_alt");
    case AppIconKind::filterOff: return QLatin1StringView("filter_alt_off");
    case AppIconKind::layers: return QLatin1StringView("layers");
    case AppIconKind::undo: return QLatin1StringView("undo");
    case AppIconKind::touch: return QLatin1StringView("touch_app");
    case AppIconKind::tip: return QLatin1StringView("lightbulb");
    case AppIconKind::sparkle: return QLatin1StringView("auto_awesome");
    // Four kinds with related names use four files: bin is "delete", deleteForever
    // "delete_forever", deleteSweep "delete_sweep", while sweep is "cleaning_services".
    case AppIconKind::bin: return QLatin1StringView("delete");
    case AppIconKind::play: return QLatin1StringView("play_arrow");
    case AppIconKind::chatBubble: return QLatin1StringView("chat_bubble");
    case AppIconKind::pdf: return QLatin1StringView("picture_as_pdf");
    case AppIconKind::share: return QLatin1StringView("share");
    case AppIconKind::search: return QLatin1StringView("search");
    case AppIconKind::notes: return QLatin1StringView("notes");
    case AppIconKind::trophy: return QLatin1StringView("emoji_events");
    case AppIconKind::sad: return QLatin1StringView("sentiment_dissatisfied");
    case AppIconKind::verified: return QLatin1StringView("verified");
    case AppIconKind::playCircle: return QLatin1StringView("play_circle");
    // Filled and plain variants need separate files, because colouring changes only the fill
    // colour and cannot turn one shape into the other.
    case AppIconKind::playCircleFilled: return QLatin1StringView("play_circle_filled");
    case AppIconKind::moreVertical: return QLatin1StringView("more_vert");
    case AppIconKind::sort: return QLatin1StringView("sort");
    case AppIconKind::book: return QLatin1StringView("menu_book");
    case AppIconKind::dragHandle: return QLatin1StringView("drag_indicator");
    case AppIconKind::copy: return QLatin1StringView("content_copy");
    case AppIconKind::clipboard: return QLatin1StringView("assignment");
    case AppIconKind::save: return QLatin1StringView("save");
    case AppIconKind::table: return QLatin1StringView("table_chart");
    case AppIconKind::link: return QLatin1StringView("link");
    case AppIconKind::folder: return QLatin1StringView("folder");
    case AppIconKind::videocam: return QLatin1StringView("videocam");
    case AppIconKind::archiveBox: return QLatin1StringView("inventory_2");
    case AppIconKind::deleteForever: return QLatin1StringView("delete_forever");
    case AppIconKind::sweep: return QLatin1StringView("cleaning_services");
    case AppIconKind::restoreFromTrash: return QLatin1StringView("restore_from_trash");
    case AppIconKind::refresh: return QLatin1StringView("refresh");
    case AppIconKind::cloudSync: return QLatin1StringView("cloud_sync");
    case AppIconKind::person: return QLatin1StringView("person");
    case AppIconKind::menu: return QLatin1StringView("menu");
    case AppIconKind::checklist: return QLatin1StringView("checklist");
    case AppIconKind::selectAll: return QLatin1StringView("select_all");
    case AppIconKind::upload: return QLatin1StringView("upload");
    case AppIconKind::download: return QLatin1StringView("download");
    case AppIconKind::importExport: return QLatin1StringView("import_export");
    case AppIconKind::manageSearch: return QLatin1StringView("manage_search");
    case AppIconKind::archiveBoxFilled: return QLatin1StringView("inventory_2_filled");
    case AppIconKind::calendarMonth: return QLatin1StringView("calendar_month");
    case AppIconKind::dumbbell: return QLatin1StringView("fitness_center");
    case AppIconKind::contactPage: return QLatin1StringView("contact_page");
    case AppIconKind::helpOutline: return QLatin1StringView("help_outline");
    case AppIconKind::settings: return QLatin1StringView("settings");
    case AppIconKind::accountCircle: return QLatin1StringView("account_circle");
    case AppIconKind::checkCircleFilled: return QLatin1StringView("check_circle_filled");
    case AppIconKind::radioUnchecked: return QLatin1StringView("radio_button_unchecked");
    case AppIconKind::phone: return QLatin1StringView("phone");
    case AppIconKind::mail: return QLatin1StringView("mail");
    case AppIconKind::medicalInfo: return QLatin1StringView("medical_information");
    case AppIconKind::medicalServices: return QLatin1StringView("medical_services");
    case AppIconKind::cake: return QLatin1StringView("cake");
    case AppIconKind::star: return QLatin1StringView("star");
    case AppIconKind::badge: return QLatin1StringView("badge");
    case AppIconKind::searchOff: return QLatin1StringView("search_off");
    case AppIconKind::weight: return QLatin1StringView("monitor_weight");
    // Suffixes do not carry over from the kind to the file: addCircle reads a file ending in
    // "_outline", while labelOutline reads plain "label".
    case AppIconKind::addCircle: return QLatin1StringView("add_circle_outline");
    case AppIconKind::notificationsActive: return QLatin1StringView("notifications_active");
    case AppIconKind::dataObject: return QLatin1StringView("data_object");
    case AppIconKind::contactSupport: return QLatin1StringView("contact_support");
    case AppIconKind::heartFilled: return QLatin1StringView("favorite_filled");
    // Not the same picture source as mail: each of the two kinds has its own file.
    case AppIconKind::email: return QLatin1StringView("email");
    case AppIconKind::camera: return QLatin1StringView("photo_camera");
    case AppIconKind::openInNew: return QLatin1StringView("open_in_new");
    case AppIconKind::send: return QLatin1StringView("send");
    case AppIconKind::volumeUp: return QLatin1StringView("volume_up");
    case AppIconKind::volumeDown: return QLatin1StringView("volume_down");
    case AppIconKind::globe: return QLatin1StringView("language");
    case AppIconKind::graduationCap: return QLatin1StringView("school");
    case AppIconKind::gavel: return QLatin1StringView("gavel");
    case AppIconKind::privacy: return QLatin1StringView("privacy_tip");
    case AppIconKind::newReleases: return QLatin1StringView("new_releases");
    case AppIconKind::batterySaver: return QLatin1StringView("battery_saver");
    case AppIconKind::radioOn: return QLatin1StringView("radio_button_checked");
    case AppIconKind::libraryAdd: return QLatin1StringView("library_add");
    case AppIconKind::focusFrame: return QLatin1StringView("filter_center_focus");
    case AppIconKind::hub: return QLatin1StringView("hub");
    case AppIconKind::forum: return QLatin1StringView("forum");
    case AppIconKind::smartDisplay: return QLatin1StringView("smart_display");
    case AppIconKind::deleteSweep: return QLatin1StringView("delete_sweep");
    case AppIconKind::lock: return QLatin1StringView("lock");
    case AppIconKind::cloudOff: return QLatin1StringView("cloud_off");
    case AppIconKind::cloudDone: return QLatin1StringView("cloud_done");
    case AppIconKind::cloud: return QLatin1StringView("cloud");
    case AppIconKind::pin: return QLatin1StringView("pin");
    case AppIconKind::visibility: return QLatin1StringView("visibility");
    case AppIconKind::personBadge: return QLatin1StringView("assignment_ind");
    case AppIconKind::notificationsOff: return QLatin1StringView("notifications_off");
    case AppIconKind::error: return QLatin1StringView("error");
    case AppIconKind::healing: return QLatin1StringView("healing");
    // Separate from calendar, whose file is "calendar_today"; swapping the two strings would still
    // find a file and show the wrong one.
    case AppIconKind::today: return QLatin1StringView("today");
    case AppIconKind::viewWeek: return QLatin1StringView("view_week");
    case AppIconKind::document: return QLatin1StringView("description");
    case AppIconKind::videoFile: return QLatin1StringView("video_file");
    case AppIconKind::smartphone: return QLatin1StringView("smartphone");
    case AppIconKind::sync: return QLatin1StringView("sync");
    case AppIconKind::letterG: return QLatin1StringView("g_mobiledata");
    case AppIconKind::skipPrevious: return QLatin1StringView("skip_previous");
    case AppIconKind::skipNext: return QLatin1StringView("skip_next");
    case AppIconKind::pause: return QLatin1StringView("pause");
    case AppIconKind::replay: return QLatin1StringView("replay");
    case AppIconKind::zoomIn: return QLatin1StringView("zoom_in");
    case AppIconKind::map: return QLatin1StringView("map");
    case AppIconKind::place: return QLatin1StringView("place");
    case AppIconKind::howToReg: return QLatin1StringView("how_to_reg");
    case AppIconKind::addPhoto: return QLatin1StringView("add_photo_alternate");
    case AppIconKind::brokenImage: return QLatin1StringView("broken_image");
    case AppIconKind::flame: return QLatin1StringView("local_fire_department");
    case AppIconKind::selfImprovement: return QLatin1StringView("self_improvement");
    case AppIconKind::schema: return QLatin1StringView("schema");
    case AppIconKind::labelOutline: return QLatin1StringView("label");
    }
    // Reached only by a value that is none of the cases, such as a number cast to the enum; it
    // gets the info icon instead of an empty path.
    return QLatin1StringView("info");
}

// The files carry no colour: the colour is given to the root element, from which
// every shape inherits its fill.
QByteArray colouredSvg(AppIconKind kind, const QColor& color)
{
    QFile file(AppIcon::resourcePath(kind));
    // A missing resource gives empty bytes. The renderer made from them holds no picture, so the
    // icon's place stays blank and the caller gets no error.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = file.readAll();
    // The colour name in this format has no alpha, so opacity travels in its own attribute. Red
    // with alpha 128 gives fill="#ff0000" and fill-opacity="0.502", as 128 / 255 is rounded to
    // four significant digits.
    const QByteArray fill = QByteArrayLiteral("<svg fill=\"") + color.name(QColor::HexRgb).toLatin1()
        + QByteArrayLiteral("\" fill-opacity=\"") + QByteArray::number(color.alphaF(), 'g', 4)
        + QByteArrayLiteral("\" ");
    // The search text includes the space after the tag name, so an icon file must have one there.
    // With a line break in that place nothing would be replaced and the icon would ignore the
    // colour. The root must not have a fill of its own either, since a repeated attribute is
    // invalid XML.
    svg.replace(QByteArrayLiteral("<svg "), fill);
    return svg;
}

// Parsed once per icon and colour. Renderers are not shared between threads:
// exports paint on worker threads while the screens paint on the main one.
QSvgRenderer& renderer(AppIconKind kind, const QColor& color)
{
    // Entries are not evicted; they live as long as their thread, one for each pair of kind and
    // colour used on it. The values are pointers so that a returned reference stays good when the
    // hash grows and moves its entries.
    thread_local QHash<quint64, std::shared_ptr<QSvgRenderer>> cache;
    // The kind fills the upper 32 bits and the colour with its alpha the lower 32, so two
    // different pairs cannot share a key. Kind value 3 in opaque red gives 0x00000003ffff0000.
    const quint64 key = (quint64(kind) << 32) | quint64(color.rgba());
    auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return **found;
    // A renderer that failed to load is kept too, so a missing file is not tried again on this
    // thread for the same colour.
    auto made = std::make_shared<QSvgRenderer>(colouredSvg(kind, color));
    cache.insert(key, made);
    // The local pointer ends here, but the cache holds a second one, which keeps the renderer
    // alive for the caller.
    return *made;
}

} // namespace

QString AppIcon::resourcePath(AppIconKind kind)
{
    return QStringLiteral(":/icons/") + fileName(kind) + QStringLiteral(".svg");
}

// Fits the icon as the largest centred square of the box: a 40×24 box at the origin gives a 24×24
// square at x 8, y 0. It then takes either the pixmap route or the vector route, and both fill
// that same square.
void AppIcon::paint(QPainter& painter, const QRectF& box, AppIconKind kind, const QColor& color)
{
    const qreal side = std::min(box.width(), box.height());
    // An empty or inverted box draws nothing.
    if (side <= 0)
        return;
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    // On screen, at whole pixels and without scaling, the icon kept once drawn is
    // the same picture: widgets repaint their icons often.
    const QPointF at = painter.transform().map(square.topLeft());
    // The tolerance absorbs rounding left by the centring and the transform. A real half pixel
    // still fails: a 12 high, 13 wide box at the origin puts the square at x 0.5, and the icon is
    // drawn as a vector.
    const auto whole = [](qreal v) { return std::abs(v - std::round(v)) < 1e-6; };
    // Each test guards the pixmap route. A transform beyond translation would resample the
    // picture, and so would a fractional physical size: 16 at ratio 1.5 is 24 pixels and passes,
    // 15 is 22.5 and does not. The widget test also stops a loop: pixmap calls paint with a pixmap
    // as the device, which must end in the vector route, or the two would call each other without
    // end. The thread test comes from the pixmap cache, which belongs to the main thread.
    if (painter.transform().type() <= QTransform::TxTranslate && whole(side) && whole(at.x()) && whole(at.y())
        && painter.device() && painter.device()->devType() == QInternal::Widget
        && whole(side * painter.device()->devicePixelRatio()) && qApp && QThread::currentThread() == qApp->thread()) {
        // Rounded before the cast, because a side of 23.9999999 passes the test above and would be
        // cut to 23.
        painter.drawPixmap(square.topLeft(),
            pixmap(kind, color, int(std::round(side)), painter.device()->devicePixelRatio()));
        return;
    }
    // Saving and restoring keeps the antialiasing hint, and whatever the renderer sets, from
    // reaching the caller's later drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    renderer(kind, color).render(&painter, square);
    painter.restore();
}

// Returns a square picture of the icon on a transparent ground. The size is in logical pixels; the
// bitmap behind it is larger by the device pixel ratio. Off the main thread it is drawn anew at
// each call.
QPixmap AppIcon::pixmap(AppIconKind kind, const QColor& color, int size, qreal devicePixelRatio)
{
    // Screens ask for the same few icons on every refresh (a touch on the live page
    // refreshes dozens); drawing the vector picture each time is what costs.
    // The toolkit's pixmap cache lives on the main thread only.
    const bool cached = qApp && QThread::currentThread() == qApp->thread();
    // All four inputs that change the picture are in the key; one left out would hand back a wrong
    // icon. Kind value 3, opaque red, size 24, ratio 2 gives "vk-icon/3/ffff0000/24/2". The prefix
    // keeps these entries apart from others, as the cache is shared by the whole application.
    const QString key = cached ? QStringLiteral("vk-icon/%1/%2/%3/%4")
                                     .arg(int(kind))
                                     .arg(color.rgba(), 0, 16)
                                     .arg(size)
                                     .arg(devicePixelRatio)
                               : QString();
    // The flag is tested first, so a worker thread does not touch the cache.
    if (QPixmap found; cached && QPixmapCache::find(key, &found))
        return found;
    // Size 24 at ratio 2 makes 48×48 physical pixels; a fractional product is rounded, so 15 at
    // 1.5 makes 23.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    // Must be set before the painter is opened: it makes the painter count in logical pixels, so
    // that a square of the given size covers the whole bitmap.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap has undefined content, and the icon covers only part of it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(painter, QRectF(0, 0, size, size), kind, color);
    // Closed here because the pixmap is next shared with the cache and returned, which should not
    // happen while a painter is still active on it.
    painter.end();
    // The cache has a size limit and may drop an entry at any time; the icon is then simply drawn
    // again at the next request.
    if (cached)
        QPixmapCache::insert(key, pixmap);
    return pixmap;
}

// Holds the icon at two densities, from which the toolkit picks for the screen in use. Size 24
// gives bitmaps of 24×24 and 48×48, both 24 logical pixels wide. On the main thread each of them
// comes from the pixmap cache when it is there.
QIcon AppIcon::icon(AppIconKind kind, const QColor& color, int size)
{
    QIcon icon;
    icon.addPixmap(pixmap(kind, color, size, 1.0));
    icon.addPixmap(pixmap(kind, color, size, 2.0));
    return icon;
}
