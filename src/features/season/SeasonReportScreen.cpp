/*
 * Shows a season report as a page of cards and exports it as a PDF. The constructor stacks a
 * spinner, an error text and a scroll area and queues the first load. From there control runs from
 * reload() through SeasonReport::start to loaded(), and with a report on to present(), which has
 * body() build a fresh widget tree from the helpers at the top. The loaded report sits behind a
 * shared pointer to const that the match list also holds. Loading and exporting have separate
 * flags, so a refresh during an export may replace the page while the spinner stays in the bar.
 */
#include "features/season/SeasonReportScreen.h"

#include "core/AppIcon.h"
#include "core/Clock.h"
#include "core/Numbers.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "logic/season/SeasonReportPdfService.h"
#include "widgets/AppFeedback.h"
#include "widgets/BusySpinner.h"
#include "widgets/DashedBorderBox.h"
#include "widgets/FlowLayout.h"
#include "widgets/FocusRing.h"
#include "widgets/HintCard.h"
#include "widgets/LazyRowList.h"
#include "widgets/PageNavigator.h"
#include "widgets/TopBar.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// The values are 0xAARRGGBB with full alpha, so QColor::fromRgba gives an opaque colour;
// withAlpha() is the way to a translucent one.
constexpr QRgb kDark = 0xFF263238;
constexpr QRgb kGreen = 0xFF2E7D32;
constexpr QRgb kRed = 0xFFC62828;
constexpr QRgb kOrange = 0xFFE65100;
constexpr QRgb kBlue = 0xFF1565C0;
constexpr QRgb kAmber = 0xFFFFC107;
constexpr QRgb kFriendlyFrame = 0xFF90A4AE;

// Writes a colour for a style sheet, alpha included as a fraction: kDark at 0.07 becomes
// "rgba(38,50,56,0.070)". QString::number ignores the locale, so the decimal sign stays a point,
// as the style sheet syntax requires.
QString css(const QColor& colour)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(QString::number(colour.alphaF(), 'f', 3));
}

// Replaces the alpha that came with `rgb`; it doesn't multiply the two. `alpha` runs from 0 to 1.
QColor withAlpha(QRgb rgb, qreal alpha)
{
    QColor colour = QColor::fromRgba(rgb);
    colour.setAlphaF(alpha);
    return colour;
}

// Every text from users or the stores is shown as plain text.
QLabel* text(const QString& value, int pixels, bool bold, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(value, parent);
    label->setTextFormat(Qt::PlainText);
    // Bare declarations without a selector, closed by a semicolon: callers append further ones
    // such as a border or a background to this string, which works only as long as both stay true.
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
                             .arg(css(colour))
                             .arg(pixels)
                             .arg(bold ? 700 : 400));
    return label;
}

// A label that gives up width gracefully: one line, cut with "…".
class ElidedLabel : public QLabel {
public:
    ElidedLabel(QString full, QWidget* parent)
        : QLabel(parent)
        , full_(std::move(full))
    {
        setTextFormat(Qt::PlainText);
        setMinimumWidth(20);
        // With the Ignored policy a layout disregards the hinted width, so a long name can't push
        // its neighbours out of the row. The label takes what is left, down to the 20 pixels set
        // above.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setToolTip(full_);
    }
    // Measures the full text and not the one on show, so the hint stays the same however short the
    // label is cut at the moment.
    QSize sizeHint() const override
    {
        return QSize(fontMetrics().horizontalAdvance(full_) + 2, QLabel::sizeHint().height());
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // Cuts from full_ again on each resize, never from the shortened text; that is how the
        // missing letters come back when the label grows.
        setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
    }

private:
    QString full_;
};

QLabel* elided(const QString& value, int pixels, bool bold, const QColor& colour, QWidget* parent)
{
    auto* label = new ElidedLabel(value, parent);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
                             .arg(css(colour))
                             .arg(pixels)
                             .arg(bold ? 700 : 400));
    // The constructor only stores the full text. Setting it here gives the label content before
    // its first resize cuts it to the width.
    label->setText(value);
    return label;
}

QLabel* icon(AppIconKind kind, const QColor& colour, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(AppIcon::pixmap(kind, colour, size));
    label->setFixedSize(size, size);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    return label;
}

