/*
 * Builds one catalog row and keeps its two texts fitted to the width it gets. The constructor
 * stores the full name and summary and creates empty labels; elide() then fills these from the
 * stored texts, at the end of construction and again on each resize. Mouse and keyboard both end
 * in clicked(), while the delete button has its own signal.
 */
#include "features/training/ExerciseCatalogCard.h"

#include "core/AppIcon.h"
#include "features/training/ExerciseCatalogThumbnail.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/TrainingLabels.h"
#include "logic/training/MuscleSelection.h"
#include "widgets/AppColors.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr QRgb kBorder = 0xFFCFD8DC;
constexpr QRgb kPlaceholder = 0xFFECEFF1;
constexpr QRgb kPlaceholderIcon = 0xFF90A4AE;
constexpr QRgb kDelete = 0xFFE53935;
constexpr int kRadius = 8;

QLabel* line(QWidget* parent, const QString& objectName, int pixelSize, QRgb color, bool bold)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    // Names come from catalog data, so markup characters in them are shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QColor::fromRgba(color).name()));
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    label->setFont(f);
    label->setMinimumWidth(40);
    // Ignoring the size hint keeps a long text from dictating the card's width. The layout decides
    // the width and elide() cuts the text to it, so changing the text can't push the width back
    // up.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// The text cut to at most `lines` lines of `width`, the last one ending in an ellipsis
// when something was left out.
QString fitLines(const QString& text, const QFont& font, int width, int lines)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList kept;
    while (true) {
        QTextLine l = layout.createLine();
        if (!l.isValid())
            break;
        // The width must be set before the line's length is read, because it decides where the
        // line breaks and where the next one starts.
        l.setLineWidth(width);
        // The last allowed line takes all the remaining text, not just what wrapped into it, so
        // the ellipsis appears exactly when something is left over. With lines = 2, the first pass
        // keeps a wrapped line and the second elides the rest and stops.
        if (kept.size() == lines - 1) {
            const QString rest = text.mid(l.textStart());
            kept << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        kept << text.mid(l.textStart(), l.textLength()).trimmed();
    }
    layout.endLayout();
    return kept.join(QLatin1Char('\n'));
}

} // namespace

ExerciseCatalogCard::ExerciseCatalogCard(const ExerciseCatalogItem& item, bool withDelete, QWidget* parent)
    : QFrame(parent)
    , id_(item.id)
    , name_(item.name)
{
    const AppLocalizations& t = AppLocale::textsOf(parent ? static_cast<QObject*>(parent) : this);
    setObjectName(QStringLiteral("catalog-card"));
    setProperty("itemId", item.id);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(item.name);
    // The selectors match the object name set above, which keeps the border off the child labels,
    // as QLabel is itself a QFrame.
    setStyleSheet(QStringLiteral("#catalog-card { background: white; border: 1px solid %1; border-radius: 12px; }"
                                 "#catalog-card:focus { border: 2px solid %2; }")
            .arg(QColor::fromRgba(kBorder).name(), QColor::fromRgba(AppColors::focusBlue).name()));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 6, 10);
    row->setSpacing(12);

    auto* thumb = new QLabel(this);
    thumb->setObjectName(QStringLiteral("catalog-card-thumb"));
    thumb->setFixedSize(kThumbSide, kThumbSide);
    thumb->setAlignment(Qt::AlignCenter);
    // Only the first image is tried. Without one, or when no thumbnail comes back from it, the
    // placeholder is drawn and showsPhoto_ stays false.
    if (const auto picture = item.imagesB64.isEmpty()
            ? std::nullopt
            : coverThumbnail(item.imagesB64.first(), kThumbSide, kRadius)) {
        thumb->setPixmap(*picture);
        showsPhoto_ = true;
    } else {
        thumb->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                .arg(QColor::fromRgba(kPlaceholder).name())
                .arg(kRadius));
        thumb->setPixmap(AppIcon::pixmap(AppIconKind::dumbbell, QColor::fromRgba(kPlaceholderIcon), 24));
    }
    row->addWidget(thumb, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = line(this, QStringLiteral("catalog-card-name"), 15, AppColors::seed, true);
    texts->addWidget(title_);
    summaryText_ = summary(t, item);
    subtitle_ = line(this, QStringLiteral("catalog-card-summary"), 12, AppColors::helpText, false);
    subtitle_->setVisible(!summaryText_.isEmpty());
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);

    // Without this branch delete_ stays null, so callers of deleteButton() must check it.
    if (withDelete) {
        delete_ = new QToolButton(this);
        delete_->setObjectName(QStringLiteral("catalog-card-delete"));
        delete_->setAutoRaise(true);
        delete_->setCursor(Qt::PointingHandCursor);
        delete_->setIcon(AppIcon::icon(AppIconKind::bin, QColor::fromRgba(kDelete), 22));
        delete_->setIconSize(QSize(22, 22));
        delete_->setFixedSize(40, 40);
        delete_->setToolTip(t.commonDelete());
        delete_->setAccessibleName(t.commonDelete());
        connect(delete_, &QToolButton::clicked, this, &ExerciseCatalogCard::deleteClicked);
        row->addWidget(delete_, 0, Qt::AlignVCenter);
    }
    // The layout hasn't sized the labels yet, so this is a provisional fit that the first resize
    // replaces.
    elide();
}

QString ExerciseCatalogCard::summary(const AppLocalizations& t, const ExerciseCatalogItem& item)
{
    QStringList parts;
    if (!item.category.isEmpty())
        parts << TrainingLabels::trainingPhase(t, item.category);
    parts << TrainingLabels::exerciseMeta(t, item.toSheetExercise());
    // The blank check has to happen here: once the symbol is prefixed, the part is no longer empty
    // and the removal below would miss it.
    if (item.material && !item.material->trimmed().isEmpty())
        parts << QStringLiteral("\U0001F392 ") + *item.material;
    parts << MuscleSelection { item.musclesPrimary, item.musclesSecondary }.primaryLine(t);
    // Must run before the join, or an empty part would leave two separators in a row. Comparing
    // with QString() matches both null and empty strings.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" \u00B7 "));
}

void ExerciseCatalogCard::elide()
{
    // The floor equals the labels' minimum width, so the text is never fitted to a zero or tiny
    // width.
    const int room = std::max(title_->width(), 40);
    // Starts from name_, not from the label's current text, so a card that grows wider gets its
    // cut letters back.
    const QString name = title_->fontMetrics().elidedText(name_, Qt::ElideRight, room);
    title_->setText(name);
    title_->setToolTip(name == name_ ? QString() : name_);
    const QString shown = fitLines(summaryText_, subtitle_->font(), std::max(subtitle_->width(), 40), 2);
    subtitle_->setText(shown);
    QString flat = shown;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // fitLines adds line breaks and trims spaces around them, so both sides are normalized first.
    // Otherwise a summary that merely wrapped onto two lines would count as cut and get a tooltip.
    subtitle_->setToolTip(flat.simplified() == summaryText_.simplified() ? QString() : summaryText_);
}

void ExerciseCatalogCard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Qt lets the layout handle the resize before this handler runs, so the labels already have
    // their new widths here.
    elide();
}

void ExerciseCatalogCard::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // The card still receives the release when the pointer was dragged off it after the press, so
    // the position test lets the user cancel a click that way.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void ExerciseCatalogCard::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Q_EMIT clicked();
        return;
    }
    // Other keys go to the base class, which leaves them for the parent, so Tab and list
    // navigation aren't swallowed.
    QFrame::keyPressEvent(event);
}
