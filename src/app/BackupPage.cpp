/*
 * Builds a page with a top bar and a scrolling body that holds one BackupCard, and registers two
 * guided tours of that card. The back button pops the page from the navigator it is in. Both tours
 * run through one static coroutine that can outlive the page, so it holds the page by QPointer and
 * checks it after waiting.
 */
#include "app/BackupPage.h"

#include "features/data_management/BackupCard.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/DataEpoch.h"
#include "widgets/AppColors.h"
#include "widgets/FocusRing.h"
#include "widgets/PageNavigator.h"
#include "widgets/SpotlightTour.h"
#include "widgets/TopBar.h"

#include <QCoro/QCoroTimer>
#include <QLabel>

#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

BackupPage::BackupPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("backup-page"));
    // Texts are looked up through the parent when there is one, otherwise through the page itself.
    const AppLocalizations& t = AppLocale::textsOf(parent ? parent : this);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, AppColors::color(AppColors::fieldFill));
    setPalette(palette);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new TopBar(t.dataManagementTitle(), this);
    bar->titleLabel()->setObjectName(QStringLiteral("screen-title"));
    QToolButton* back = bar->addBack(t.commonBack());
    column->addWidget(bar);
    const QPointer<BackupPage> self(this);
    connect(back, &QToolButton::clicked, this, [self] {
        // The navigator is looked up at the click, not while the page is being built; without one
        // the click does nothing.
        if (PageNavigator* navigator = self ? PageNavigator::of(self) : nullptr)
            navigator->pop();
    });

    auto* scroll = new QScrollArea(this);
    // Lets the body follow the width of the viewport; otherwise it would keep its own preferred
    // size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(16, 16, 16, 16);
    // The callback captures nothing, so it does not depend on this page still being alive.
    card_ = new BackupCard([] { DataEpoch::bump(); }, body);
    card_->setMaximumWidth(720);
    auto* centred = new QHBoxLayout;
    // Only the card has a stretch, so it takes the width first. Past its 720 cap the two side
    // spacers share what is left: in a row of 1000 pixels, about 140 each.
    centred->addStretch(0);
    centred->addWidget(card_, 1);
    centred->addStretch(0);
    rows->addLayout(centred);
    rows->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    FocusRing::attach(this);

    const QPointer<BackupPage> page(this);
    tours_.add(QStringLiteral("data"), [page] { return tour(page, false); });
    tours_.add(QStringLiteral("data:detail"), [page] { return tour(page, true); });
}

// The page is passed by value so that the coroutine keeps its own QPointer; a reference could
// dangle once the caller has returned. The method is static for the same reason, with no hidden
// use of this.
QCoro::Task<bool> BackupPage::tour(QPointer<BackupPage> page, bool detailed)
{
    using namespace std::chrono_literals;
    co_await QCoro::sleepFor(0ms); // the end of the current frame
    // The page may have been deleted during the wait, in which case the tour reports false without
    // touching it.
    if (!page)
        co_return false;
    const AppLocalizations& t = AppLocale::textsOf(page);
    QList<SpotlightStep> steps;
    // Each step points at the same card, and only the texts differ.
    auto add = [&steps, &page](QString title, QString body) {
        SpotlightStep step;
        step.target = SpotlightTarget(page->card_);
        step.title = std::move(title);
        step.body = std::move(body);
        steps.append(step);
    };
    add(t.dataTourBackupTitle(), t.dataTourBackupBody());
    // The short tour has one step, the detailed one three.
    if (detailed) {
        add(t.dataTourContentTitle(), t.dataTourContentBody());
        add(t.dataTourRestoreTitle(), t.dataTourRestoreBody());
    }
    // Waits until the tour ends and passes its result on.
    co_return co_await SpotlightTour::show(page, steps, t.dataTourSection());
}