// The object name doubles as the style sheet selector, which keeps the background and border off
// the labels inside the box. Giving the box another object name later would drop its style. The
// two-argument arg() fills both places in one pass, so a percent sign in `style` isn't taken for a
// place marker.
QFrame* frame(const QString& name, const QString& style, QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setObjectName(name);
    box->setStyleSheet(QStringLiteral("#%1 { %2 }").arg(name, style));
    return box;
}

// A white card with a dark band holding an icon and the section's title.
QFrame* section(const QString& name, AppIconKind kind, const QString& title, QWidget* parent, QVBoxLayout** body)
{
    QFrame* card = frame(name, QStringLiteral("background: white; border-radius: 12px;"), parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The band repeats the card's 12 pixel radius on its upper corners, because a style sheet
    // radius doesn't clip child widgets and a square band would cover the card's rounding.
    QFrame* band = frame(name + QStringLiteral("-band"),
        QStringLiteral("background: %1; border-top-left-radius: 12px; border-top-right-radius: 12px;")
            .arg(css(QColor::fromRgba(kDark))),
        card);
    auto* bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(14, 9, 14, 9);
    bandRow->setSpacing(8);
    bandRow->addWidget(icon(kind, Qt::white, 16, band));
    QLabel* heading = text(title, 12, true, Qt::white, band);
    heading->setObjectName(QStringLiteral("section-title"));
    heading->setWordWrap(true);
    bandRow->addWidget(heading, 1);
    column->addWidget(band);
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(14, 12, 14, 14);
    inner->setSpacing(8);
    // Adding the inner layout makes it part of the card. Callers rely on this: they get only the
    // layout through `body` and reach the card with its parentWidget().
    column->addLayout(inner);
    *body = inner;
    return card;
}

// A figure over its label; `solid` fills the box with the colour.
QFrame* figureBox(const QString& name, const QString& value, const QString& caption, QRgb colour, bool solid,
    std::optional<AppIconKind> kind, QRgb iconColour, QWidget* parent)
{
    // A solid box has white text on the full colour, the other kind has coloured text on a 7
    // percent tint of it. `iconColour` is read only when `kind` is set, so callers without an icon
    // pass 0.
    const QColor base = QColor::fromRgba(colour);
    QFrame* box = frame(name,
        QStringLiteral("background: %1; border-radius: 10px;").arg(css(solid ? base : withAlpha(colour, 0.07))), parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(8, 10, 8, 10);
    column->setSpacing(2);
    if (kind)
        column->addWidget(icon(*kind, QColor::fromRgba(iconColour), 20, box), 0, Qt::AlignHCenter);
    QLabel* figure = text(value, 20, true, solid ? QColor(Qt::white) : base, box);
    // The figure is named after its box, for example "wins-value" within "wins", so it can be
    // found separately.
    figure->setObjectName(name + QStringLiteral("-value"));
    figure->setAlignment(Qt::AlignCenter);
    column->addWidget(figure);
    QLabel* label = text(caption, 11, false, solid ? withAlpha(0xFFFFFFFF, 0.8) : base, box);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    column->addWidget(label);
    return box;
}

// Expects a ratio and not a percentage: 0.625 with one decimal is formatted from 62.5, with the
// sign added behind it.
QString percentText(double ratio, int decimals)
{
    return numbers::formatFixed(ratio * 100, decimals) + QLatin1Char('%');
}

QWidget* headerCard(const TeamProfile& team, const QDate& today, QWidget* parent)
{
    QFrame* card = frame(QStringLiteral("report-header"),
        QStringLiteral("border-radius: 14px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #263238, "
                       "stop:1 #455A64);"),
        parent);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(18, 16, 18, 16);
    row->setSpacing(14);
    row->addWidget(icon(AppIconKind::volleyball, QColor::fromRgba(kAmber), 36, card));
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    QLabel* name = elided(team.displayName(), 20, true, Qt::white, card);
    name->setObjectName(QStringLiteral("report-team"));
    names->addWidget(name);
    // The year is that of the date passed in, not one read from the matches.
    names->addWidget(text(QString::number(today.year()), 13, false, withAlpha(0xFFFFFFFF, 0.7), card));
    row->addLayout(names, 1);
    return card;
}

QWidget* warningCard(const SeasonReport& report, const AppLocalizations& t, QWidget* parent)
{
    QFrame* card = frame(QStringLiteral("report-warning"),
        QStringLiteral("background: #FFF8E1; border: 1px solid #FFCA28; border-radius: 12px;"), parent);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    row->addWidget(icon(AppIconKind::warning, QColor(0xF5, 0x7F, 0x17), 22, card), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    const QColor ink(0x5D, 0x40, 0x37);
    column->addWidget(text(t.archReportMismatchTitle(), 14, true, ink, card));
    QLabel* body = text(t.archReportMismatchBody(report.teamName()), 13, false, ink, card);
    body->setWordWrap(true);
    column->addWidget(body);
    // The line with the names found in the matches is left out when there are none; the title, the
    // explanation and the advice are there in either case.
    const QStringList names = report.teamNamesInMatches();
    if (!names.isEmpty()) {
        QLabel* found = text(t.archReportMismatchTeams(names.join(QStringLiteral(", "))), 13, false, ink, card);
        found->setObjectName(QStringLiteral("report-warning-names"));
        found->setWordWrap(true);
        column->addWidget(found);
    }
    QLabel* fix = text(t.archReportMismatchFix(), 12, false, ink, card);
    fix->setWordWrap(true);
    column->addWidget(fix);
    row->addLayout(column, 1);
    return card;
}

// Makes one result with its count. A friendly gets a pale chip in a dashed frame, a regular match
// a filled chip. The chip starts without a parent because its owner depends on the case: the
// dashed box takes it for a friendly, otherwise `parent` does.
QWidget* resultChip(const SeasonResultType& type, int count, bool friendly, const AppLocalizations& t, QWidget* parent)
{
    const QColor colour = QColor::fromRgba(type.color);
    QFrame* chip = frame(QStringLiteral("report-chip"),
        QStringLiteral("background: %1; border-radius: 10px;").arg(css(friendly ? withAlpha(type.color, 0.14) : colour)),
        nullptr);
    chip->setProperty("friendly", friendly);
    auto* column = new QVBoxLayout(chip);
    column->setContentsMargins(14, 8, 14, 8);
    column->setSpacing(0);
    QLabel* label = text(type.label(), 20, true, friendly ? colour : QColor(Qt::white), chip);
    label->setObjectName(QStringLiteral("chip-label"));
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    QLabel* times = text(t.archReportTimes(count), 11, false,
        friendly ? withAlpha(type.color, 0.85) : withAlpha(0xFFFFFFFF, 0.9), chip);
    times->setObjectName(QStringLiteral("chip-count"));
    times->setAlignment(Qt::AlignCenter);
    column->addWidget(times);
    if (!friendly) {
        chip->setParent(parent);
        return chip;
    }
    auto* dashed = new DashedBorderBox(chip, colour, 10, 1.2, 0, parent);
    dashed->setObjectName(QStringLiteral("report-chip-frame"));
    return dashed;
}

// Builds one row: number, opponent above the date and sets, and the result badge. Like
// resultChip(), it creates the row without a parent and then either hands it to `parent` or wraps
// it in a dashed box, so the returned widget isn't always the one named report-match-row.
QWidget* matchRow(const SeasonReport& report, const MatchSummary& match, int number, const AppLocalizations& t,
    QWidget* parent)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("report-match-row"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 8, 8, 8);
    line->setSpacing(10);
    QLabel* index = text(QString::number(number), 12, true, QColor(0x90, 0xA4, 0xAE), row);
    index->setMinimumWidth(22);
    line->addWidget(index);
    auto* middle = new QVBoxLayout;
    middle->setSpacing(3);
    QLabel* opponent = elided(report.opponentForUser(match), 14, true, QColor::fromRgba(kDark), row);
    opponent->setObjectName(QStringLiteral("report-opponent"));
    middle->addWidget(opponent);
    auto* details = new QHBoxLayout;
    details->setSpacing(6);
    details->addWidget(text(match.date.date().toString(t.archDatePatternShort()), 11, false, QColor(0x60, 0x7D, 0x8B), row));
    QLabel* vs = text(t.archVs(), 10, true, QColor(0x60, 0x7D, 0x8B), row);
    vs->setStyleSheet(vs->styleSheet() + QStringLiteral("border: 1px solid #CFD8DC; border-radius: 4px; padding: 0 4px;"));
    details->addWidget(vs);
    if (!match.sets.empty()) {
        QLabel* sets = elided(report.setsLabelForUser(match), 11, false, QColor(0x60, 0x7D, 0x8B), row);
        sets->setObjectName(QStringLiteral("report-sets"));
        details->addWidget(sets, 1);
    }
    if (match.isFriendly) {
        QLabel* tag = text(LocaleCase::upper(t, t.archFriendly()), 9, true, QColor(0x8D, 0x6E, 0x00), row);
        tag->setObjectName(QStringLiteral("report-friendly-tag"));
        tag->setStyleSheet(tag->styleSheet() + QStringLiteral("background: #FFECB3; border-radius: 4px; padding: 1px 5px;"));
        details->addWidget(tag);
    }
    // Exactly one item takes the spare width. With sets it is their label, added with stretch 1,
    // and this spacer gets 0; without sets the spacer gets 1 and holds the date and the tag at the
    // left.
    details->addStretch(match.sets.empty() ? 1 : 0);
    middle->addLayout(details);
    line->addLayout(middle, 1);
    QLabel* badge = text(report.resultForUser(match).label(), 14, true, Qt::white, row);
    badge->setObjectName(QStringLiteral("report-badge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setMinimumWidth(48);
    // A friendly's badge is drawn at 0.55 and then dimmed again by the row's opacity effect below:
    // 0.55 times 0.82 leaves its background at about 0.45.
    const QColor badgeColour = withAlpha(report.resultColor(match), match.isFriendly ? 0.55 : 1.0);
    badge->setProperty("badgeColor", badgeColour);
    badge->setStyleSheet(badge->styleSheet()
        + QStringLiteral("background: %1; border-radius: 8px; padding: 4px 8px;").arg(css(badgeColour)));
    line->addWidget(badge);
    if (!match.isFriendly) {
        row->setParent(parent);
        return row;
    }
    // The effect sits on the row and covers its children, while the dashed frame around it keeps
    // its full colour. The row owns the effect.
    auto* opacity = new QGraphicsOpacityEffect(row);
    opacity->setOpacity(0.82);
    row->setGraphicsEffect(opacity);
    auto* dashed = new DashedBorderBox(row, QColor::fromRgba(kFriendlyFrame), 12, 1.2, 0, parent);
    dashed->setObjectName(QStringLiteral("report-friendly-row"));
    return dashed;
}

QWidget* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #ECEFF1;"));
    return line;
}

// The season's matches, oldest first and numbered, each row made only near the view.
class ReportMatchList : public LazyRowList {
public:
    // The base class is initialised before report_, so the number of matches is read from the
    // parameter before it is moved from. Reading it through report_ at that point would use a
    // member not yet constructed.
    ReportMatchList(std::shared_ptr<const SeasonReport> report, QWidget* parent)
        : LazyRowList(int(report->matches().size()), Divider { 8, 0xFFECEFF1 }, parent)
        , report_(std::move(report))
    {
        setObjectName(QStringLiteral("report-match-list"));
        // Nothing in a row takes the focus.
        setFocusPolicy(Qt::NoFocus);
        // Comes last because makeRow() needs report_, which is set by now.
        begin();
    }

protected:
    QWidget* makeRow(int index) override
    {
        // Indexes run from 0 and the numbers shown from 1, so the first match is number 1.
        return matchRow(*report_, report_->matches()[size_t(index)], index + 1, AppLocale::textsOf(this), this);
    }

private:
    // Shares ownership of the report. After a refresh the old list lives on until its deferred
    // deletion, when the screen already holds another report, and its rows must still be able to
    // read their matches.
    std::shared_ptr<const SeasonReport> report_;
};

QWidget* playerTable(const std::vector<SeasonPlayerAttendance>& rows, const AppLocalizations& t, QWidget* parent)
{
    auto* table = new QWidget(parent);
    table->setObjectName(QStringLiteral("report-player-table"));
    auto* column = new QVBoxLayout(table);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(0);
    const QColor grey(0x60, 0x7D, 0x8B);
    // Header and rows are separate layouts, so the columns line up only because both use the same
    // cell widths: 34 for the counts and 42 for the rate. Change a width in both places.
    const auto fixedCell = [](QLabel* label, int width) {
        label->setFixedWidth(width);
        label->setAlignment(Qt::AlignCenter);
        return label;
    };
    auto* head = new QHBoxLayout;
    head->setContentsMargins(6, 4, 6, 4);
    head->setSpacing(4);
    // Stands in for the number column: the 36 pixel number cell plus 4 pixels of spacing in the
    // rows below. With the 6 pixel margin, the heading and the names both start at 46.
    head->addSpacing(40);
    head->addWidget(text(t.archReportColPlayer(), 11, true, grey, table), 1);
    for (const QString& heading : { t.archReportColPresent(), t.archReportColAbsent(), t.archReportColInjured(),
             t.archReportColSick() })
        head->addWidget(fixedCell(text(heading, 11, true, grey, table), 34));
    head->addWidget(fixedCell(text(QStringLiteral("%"), 11, true, grey, table), 42));
    column->addLayout(head);
    for (const SeasonPlayerAttendance& entry : rows) {
        column->addWidget(divider(table));
        auto* line = new QWidget(table);
        line->setObjectName(QStringLiteral("report-player-row"));
        auto* cells = new QHBoxLayout(line);
        cells->setContentsMargins(6, 6, 6, 6);
        cells->setSpacing(4);
        QLabel* number = text(QStringLiteral("#") + QString::number(entry.player.number), 11, true, Qt::white, line);
        number->setStyleSheet(number->styleSheet() + QStringLiteral("background: #263238; border-radius: 6px;"));
        cells->addWidget(fixedCell(number, 36));
        // Trimming removes the joining space when the first or the last name is empty.
        const QString fullName = (entry.player.firstName + QLatin1Char(' ') + entry.player.lastName).trimmed();
        QLabel* name = elided(fullName, 13, false, QColor::fromRgba(kDark), line);
        name->setObjectName(QStringLiteral("report-player-name"));
        cells->addWidget(name, 1);
        const SeasonAttendanceCounts& c = entry.counts;
        // The order must follow the four headings above, since nothing but the position ties a
        // count to its column.
        const std::pair<int, QRgb> counts[] = { { c.present, kGreen }, { c.absent, kRed }, { c.injured, kOrange },
            { c.ill, kBlue } };
        for (const auto& [value, colour] : counts)
            cells->addWidget(fixedCell(text(QString::number(value), 13, true, QColor::fromRgba(colour), line), 34));
        QLabel* rate = text(percentText(c.rate(), 0), 13, true, QColor::fromRgba(SeasonReport::attendanceColor(c.rate())),
            line);
        rate->setObjectName(QStringLiteral("report-player-rate"));
        cells->addWidget(fixedCell(rate, 42));
        column->addWidget(line);
    }
    return table;
}

} // namespace

SeasonReportScreen::SeasonReportScreen(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("season-report-screen"));
    const AppLocalizations& t = AppLocale::textsOf(parent ? parent : this);
    // Without this a plain child widget doesn't paint the window colour set in its palette below.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xF2, 0xF4, 0xF6));
    setPalette(palette);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new TopBar(t.archReportTitle(), this);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, QColor::fromRgba(kDark));
    bar->setPalette(barPalette);
    bar->titleLabel()->setObjectName(QStringLiteral("screen-title"));
    QToolButton* back = bar->addBack(t.commonBack());
    pdf_ = bar->addAction(AppIconKind::pdf, t.archReportExportPdf());
    pdf_->setObjectName(QStringLiteral("report-pdf"));
    pdf_->setVisible(false); // no action before the first report
    // The hidden button keeps its place in the bar, so the bar doesn't shift when it comes and
    // goes, and exportPdf() has a valid spot to put the spinner on.
    QSizePolicy keep = pdf_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    pdf_->setSizePolicy(keep);
    // The spinner shares the button's parent, and so its coordinates; exportPdf() can then use the
    // button's geometry directly. No layout places it.
    auto* spinner = new BusySpinner(20, 2.5, pdf_->parentWidget());
    spinner->setColor(Qt::white);
    spinner->setObjectName(QStringLiteral("report-pdf-spinner"));
    spinner->hide();
    spinner_ = spinner;
    column->addWidget(bar);
    const QPointer<SeasonReportScreen> self(this);
    connect(back, &QToolButton::clicked, this, [self] {
        // Without a navigator around the page the click does nothing. Nothing may follow pop()
        // here that touches the page, as it may be on its way out.
        if (PageNavigator* navigator = self ? PageNavigator::of(self) : nullptr)
            navigator->pop();
    });
    connect(pdf_, &QToolButton::clicked, this, &SeasonReportScreen::exportPdf);

    stack_ = new QStackedWidget(this);
    auto* pending = new QWidget(stack_);
    auto* pendingColumn = new QVBoxLayout(pending);
    pendingColumn->addWidget(new BusySpinner(40, 3.5, pending), 0, Qt::AlignCenter);
    // The order of the pages counts: 0 is the spinner, 1 the error and 2 the report. loaded()
    // selects the error page by its index.
    stack_->addWidget(pending);
    auto* failed = new QWidget(stack_);
    auto* failedColumn = new QVBoxLayout(failed);
    error_ = text(QString(), 14, false, QColor(0x60, 0x7D, 0x8B), failed);
    error_->setObjectName(QStringLiteral("report-error"));
    error_->setWordWrap(true);
    error_->setAlignment(Qt::AlignCenter);
    failedColumn->addWidget(error_, 0, Qt::AlignCenter);
    stack_->addWidget(failed);
    scroll_ = new QScrollArea(stack_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // Wheel events over the report arrive at the viewport and not at this widget, so eventFilter()
    // has to watch it there.
    scroll_->viewport()->installEventFilter(this);
    stack_->addWidget(scroll_);
    column->addWidget(stack_, 1);
    FocusRing::attach(this);

    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, this, &SeasonReportScreen::reload);

    // The first load starts from the event loop, after the constructor has returned. The creator
    // can therefore connect to reloaded() first and not miss it.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->reload();
    });
}

