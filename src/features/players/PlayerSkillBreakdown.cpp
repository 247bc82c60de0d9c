/*
 * Builds the part of a player's page that breaks the season down by skill, with a small painted
 * bar for efficiency and another for the share of each rating. The breakdown's constructor picks
 * the skills that have actions, adds one card comparing them when there are at least two, then
 * adds a detailed card per skill. The cards read their numbers from the season's data once, while
 * they are built, and pass them on to labels and bars. Figures that come with a formula are
 * buttons, and a press leads back to the breakdown's static dialog method.
 */
#include "features/players/PlayerSkillBreakdown.h"

#include "features/players/PlayerPageParts.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/DomainLabels.h"
#include "logic/players/PlayerPageFigures.h"
#include "logic/players/PlayerRatingColors.h"
#include "logic/players/PlayerStatsData.h"
#include "widgets/AlertDialog.h"
#include "widgets/FlowLayout.h"
#include "widgets/PlayerSectionTitle.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

using playerparts::label;

namespace {

// Written as 0xAARRGGBB and fully opaque. They go through QColor::fromRgba, which reads the alpha
// byte as well.
constexpr QRgb kGreen = 0xFF43A047;
constexpr QRgb kRed = 0xFFF44336;
constexpr QRgb kGrey = 0xFF78909C;
constexpr QRgb kInk = 0xFF263238;
// The name column may grow past this width, while the value column is fixed, so that the bars of
// all rows end at the same place.
constexpr int kNameColumn = 64;
constexpr int kValueColumn = 52;

// The result refers into data and is valid only as long as data is. The array is indexed by
// skillIndex, so its order has to match that function.
const RatingTally& countsOf(const PlayerStatsData& data, Skill skill)
{
    return data.skillCounts[size_t(skillIndex(skill))];
}

// A small figure: a grey caption over the value in bold. With a formula it shows an
// info mark and opens the formula dialog when pressed; without one it is inert.
struct Formula {
    // The numerator stands above the rule of the fraction and the denominator below it; the note
    // is the dialog's body text, hidden when empty.
    QString numerator;
    QString denominator;
    QString note;
};

// Picks the outer widget first, a button with a formula or a plain widget without, then fills
// either one with the same layout. Both kinds carry the same object name and a caption property,
// so a figure can be found without knowing which kind it is.
QWidget* miniStat(const QString& caption, const QString& value, const QColor& color,
    const std::optional<Formula>& formula, QWidget* parent)
{
    QWidget* box = nullptr;
    if (formula) {
        auto* button = new QPushButton(parent);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 8px; }"
                                             "QPushButton:hover { background: #ECEFF1; }"
                                             "QPushButton:pressed { background: #CFD8DC; }"));
        button->setAccessibleName(caption);
        // The formula is copied into the handler because the optional is passed by reference and
        // does not outlive the building of the card. The button is also the connection's context,
        // so the handler goes away with it.
        QObject::connect(button, &QPushButton::clicked, button, [button, caption, f = *formula] {
            PlayerSkillBreakdown::showFormula(button, caption, f.numerator, f.denominator, f.note);
        });
        box = button;
    } else {
        box = new QWidget(parent);
    }
    box->setObjectName(QStringLiteral("playerMiniStat"));
    box->setProperty("caption", caption);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(6, 4, 6, 4);
    column->setSpacing(1);
    auto* top = new QHBoxLayout();
    top->setSpacing(3);
    top->addWidget(label(caption, 10, QFont::Medium, QColor::fromRgba(kGrey), box));
    if (formula) {
        auto* info = new QLabel(box);
        // Drawn for the screen's pixel ratio to stay sharp; the fixed size below keeps it at 11
        // points in the layout.
        info->setPixmap(AppIcon::pixmap(AppIconKind::info, QColor::fromRgba(0xFF90A4AE), 11, box->devicePixelRatioF()));
        info->setFixedSize(11, 11);
        top->addWidget(info);
    }
    top->addStretch(1);
    column->addLayout(top);
    QLabel* valueLabel = label(value, 15, QFont::Bold, color, box);
    valueLabel->setObjectName(QStringLiteral("playerMiniStatValue"));
    column->addWidget(valueLabel);
    // A push button works out its size from its own text and icon, which are empty here, and not
    // from a layout inside it. The minimum is therefore taken from the layout, after the caption
    // and value are in it.
    if (auto* button = qobject_cast<QPushButton*>(box))
        button->setMinimumSize(column->sizeHint());
    return box;
}

