/*
 * Shows the set results as a table of three lines: a header, the home side and the away side. Each
 * setSummary() call stores the summary, deletes the old lines and builds new ones. The lines are
 * separate widgets with their own row layouts, so their columns match only because all use the
 * same margins, spacing and stretch factors.
 */
#include "features/setup/SetupSummaryTable.h"

#include "features/setup/SetupElidedLabel.h"
#include "features/setup/SetupLook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// With three sets shown the factors add up to 3 + 3 + 2 = 8, so apart from the gaps the name gets
// 3/8 of the width, each set 1/8 and the total 2/8.
constexpr int kNameStretch = 3;
constexpr int kSetStretch = 1;
constexpr int kTotalStretch = 2;

// Cells share the width by stretch alone, so the three lines keep their columns aligned.
QLabel* cell(const QString& text, QWidget* parent, Qt::Alignment alignment = Qt::AlignCenter)
{
    auto* label = new QLabel(text, parent);
    // Plain text keeps markup in a cell's text from being interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QWidget* line(QWidget* parent, QRgb background, const QString& name)
{
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    w->setAttribute(Qt::WA_StyledBackground);
    // The rule selects by object name, so the background and rounding apply to the line and not to
    // the labels inside it.
    w->setStyleSheet(
        QStringLiteral("#%1 { background: %2; border-radius: 8px; }").arg(name, QColor(background).name()));
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(4);
    return w;
}

// Highlighted scores are bold, larger and in the full colour; the others are smaller and drawn at
// 60% opacity.
QString scoreStyle(QRgb color, bool highlighted)
{
    if (highlighted)
        return QStringLiteral("color: %1; font-weight: 700; font-size: 15px;").arg(QColor(color).name());
    QColor subdued(color);
    subdued.setAlphaF(0.6);
    return QStringLiteral("color: rgba(%1, %2, %3, 60%); font-size: 12px;")
        .arg(subdued.red())
        .arg(subdued.green())
        .arg(subdued.blue());
}

} // namespace

SetupSummaryTable::SetupSummaryTable(QWidget* parent)
    : QFrame(parent)
    , lines_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("summaryTable"));
    // The selector must match the object name set above; it also keeps the border from being
    // repeated on child widgets.
    setStyleSheet(
        QStringLiteral("#summaryTable { background: white; border: 1px solid #E0E0E0; border-radius: 16px; }"));
    lines_->setContentsMargins(12, 12, 12, 12);
    lines_->setSpacing(4);
}

void SetupSummaryTable::clear()
{
    // takeAt() returns null once the layout is empty, which ends the loop. A layout item does not
    // own its widget, so both are deleted; deleting a line's widget also removes its row layout
    // and labels.
    while (QLayoutItem* item = lines_->takeAt(0)) {
        if (QWidget* w = item->widget())
            delete w;
        delete item;
    }
}

// Every call replaces all the widgets, so pointers to labels from an earlier call become invalid.
// The home and away cells need one entry for each shown row, in the same order, or the columns no
// longer line up with the header.
void SetupSummaryTable::setSummary(const SetupSummary& summary, const Texts& texts)
{
    summary_ = summary;
    clear();

    QWidget* header = line(this, SetupLook::kSummaryHeader, QStringLiteral("summaryHeader"));
    // The cast relies on line() having installed a QHBoxLayout.
    auto* headerRow = static_cast<QHBoxLayout*>(header->layout());
    auto* heading = new SetupElidedLabel(texts.namesHeader, header);
    heading->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 11px;"));
    heading->setColor(QColor(SetupLook::kInk));
    headerRow->addWidget(heading, kNameStretch);
    for (int row : summary.shownRows) {
        // Rows count from zero and the headings from one, so shown rows 0 and 2 are headed as sets
        // 1 and 3.
        QLabel* set = cell(texts.setShort(row + 1), header);
        set->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 11px; color: #263238;"));
        headerRow->addWidget(set, kSetStretch);
    }
    QLabel* total = cell(texts.total, header, Qt::AlignRight);
    total->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 11px; color: #263238;"));
    headerRow->addWidget(total, kTotalStretch);
    lines_->addWidget(header);

    // Builds one side's line. The object name also prefixes those of its labels, giving for
    // example summaryHomeName and summaryHomeTotal.
    auto side = [&](const QString& objectName, QRgb background, QRgb ink, const QString& name,
                    const std::vector<SetupSummaryCell>& cells, int sum) {
        QWidget* w = line(this, background, objectName);
        auto* row = static_cast<QHBoxLayout*>(w->layout());
        auto* label = new SetupElidedLabel(name, w);
        label->setObjectName(objectName + QStringLiteral("Name"));
        // The elided label paints with the colour given here, so its style sheet sets only the
        // font.
        label->setColor(QColor(ink));
        label->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 13px;"));
        row->addWidget(label, kNameStretch);
        for (const SetupSummaryCell& c : cells) {
            QLabel* score = cell(c.text, w);
            score->setStyleSheet(scoreStyle(ink, c.highlighted));
            // The property records the flag on the label; the look itself comes from scoreStyle().
            score->setProperty("highlighted", c.highlighted);
            row->addWidget(score, kSetStretch);
        }
        QLabel* totalCell = cell(QString::number(sum), w, Qt::AlignRight);
        totalCell->setObjectName(objectName + QStringLiteral("Total"));
        totalCell->setStyleSheet(
            QStringLiteral("color: %1; font-weight: 800; font-size: 15px;").arg(QColor(ink).name()));
        row->addWidget(totalCell, kTotalStretch);
        return w;
    };

    lines_->addWidget(side(QStringLiteral("summaryHome"), SetupLook::kHomeRow, SetupLook::kHomeText, texts.homeName,
        summary.home, summary.homeTotal));
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #ECEFF1;"));
    // Being in the same layout as the lines, the divider is also removed by clear().
    lines_->addWidget(divider);
    lines_->addWidget(side(QStringLiteral("summaryAway"), SetupLook::kAwayRow, SetupLook::kAwayText, texts.awayName,
        summary.away, summary.awayTotal));
}