// Empty unless the error page is showing. A failed refresh with a report on show leaves it empty
// too, and a retry after a failed first load keeps the old text until the new answer is in.
QString SeasonReportScreen::errorText() const
{
    return view_ == View::failed ? error_->text() : QString();
}

void SeasonReportScreen::reload()
{
    // A refresh asked for during a load reads again once it is in: the stores may
    // have changed after the load read them.
    if (loading_) {
        // A flag and not a counter: three requests during one load lead to a single further load.
        loadAgain_ = true;
        return;
    }
    loading_ = true;
    try {
        SeasonReport::start(this, [this](SeasonReportLoaded answer) { loaded(std::move(answer)); });
    } catch (const std::exception& e) {
        // An exception on starting takes the same way as a failed load. This also clears loading_;
        // left set, it would turn later calls of reload() into mere requests for a load that never
        // comes.
        loaded({ std::nullopt, QString::fromUtf8(e.what()) });
    }
}

void SeasonReportScreen::loaded(SeasonReportLoaded answer)
{
    // Cleared before the signal goes out, so a slot of reloaded() that calls reload() starts a
    // load at once.
    loading_ = false;
    if (answer.report) {
        // From here on the report is const and shared, which lets the match list use it without a
        // copy of its own.
        present(std::make_shared<const SeasonReport>(std::move(*answer.report)));
    } else if (!report_) {
        // A failed refresh keeps the report on show.
        error_->setText(AppLocale::textsOf(this).archLoadError(answer.error));
        view_ = View::failed;
        stack_->setCurrentIndex(1);
    }
    // Sent after failures as well, including a failed refresh that changes nothing on the page. It
    // means that a load has ended, not that a new report is there.
    Q_EMIT reloaded();
    if (loadAgain_) {
        // Reset before the call, so that a request made during the next load is noted afresh.
        loadAgain_ = false;
        reload();
    }
}

