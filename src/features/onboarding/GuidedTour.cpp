#include "features/onboarding/GuidedTour.h"

#include "features/onboarding/WelcomeSheet.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/demo/DemoData.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/tours/AppTour.h"
#include "logic/tours/ScreenTours.h"
#include "logic/tours/TourRequest.h"
#include "widgets/PageNavigator.h"
#include "widgets/SpotlightTour.h"

#include <QCoro/QCoroTimer>
#include <QWidget>

using namespace std::chrono_literals;

namespace {

// Takes a page the tour pushed off the navigator again, with whatever its screen
// pushed above it, also when the tour ends by a failure.
class PageRemoval {
public:
    PageRemoval(PageNavigator* navigator, QWidget* page)
        : navigator_(navigator)
        , page_(page)
    {
    }
    ~PageRemoval()
    {
        if (!navigator_ || !page_)
            return;
        while (navigator_->depth() > 0 && navigator_->top() != page_)
            navigator_->pop();
        if (navigator_->top() == page_)
            navigator_->pop();
    }
    PageRemoval(const PageRemoval&) = delete;
    PageRemoval& operator=(const PageRemoval&) = delete;

private:
    QPointer<PageNavigator> navigator_;
    QPointer<QWidget> page_;
};

// The tour's stage on the widgets: the home screen it started from and the pages
// it opens on the window's navigator.
class WidgetTourStage : public TourStage {
public:
    WidgetTourStage(QWidget* home, GuidedTour::Hooks hooks)
        : home_(home)
        , hooks_(std::move(hooks))
    {
    }

    bool mounted() const override { return home_ && (!hooks_.home || hooks_.home() == home_); }

    QCoro::Task<bool> welcome() override { return GuidedTour::welcomeStep(home_); }
    QCoro::Task<bool> goodbye() override { return GuidedTour::goodbyeStep(home_); }

    bool opensPage(const QString& screenKey) const override
    {
        return hooks_.screens.contains(screenKey) && hooks_.screens.value(screenKey);
    }

    QCoro::Task<bool> visit(QString screenKey, QString tourKey) override
    {
        const TourScreenFactory factory = hooks_.screens.value(screenKey);
        QPointer<PageNavigator> navigator = home_ ? PageNavigator::of(home_) : nullptr;
        if (!navigator || !factory)
            co_return co_await ScreenTours::run(tourKey);
        QWidget* page = factory(navigator);
        if (!page)
            co_return co_await ScreenTours::run(tourKey);
        navigator->push(page);
        const PageRemoval removal(navigator, page);
        co_return co_await ScreenTours::run(tourKey);
    }

private:
    QPointer<QWidget> home_;
    GuidedTour::Hooks hooks_;
};

} // namespace

GuidedTour::GuidedTour(Hooks hooks, QObject* parent)
    : QObject(parent)
    , hooks_(std::move(hooks))
{
    connect(TourRequest::instance(), &TourRequest::tickChanged, this,
        [this] { runRequested(TourRequest::pendingChapter()); });
}

QCoro::Task<bool> GuidedTour::welcomeStep(QWidget* context)
{
    const AppLocalizations& t = AppLocale::textsOf(context);
    SpotlightStep step;
    step.title = t.miscTourWelcome1Title();
    step.body = t.miscTourEssWelcomeBody(DemoData::team(t).teamName);
    step.padding = 6;
    step.radius = 12;
    return SpotlightTour::show(context, { step }, t.miscTourSection());
}

QCoro::Task<bool> GuidedTour::goodbyeStep(QWidget* context)
{
    const AppLocalizations& t = AppLocale::textsOf(context);
    SpotlightStep step;
    step.title = t.miscTourEssGoodbyeTitle();
    step.body = t.miscTourEssGoodbyeBody();
    step.padding = 6;
    step.radius = 12;
    return SpotlightTour::show(context, { step }, t.miscTourEndSection());
}

QCoro::Task<> GuidedTour::runRequested(std::optional<QString> chapter)
{
    // Everything after the first wait goes through `self` and copies: the main
    // flow, and this object with it, may be gone by then.
    const QPointer<GuidedTour> self(this);
    const Hooks hooks = hooks_;
    const QPointer<QWidget> home = hooks.home ? hooks.home() : nullptr;
    if (!home)
        co_return;
    ++busy_;
    co_await QCoro::sleepFor(0ms); // the end of the current frame

    bool completed = false;
    // A request while a tour runs is dropped: it neither queues nor reloads the
    // home screen under the running tour.
    if (home && hooks.home && hooks.home() == home && !AppTour::running()) {
        const QPointer<PageNavigator> navigator = PageNavigator::of(home);
        auto stage = std::make_shared<WidgetTourStage>(home, hooks);
        completed = chapter ? co_await AppTour::runChapter(stage, *chapter) : co_await AppTour::runFull(stage);
        if (stage->mounted()) {
            if (hooks.reloadHome)
                hooks.reloadHome();
            if (chapter && completed && hooks.practicePage && navigator) {
                if (QWidget* practice = hooks.practicePage(*chapter, navigator))
                    navigator->push(practice);
            }
        }
    }
    if (self) {
        --self->busy_;
        Q_EMIT self->tourFinished(completed);
    }
}

void GuidedTour::offerWelcome()
{
    if (OnboardingService::tourSeen())
        return;
    // Marked first: a sheet closed in any way, or an application closed while it
    // shows, is not offered again. Not stored, it is offered once more on the next
    // start, which is all that is lost.
    static_cast<void>(OnboardingService::markTourSeen());
    offerWelcomeNow();
}

QCoro::Task<> GuidedTour::offerWelcomeNow()
{
    const QPointer<GuidedTour> self(this);
    ++busy_;
    co_await QCoro::sleepFor(0ms);
    QWidget* home = self && self->hooks_.home ? self->hooks_.home() : nullptr;
    const bool takeTour = home ? co_await WelcomeSheet::show(home) : false;
    if (!self)
        co_return;
    --self->busy_;
    if (takeTour)
        co_await self->runRequested(std::nullopt);
}