// The comparison card: one efficiency bar per skill.
QWidget* efficiencyCard(const std::vector<Skill>& skills, const PlayerStatsData& data, const AppLocalizations& t,
    QWidget* parent)
{
    QFrame* card = playerparts::card(QStringLiteral("playerEffCompareCard"), parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);
    QLabel* caption = label(t.playerEffCompare(), 10, QFont::Bold, QColor::fromRgba(kGrey), card);
    QFont spaced = caption->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
    caption->setFont(spaced);
    column->addWidget(caption);
    // The names share one column, 64 wide unless a language's names need more.
    QList<QLabel*> names;
    int nameColumn = kNameColumn;
    // The labels are all made before the first row, because the widest one sets the width for
    // every row. Names 50, 80 and 70 wide give a column of 80; names 50 and 60 wide leave it at
    // 64.
    for (Skill skill : skills) {
        QLabel* name = label(DomainLabels::skill(t, skill), 12, QFont::DemiBold, QColor::fromRgba(kInk), card);
        nameColumn = std::max(nameColumn, name->sizeHint().width());
        names << name;
    }
    for (size_t i = 0; i < skills.size(); ++i) {
        const Skill skill = skills[i];
        const double e = data.skillEfficiency(skill);
        auto* row = new QHBoxLayout();
        row->setSpacing(8);
        // Names were added in the order of skills, so the same index fits both lists.
        QLabel* name = names[qsizetype(i)];
        name->setFixedWidth(nameColumn);
        row->addWidget(name);
        auto* bar = new PlayerEfficiencyBar(e, card);
        bar->setObjectName(QStringLiteral("playerEffBar"));
        bar->setProperty("skill", skillIndex(skill));
        row->addWidget(bar, 1);
        QLabel* value = label(playerpage::percentText(e, 0, true), 12, QFont::Bold, PlayerEfficiencyBar::color(e), card);
        value->setObjectName(QStringLiteral("playerEffBarValue"));
        value->setFixedWidth(kValueColumn);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(value);
        column->addLayout(row);
    }
    return card;
}

// Builds one skill's card from top to bottom: heading with the total, rating bar, legend, divider
// and figures. The bar, the legend and the two rates all rest on the same tally, so their shares
// agree with the total in the heading.
QWidget* skillCard(Skill skill, const PlayerStatsData& data, const AppLocalizations& t, QWidget* parent)
{
    const RatingTally& counts = countsOf(data, skill);
    const int total = tally::total(counts);
    QFrame* card = playerparts::card(QStringLiteral("playerSkillCard"), parent);
    card->setProperty("skill", skillIndex(skill));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);

    auto* heading = new QHBoxLayout();
    heading->addWidget(label(DomainLabels::skill(t, skill), 14, QFont::Bold, QColor::fromRgba(kInk), card));
    heading->addStretch(1);
    QLabel* totalLabel = label(t.playerTotalActionsCount(total), 11, QFont::Medium, QColor::fromRgba(kGrey), card);
    totalLabel->setObjectName(QStringLiteral("playerSkillTotal"));
    heading->addWidget(totalLabel);
    column->addLayout(heading);

    // A tally without actions has no segments to draw, so the bar is left out instead of showing
    // an empty strip.
    if (total > 0) {
        auto* bar = new PlayerRatingBar(counts, card);
        bar->setObjectName(QStringLiteral("playerRatingBar"));
        column->addWidget(bar);
    }

    auto* legend = new FlowLayout(12);
    // Runs through the ratings in the same order as PlayerRatingBar::segments and skips the same
    // empty ones, so the legend reads in step with the colours of the bar.
    for (Evaluation rating : kAllEvaluations) {
        const int count = tally::of(counts, rating);
        if (count <= 0)
            continue;
        auto* entry = new QWidget(card);
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(5);
        auto* square = new QFrame(entry);
        square->setFixedSize(8, 8);
        square->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(PlayerRatingColors::of(rating).name()));
        row->addWidget(square);
        QLabel* text = label(playerpage::ratingLegend(rating, count, total), 11, QFont::DemiBold,
            QColor::fromRgba(0xFF455A64), entry);
        text->setObjectName(QStringLiteral("playerRatingLegend"));
        row->addWidget(text);
        legend->addWidget(entry);
    }
    column->addLayout(legend);

    auto* divider = new QFrame(card);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: #EEEEEE; border: none;"));
    column->addWidget(divider);

    const double efficiency = data.skillEfficiency(skill);
    const int perfect = tally::of(counts, Evaluation::perfect);
    const int errors = tally::of(counts, Evaluation::error);
    // The cast keeps the division from being done in integers: 3 perfect actions of 12 give 0.25,
    // where int division would give 0. A total of zero gives a rate of 0 and is never divided by.
    const double perfectRate = total > 0 ? double(perfect) / total : 0.0;
    const double errorRate = total > 0 ? double(errors) / total : 0.0;
    auto* figures = new FlowLayout(6);
    // The first three figures have formulas and open the dialog; the ones after them pass no
    // formula and stay inert. An efficiency of exactly zero counts as green, as it does in
    // PlayerEfficiencyBar::color.
    figures->addWidget(miniStat(t.playerCmpEfficiency(), playerpage::percentText(efficiency, 1, true),
        QColor::fromRgba(efficiency >= 0 ? kGreen : kRed),
        Formula { t.playerFormulaEffNum(), t.playerFormulaTotalActions(), t.playerFormulaEffNote() }, card));
    figures->addWidget(miniStat(t.playerCmpEfficacy(), playerpage::percentText(data.skillEfficacy(skill), 1),
        QColor::fromRgba(0xFF1E88E5),
        Formula { t.playerFormulaEfcNum(), t.playerFormulaTotalActions(), t.playerFormulaEfcNote() }, card));
    figures->addWidget(miniStat(t.playerNegativity(), playerpage::percentText(data.skillNegativity(skill), 1),
        QColor::fromRgba(0xFFFF7043),
        Formula { t.playerFormulaNegNum(), t.playerFormulaTotalActions(), t.playerFormulaNegNote() }, card));
    // A perfect reception wins no point: the reception card has no direct points.
    if (skill != Skill::reception)
        figures->addWidget(miniStat(t.playerDirectPoints(), QString::number(perfect), QColor::fromRgba(0xFF388E3C),
            std::nullopt, card));
    figures->addWidget(miniStat(t.playerErrorsEq(), QString::number(errors), QColor::fromRgba(0xFFE53935), std::nullopt, card));
    // Reception keeps this rate although its count of perfect actions is not shown as direct
    // points.
    figures->addWidget(miniStat(t.playerCmpPerfectRate(), playerpage::percentText(perfectRate, 1),
        QColor::fromRgba(0xFF388E3C), std::nullopt, card));
    figures->addWidget(miniStat(t.playerCmpErrorRate(), playerpage::percentText(errorRate, 1),
        QColor::fromRgba(0xFFE53935), std::nullopt, card));
    column->addLayout(figures);
    return card;
}

} // namespace