void SeasonReportScreen::present(std::shared_ptr<const SeasonReport> report)
{
    report_ = std::move(report);
    // Takes the old content out first, because setWidget() would delete it on the spot. It is null
    // on the first load, hence the check before deleteLater(), which leaves events already under
    // way time to finish.
    QWidget* old = scroll_->takeWidget();
    const int position = scroll_->verticalScrollBar()->value();
    // The list belongs to the content just taken out. body() sets the pointer again only when
    // there are matches, so without this line an empty report would leave it dangling.
    matchList_ = nullptr;
    scroll_->setWidget(body(report_));
    // setWidget() moves the scroll bars back to the start, so the earlier position is put back
    // after it. The bar limits the value to the range it has at this moment.
    scroll_->verticalScrollBar()->setValue(position);
    if (old)
        old->deleteLater();
    view_ = View::loaded;
    stack_->setCurrentWidget(scroll_);
    // A refresh that ends during an export must not bring the button back on top of the spinner;
    // exported() shows it then.
    pdf_->setVisible(!exporting_);
}

// Builds the content from scratch for one report, without a parent; setWidget() in present()
// becomes its owner. It takes the shared pointer and not a plain reference because the match list
// must keep the report alive.
QWidget* SeasonReportScreen::body(const std::shared_ptr<const SeasonReport>& shared)
{
    const SeasonReport& report = *shared;
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("report-content"));
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(16, 16, 16, 32);
    auto* inner = new QWidget(content);
    // Caps the width for reading; in a wider window the column is centred. At 1000 pixels, the
    // margins leave 968, so 104 are spare on either side of the 760.
    inner->setMaximumWidth(760);
    outer->addWidget(inner, 1);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* hint = new HintCard(QStringLiteral("report_pdf_export"), HintCard::icon(AppIconKind::pdf), t.archReportPdfHint(),
        QColor::fromRgba(HintCard::kAccent), inner);
    hint->setObjectName(QStringLiteral("report-hint"));
    column->addWidget(hint);

    if (report.profile())
        column->addWidget(headerCard(*report.profile(), Clock::now().date(), inner));
    if (report.teamMissingFromMatches())
        column->addWidget(warningCard(report, t, inner));

    QVBoxLayout* numbersBody = nullptr;
    column->addWidget(
        section(QStringLiteral("report-numbers"), AppIconKind::chart, t.archReportNumbersTitle(), inner, &numbersBody));
    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(8);
    QWidget* numbersCard = numbersBody->parentWidget();
    // The figure reads "wins/decided", for example "12/18". The second number is decidedMatches(),
    // which needn't equal the length of the match list.
    boxes->addWidget(figureBox(QStringLiteral("wins"),
                         QString::number(report.wins()) + QLatin1Char('/') + QString::number(report.decidedMatches()),
                         t.archReportWins(), kDark, true, AppIconKind::trophy, kAmber, numbersCard),
        1);
    boxes->addWidget(figureBox(QStringLiteral("rate"), percentText(report.winRate(), 1), t.archReportWinsPct(), kDark,
                         false, AppIconKind::percent, kGreen, numbersCard),
        1);
    boxes->addWidget(figureBox(QStringLiteral("losses"), QString::number(report.losses()), t.archReportLosses(), kDark,
                         false, AppIconKind::shield, kRed, numbersCard),
        1);
    numbersBody->addLayout(boxes);

    QVBoxLayout* summaryBody = nullptr;
    QFrame* summary = section(
        QStringLiteral("report-summary"), AppIconKind::analytics, t.archReportSummaryTitle(), inner, &summaryBody);
    auto* chips = new QWidget(summary);
    chips->setObjectName(QStringLiteral("report-chips"));
    auto* flow = new FlowLayout(10, chips);
    for (const SeasonResultType& type : report.resultTypes()) {
        // The regular and the friendly chip of one result share an entry, so the flow layout wraps
        // them to the next line together, the regular one first.
        auto* entry = new QWidget(chips);
        auto* pair = new QHBoxLayout(entry);
        pair->setContentsMargins(0, 0, 0, 0);
        pair->setSpacing(6);
        for (const bool friendly : { false, true }) {
            const int count = report.countOfType(type, friendly);
            if (count > 0)
                pair->addWidget(resultChip(type, count, friendly, t, entry));
        }
        if (pair->count() == 0) {
            // A result that never occurred leaves an empty entry. It is already a child of `chips`
            // though not yet in the flow, so it is deleted here rather than left behind unplaced.
            delete entry;
            continue;
        }
        flow->addWidget(entry);
    }
    summaryBody->addWidget(chips);
    column->addWidget(summary);

    QVBoxLayout* matchesBody = nullptr;
    column->addWidget(
        section(QStringLiteral("report-matches"), AppIconKind::list, t.archReportMatchesTitle(), inner, &matchesBody));
    QWidget* matchesCard = matchesBody->parentWidget();
    matchesBody->setSpacing(0);
    if (report.matches().empty()) {
        QLabel* none = text(t.archReportNoMatches(), 13, false, QColor(0x60, 0x7D, 0x8B), matchesCard);
        none->setObjectName(QStringLiteral("report-no-matches"));
        none->setAlignment(Qt::AlignCenter);
        none->setWordWrap(true);
        matchesBody->addWidget(none);
    }
    if (!report.matches().empty()) {
        // Takes the shared pointer itself, since rows are made later, long after the local
        // reference `report` has gone.
        matchList_ = new ReportMatchList(shared, matchesCard);
        matchesBody->addWidget(matchList_);
    }

    if (report.hasAttendance()) {
        QVBoxLayout* attendanceBody = nullptr;
        column->addWidget(section(QStringLiteral("report-attendance"), AppIconKind::eventAvailable,
            t.archReportAttendanceTitle(), inner, &attendanceBody));
        QWidget* card = attendanceBody->parentWidget();
        const SeasonAttendance attendance = report.attendance();
        auto* first = new QHBoxLayout;
        first->setSpacing(8);
        first->addWidget(figureBox(QStringLiteral("sessions"), QString::number(attendance.sessions),
                             t.archReportSessions(), kDark, true, std::nullopt, 0, card),
            1);
        first->addWidget(figureBox(QStringLiteral("presence-rate"), percentText(attendance.counts.rate(), 1),
                             t.archReportPresenceRate(), kGreen, true, std::nullopt, 0, card),
            1);
        attendanceBody->addLayout(first);
        auto* second = new QHBoxLayout;
        second->setSpacing(8);
        // Same order and colours as the count columns of playerTable(), so the totals can be read
        // against the table below. The first string also names the box and its value label.
        const std::tuple<QString, int, QString, QRgb> figures[] = {
            { QStringLiteral("present"), attendance.counts.present, t.archReportPresences(), kGreen },
            { QStringLiteral("absent"), attendance.counts.absent, t.archReportAbsences(), kRed },
            { QStringLiteral("injured"), attendance.counts.injured, t.archReportInjuries(), kOrange },
            { QStringLiteral("ill"), attendance.counts.ill, t.archReportIllnesses(), kBlue },
        };
        for (const auto& [name, value, caption, colour] : figures)
            second->addWidget(figureBox(name, QString::number(value), caption, colour, false, std::nullopt, 0, card), 1);
        attendanceBody->addLayout(second);
        const std::vector<SeasonPlayerAttendance> players = report.playerAttendance();
        // Totals can exist without a single player entry; the table is then left out instead of
        // showing only its header.
        if (!players.empty())
            attendanceBody->addWidget(playerTable(players, t, card));
    }
    // Takes the spare height when the report is shorter than the view, so the cards stay together
    // at the top.
    column->addStretch(1);
    return content;
}

