/*
 * Shows a small icon while an entity's id is among the marked ones. The constructor sets the state
 * once and the markers' change signal sets it again, switching tooltip and visibility together.
 */
#include "widgets/PendingProposalMark.h"

#include "core/AppIcon.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/collab/ProposalMarkers.h"
#include "widgets/AppColors.h"

#include <QPainter>

namespace {

constexpr int kIcon = 18;
constexpr int kGap = 6;

} // namespace

PendingProposalMark::PendingProposalMark(const QString& entityId, QWidget* parent)
    : QWidget(parent)
    , entityId_(entityId)
{
    setObjectName(QStringLiteral("pendingProposalMark"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (!entityId_.isEmpty())
        connect(&ProposalMarkers::instance(), &ProposalMarkers::changed, this, &PendingProposalMark::update);
    update();
}

QSize PendingProposalMark::sizeHint() const
{
    // The gap is part of the widget, 24 by 18 in all, so it disappears together with the icon.
    return { kGap + kIcon, kIcon };
}

// This hides QWidget::update: a plain call by that name in this class refreshes the mark's state
// instead of requesting a repaint.
void PendingProposalMark::update()
{
    const bool marked = !entityId_.isEmpty() && ProposalMarkers::entities().contains(entityId_);
    setToolTip(marked ? AppLocale::textsOf(this).proposalPendingMark() : QString());
    setVisible(marked);
}

void PendingProposalMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    AppIcon::paint(painter, QRectF(kGap, (height() - kIcon) / 2.0, kIcon, kIcon), AppIconKind::editNote,
        QColor(AppColors::warningOrange));
}
