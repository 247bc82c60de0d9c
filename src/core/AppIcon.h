#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

// Every icon the application shows, on screen and in exported pictures. Each is a
// Material icon kept as an SVG resource (assets/icons), so it stays sharp at any size
// and pixel ratio and takes any colour. Pictures no icon set has (the court, the
// figures) are painted by their own screens.
enum class AppIconKind {
    check,
    exclamation,    // exclamation mark alone
    info,           // "i" in a circle outline
    warning,        // solid triangle with an exclamation mark
    checkCircle,    // check mark in a circle outline
    cancel,         // cross in a solid circle
    add,
    remove,
    close,
    expand,         // downward chevron
    collapse,       // upward chevron
    chevronRight,
    dropDown,       // small downward triangle of a drop-down
    arrowBack,
    arrowUpward,
    arrowDownward,
    list,
    rows,           // stacked bars (the three-tap input)
    matrix,         // a 3 x 3 grid
    devices,
    editNote,
    edit,           // pencil
    analytics,
    chart,          // bar chart
    trendUp,
    trendDown,
    timeline,
    trajectory,     // a curved arrow
    group,          // the two sides
    people,         // the user's team
    personAdd,
    home,
    runner,         // the away side
    handshake,      // friendly match
    swapHorizontal, // substitution, change of libero, swapped sides
    swapVertical,
    rotateLeft,
    rotateRight,
    calendar,
    eventNote,      // calendar page with lines
    eventAvailable, // calendar page with a check mark
    history,
    clock,
    tune,
    scoreboard,
    court,          // the six zones of a half court
    volleyball,
    shield,         // the libero
    target,
    calculator,
    percent,
    lightning,
    filter,
    filterOff,
    layers,
    undo,
    touch,          // a finger tapping
    tip,            // a light bulb
    sparkle,
    bin,
    play,
    chatBubble,
    pdf,
    share,
    search,         // magnifier
    notes,          // lines of text
    trophy, // a cup (wins first)
    sad, // a sad face (losses first)
    verified, // a badge with a check mark (official match)
    playCircle, // a play sign in a circle outline
    playCircleFilled, // a play sign in a solid circle
    moreVertical, // three dots, one above the other
    sort, // three lines of falling length
    book, // an open book (the exercise catalog)
    dragHandle, // two columns of dots, a grip
    copy, // two overlapping pages
    clipboard, // a clipboard with lines
    save,
    table, // a spreadsheet
    link,
    folder,
    videocam, // a video camera
    archiveBox, // an archive box
    deleteForever, // a bin with a cross
    sweep, // a broom
    restoreFromTrash, // a bin with an upward arrow
    refresh,
    cloudSync, // a cloud with circling arrows
    person,
    menu, // three lines (the drawer)
    checklist, // ticked lines (select several)
    selectAll, // a dashed square
    upload,
    download,
    importExport, // arrows up and down
    manageSearch, // a magnifier over lines (the data area)
    archiveBoxFilled,
    calendarMonth,
    dumbbell,
    contactPage, // a contact card
    helpOutline, // a question mark in a circle outline
    settings, // a gear
    accountCircle,
    checkCircleFilled,
    radioUnchecked, // an empty circle
    phone,
    mail,
    medicalInfo, // a card with a medical cross (a certificate on file)
    medicalServices, // a bag with a medical cross (no certificate yet)
    cake,
    star,
    badge, // an id badge (the staff)
    searchOff,
    weight, // a scale (body figures)
    addCircle, // a plus in a circle outline
    notificationsActive, // a ringing bell
    dataObject, // braces
    contactSupport, // a speech bubble with a question mark
    heartFilled,
    email, // an envelope
    camera,
    openInNew, // a square with an arrow leaving it
    send, // a paper plane
    volumeUp, // a loudspeaker with sound waves
    volumeDown,
    globe, // a language globe
    graduationCap,
    gavel,
    privacy, // a shield with an "i"
    newReleases, // a star badge with an exclamation mark
    batterySaver,
    radioOn, // a filled radio mark
    libraryAdd, // stacked pages with a plus (add sample exercises)
    focusFrame,       // corners of a frame around a dot (the essentials tour)
    hub,              // a network hub
    forum,            // two speech bubbles
    smartDisplay,     // a screen with a play sign
    deleteSweep,      // a bin with a sweep
    lock,             // a padlock
    cloudOff,         // a crossed-out cloud
    cloudDone,        // a cloud with a check mark
    cloud,
    pin,              // a code in a box
    visibility,       // an eye
    personBadge,      // a clipboard with a person
    notificationsOff, // a crossed-out bell
    error,            // an exclamation mark in a circle outline
    healing,          // a plaster
    today,            // a calendar page of one day
    viewWeek,         // the columns of a week
    document,         // a page with lines
    videoFile,        // a file with a play sign
    smartphone,       // a mobile phone
    sync,             // two circling arrows
    letterG,          // a capital G
    skipPrevious,     // a bar and a triangle pointing left
    skipNext,         // a triangle pointing right and a bar
    pause,            // two upright bars
    replay,           // a circling arrow (do it again)
    zoomIn,           // a magnifier with a plus
    map,              // a folded map (an address)
    place,            // a map pin (one found address)
    howToReg,         // a person with a check mark (attendance)
    addPhoto,         // a picture with a plus
    brokenImage,      // a picture torn across
    flame,            // a flame (warm-up)
    selfImprovement,  // a person sitting calmly (stretching)
    schema,           // boxes joined by lines (tactics)
    labelOutline,     // a tag (a block of the user's own name)
};

// How many kinds there are (the last one above plus one), for going through all.
inline constexpr int kAppIconKindCount = int(AppIconKind::labelOutline) + 1;

class AppIcon {
public:
    // Draws the icon centred in `box`, as large as the box's shorter side.
    static void paint(QPainter& painter, const QRectF& box, AppIconKind kind, const QColor& color);
    static QPixmap pixmap(AppIconKind kind, const QColor& color, int size = 24, qreal devicePixelRatio = 2.0);
    // Sharp at pixel ratios 1 and 2.
    static QIcon icon(AppIconKind kind, const QColor& color, int size = 24);
    // The SVG resource the icon is drawn from.
    static QString resourcePath(AppIconKind kind);
};