void SeasonReportScreen::exportPdf()
{
    // Does nothing before the first report or while an export is running, so there is at most one
    // export per page at a time.
    if (!report_ || exporting_)
        return;
    exporting_ = true;
    // Lays the spinner over the button, 8 pixels in from each edge: a button 48 pixels wide leaves
    // it 32. Taken anew for each export, as the button moves with the window's width.
    spinner_->setGeometry(pdf_->geometry().adjusted(8, 8, -8, -8));
    pdf_->hide();
    spinner_->show();
    // Left during the export (or while its dialog was open), the page says nothing.
    const QPointer<SeasonReportScreen> self(this);
    SeasonReportPdfService::exportInBackground(this, this, *report_, [self](const FileSaveOutcome& outcome) {
        if (self)
            self->exported(outcome);
    });
}

void SeasonReportScreen::exported(const FileSaveOutcome& outcome)
{
    // Only a failure is reported here; other outcomes end without a message from this page.
    if (outcome.status == FileSaveOutcome::Status::failed)
        AppFeedback::info(this, AppLocale::textsOf(this).archReportPdfError(outcome.error));
    // Runs for every outcome. With exporting_ left set, exportPdf() would refuse further exports.
    // The button may be shown without a check, because an export needs a report and the page never
    // gives one up.
    exporting_ = false;
    spinner_->hide();
    pdf_->show();
}

// Reloads when the wheel keeps turning up while the report is already at its top. Turning down, a
// purely sideways turn or an upward turn further down the page sets the sum back to 0, so only an
// unbroken pull counts.
bool SeasonReportScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QScrollBar* bar = scroll_->verticalScrollBar();
        if (wheel->angleDelta().y() > 0 && bar->value() == bar->minimum()) {
            // Qt gives the angle in eighths of a degree: a usual notch of 120 adds 15 degrees to
            // the sum.
            pulled_ += wheel->angleDelta().y() / 8;
            if (pulled_ >= kPullDegrees) {
                // Starts the next pull from zero, so going on turning has to reach the full
                // threshold again before another reload.
                pulled_ = 0;
                reload();
            }
        } else {
            pulled_ = 0;
        }
    }
    // The event is only observed and not consumed, so the scroll area still handles it and
    // scrolling works as usual.
    return QWidget::eventFilter(watched, event);
}