PlayerEfficiencyBar::PlayerEfficiencyBar(double efficiency, QWidget* parent)
    : QWidget(parent)
    , efficiency_(efficiency)
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Keeps room for both halves of the bar when the row is narrow; otherwise the bar takes the
    // width left over by the name and value columns.
    setMinimumWidth(60);
}

// Zero lies in the middle, and the bar grows right for positive values and left for negative ones.
// At width 200 each half is 100: 0.25 gives a bar from 100 to 125, and -0.4 one from 60 to 100.
// Values beyond 1 or -1 are cut to a full half, so 1.5 is drawn like 1.
QRectF PlayerEfficiencyBar::fill(double efficiency, qreal width)
{
    const qreal half = width / 2;
    const qreal length = std::clamp(std::fabs(efficiency), 0.0, 1.0) * half;
    if (efficiency >= 0)
        return QRectF(half, 0, length, kHeight);
    return QRectF(half - length, 0, length, kHeight);
}

// Shared with the percentage beside the bar, so the text and the bar never differ in colour. Zero
// is green.
QColor PlayerEfficiencyBar::color(double efficiency)
{
    return QColor::fromRgba(efficiency >= 0 ? kGreen : kRed);
}

void PlayerEfficiencyBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(0xFFF5F5F5));
    p.drawRoundedRect(QRectF(rect()), 4, 4);
    const QRectF bar = fill(efficiency_, width());
    // An efficiency of zero has no length, which leaves just the track and the middle line.
    if (bar.width() > 0) {
        p.setBrush(color(efficiency_));
        p.drawRoundedRect(bar, 3, 3);
    }
    // Drawn last so that the bar, which starts at the middle, does not cover it. Half a pixel to
    // each side centres the line: at width 200 it runs from 99.5 to 100.5.
    p.fillRect(QRectF(width() / 2.0 - 0.5, 0, 1, height()), QColor::fromRgba(0xFFB0BEC5));
}

PlayerRatingBar::PlayerRatingBar(const RatingTally& counts, QWidget* parent)
    : QWidget(parent)
    , counts_(counts)
{
    setFixedHeight(10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Splits the width among the ratings by their share of the total, laid end to end from the left.
// At width 200, counts of 5, 3 and 2 out of 10 give widths of 100, 60 and 40, starting at 0, 100
// and 160. Without actions the list is empty, which also avoids dividing by zero.
std::vector<PlayerRatingBar::Segment> PlayerRatingBar::segments(qreal width) const
{
    std::vector<Segment> out;
    const int total = tally::total(counts_);
    if (total <= 0)
        return out;
    qreal x = 0;
    for (Evaluation rating : kAllEvaluations) {
        const int count = tally::of(counts_, rating);
        if (count <= 0)
            continue;
        // The width is a floating-point value and comes first, so fractions are kept: 1 of 3 at
        // width 100 gives 33.3, and the segments leave no gaps from rounding.
        const qreal w = width * count / total;
        out.push_back({ rating, QRectF(x, 0, w, 10) });
        x += w;
    }
    return out;
}

void PlayerRatingBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    // The segments are plain rectangles; clipping to the rounded outline gives the strip its round
    // ends, whichever ratings come first and last.
    p.setClipPath(rounded);
    for (const Segment& s : segments(width()))
        p.fillRect(s.rect, PlayerRatingColors::of(s.rating));
}

PlayerSkillBreakdown::PlayerSkillBreakdown(const PlayerStatsData& data, const AppLocalizations& t, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("playerSkillBreakdown"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // With no skill to show, the constructor stops before the title, so the page gets no heading
    // over an empty section.
    const std::vector<Skill> skills = playerpage::skillsWithActions(data.skillCounts);
    if (skills.empty())
        return;
    column->addWidget(new PlayerSectionTitle(t.playerSecBySkill(), AppIconKind::chart, this));
    // A comparison needs two skills; with one, the skill's own card already shows its efficiency.
    if (skills.size() >= 2)
        column->addWidget(efficiencyCard(skills, data, t, this));
    for (Skill skill : skills)
        column->addWidget(skillCard(skill, data, t, this));
}

AlertDialog* PlayerSkillBreakdown::showFormula(QWidget* context, const QString& title, const QString& numerator,
    const QString& denominator, const QString& note)
{
    const AppLocalizations& t = AppLocale::textsOf(context);
    // The dialog belongs to the window, not to the pressed figure, so its place and lifetime do
    // not hang on that small widget.
    auto* dialog = new AlertDialog(title, note, context->window());
    dialog->setObjectName(QStringLiteral("playerFormulaDialog"));
    // The body label is looked up by its object name, so this styling depends on AlertDialog
    // keeping that name.
    if (auto* body = dialog->findChild<QLabel*>(QStringLiteral("alert-body"))) {
        body->setVisible(!note.isEmpty());
        body->setStyleSheet(QStringLiteral("line-height: 140%; color: #455A64;"));
    }

    auto* box = new QFrame(dialog);
    box->setObjectName(QStringLiteral("playerFormulaBox"));
    box->setStyleSheet(QStringLiteral("QFrame#playerFormulaBox { background: #ECEFF1; border-radius: 10px; }"));
    auto* inside = new QVBoxLayout(box);
    inside->setContentsMargins(16, 12, 16, 12);
    inside->setSpacing(6);
    QLabel* top = label(numerator, 14, QFont::Bold, QColor::fromRgba(kInk), box);
    top->setObjectName(QStringLiteral("playerFormulaNumerator"));
    QLabel* bottom = label(denominator, 14, QFont::Bold, QColor::fromRgba(kInk), box);
    bottom->setObjectName(QStringLiteral("playerFormulaDenominator"));
    auto* rule = new QFrame(box);
    rule->setFixedHeight(2);
    // The rule is as wide as the wider of the two texts: 120 and 90 give 120. Both labels must
    // already have their text and font, as their size hints are read here.
    rule->setFixedWidth(std::max(top->sizeHint().width(), bottom->sizeHint().width()));
    rule->setStyleSheet(QStringLiteral("background: #78909C; border: none;"));
    inside->addWidget(top, 0, Qt::AlignHCenter);
    inside->addWidget(rule, 0, Qt::AlignHCenter);
    inside->addWidget(bottom, 0, Qt::AlignHCenter);
    // Index 1 places the box after the first item of the dialog's own column and ahead of the
    // rest. This is done before the dialog opens.
    if (auto* layout = qobject_cast<QVBoxLayout*>(dialog->layout()))
        layout->insertWidget(1, box);
    dialog->addButton(t.commonOk(), AlertDialog::ButtonStyle::text, {});
    dialog->open();
    return dialog;
}
