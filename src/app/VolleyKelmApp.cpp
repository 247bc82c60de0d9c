#include "app/VolleyKelmApp.h"

#include "app/OtherDeviceBanner.h"
#include "app/WindowCloseRequests.h"
#include "platform/AppLifecycle.h"
#include "widgets/EnterPressesButtons.h"
#include "widgets/FocusRing.h"
#include "widgets/HeldKeys.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"
#include "widgets/UnsavedWork.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QMouseEvent>
#include <QShortcut>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"

VolleyKelmApp::VolleyKelmApp(MainFlowServices services, MainFlowScreens screens, MainFlowTimings timings,
                             QWidget* parent)
    : QWidget(parent), lifecycle_(new AppLifecycle(this))
{
    setObjectName(QStringLiteral("volley-kelm-app"));
    notices_ = NoticeHost::install(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    navigator_ = new PageNavigator(this);
    layout->addWidget(navigator_);
    // The language scope exists before the first screen reads its texts.
    applyLanguage();
    flow_ = new MainAppFlow(std::move(services), std::move(screens), timings, navigator_);
    navigator_->setRoot(flow_);
    // The banner of a taken-over account stands above every page, not only the
    // archive: the team page, the calendar or the chat may be open when it comes.
    layout->insertWidget(0, flow_->otherDeviceBanner());

    connect(lifecycle_, &AppLifecycle::paused, flow_, &MainAppFlow::applicationPaused);
    connect(lifecycle_, &AppLifecycle::detached, flow_, &MainAppFlow::applicationPaused);
    connect(lifecycle_, &AppLifecycle::resumed, flow_, &MainAppFlow::applicationResumed);

    // Leaving the application is asked for on purpose: Ctrl+Q (as the desktop's own
    // programs do) or the window's close; never a back gesture.
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    quit->setObjectName(QStringLiteral("quit-shortcut"));
    quit->setContext(Qt::WindowShortcut);
    connect(quit, &QShortcut::activated, this, &VolleyKelmApp::requestClose);

    HeldKeys::watch();
    qApp->installEventFilter(this);
    // Tab, Enter and Esc alone reach everything: Enter presses the focused button.
    EnterPressesButtons::install(this);
    connect(&AppLocale::instance(), &AppLocale::changed, this, [this] {
        applyLanguage();
        flow_->retranslate();
    });
}

VolleyKelmApp::~VolleyKelmApp()
{
    qApp->removeEventFilter(this);
}

void VolleyKelmApp::applyLanguage()
{
    if (window())
        window()->setWindowTitle(QString::fromLatin1(kTitle));
    // The screens show the chosen language, or the device's; code without a screen
    // follows the same language.
    const QString code = AppLocale::resolvedCode();
    AppLocale::setContextLanguage(this, code);
    AppLocale::adopt(code);
    installToolkitTranslations(code);
}

void VolleyKelmApp::installToolkitTranslations(const QString& languageCode)
{
    if (toolkitTranslator_) {
        QCoreApplication::removeTranslator(toolkitTranslator_);
        delete toolkitTranslator_;
        toolkitTranslator_ = nullptr;
    }
    if (languageCode == QLatin1String("en"))
        return;
    auto* translator = new QTranslator(this);
    // The toolkit's own labels (Cancel, Save ...) in the language in effect.
    if (translator->load(QLocale(languageCode), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        toolkitTranslator_ = translator;
    } else {
        delete translator;
    }
}

void VolleyKelmApp::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (window())
        window()->setWindowTitle(QString::fromLatin1(kTitle));
    if (firstFrameScheduled_)
        return;
    firstFrameScheduled_ = true;
    if (QWindow* handle = window()->windowHandle())
        lifecycle_->watchWindow(handle);
    if (!x11Closes_)
        x11Closes_ = new WindowCloseRequests(window(), [this] { requestClose(); }, this);
    // The whole window, with the tour's card and every dialog over it, shows which
    // control has the keyboard focus.
    FocusRing::attachControls(window());
    // After the first frame has been painted.
    QPointer<MainAppFlow> flow(flow_);
    QTimer::singleShot(0, this, [flow] {
        if (flow)
            flow->firstFrameShown();
    });
}

VolleyKelmApp::BackKind VolleyKelmApp::backKindOf(const QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // A held key steps back once: its repeats would go on through every page
        // under the one it left, or leave the page a question it closed came back to.
        if (!HeldKeys::isFreshPress(*key))
            return BackKind::none;
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier)
            return BackKind::navigation;
        if (key->key() == Qt::Key_Left && key->modifiers() == Qt::AltModifier)
            return BackKind::navigation;
        return key->key() == Qt::Key_Back ? BackKind::platform : BackKind::none;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        return mouse->button() == Qt::BackButton ? BackKind::navigation : BackKind::none;
    }
    return BackKind::none;
}

bool VolleyKelmApp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched == window()) {
        if (readyToClose())
            return QWidget::eventFilter(watched, event);
        event->ignore();
        return true;
    }
    // Ctrl+Q that the window's shortcut did not take: typed in a dialog or sheet
    // over the window, which the shortcut does not reach.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        auto* target = qobject_cast<QWidget*>(watched);
        if (key->key() == Qt::Key_Q && key->modifiers() == Qt::ControlModifier && target && belongsHere(target)) {
            requestClose();
            return true;
        }
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::MouseButtonPress)
        return QWidget::eventFilter(watched, event);
    const BackKind kind = backKindOf(event);
    if (kind != BackKind::none) {
        // Only for this window: dialogs and menus handle their own Esc.
        auto* target = qobject_cast<QWidget*>(watched);
        if (target && target->window() == window() && !QApplication::activePopupWidget()
            && !QApplication::activeModalWidget()) {
            if (kind == BackKind::platform)
                requestBack();
            else
                navigateBack();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void VolleyKelmApp::requestBack()
{
    if (!navigator_->handleBack())
        flow_->handleBack();
}

void VolleyKelmApp::navigateBack()
{
    // Without a page over it the navigator's top is the main flow, whose back rule
    // may close the application: the flow is asked for a step back only.
    if (navigator_->depth() > 0 && navigator_->handleBack())
        return;
    flow_->goBack();
}

void VolleyKelmApp::requestClose()
{
    if (QWidget* top = window())
        top->close();
}

bool VolleyKelmApp::belongsHere(const QWidget* widget) const
{
    for (const QWidget* w = widget ? widget->window() : nullptr; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (w == window())
            return true;
    }
    return false;
}

void VolleyKelmApp::answerOpenQuestions()
{
    // From the top down: a menu, then each dialog or sheet, answered as its cancel
    // would be. A cancel may open one more question; it is answered the same way.
    for (int round = 0; round < 64; ++round) {
        QWidget* open = QApplication::activePopupWidget();
        if (!open)
            open = QApplication::activeModalWidget();
        if (!open || !belongsHere(open))
            return;
        if (auto* dialog = qobject_cast<QDialog*>(open); dialog && !QApplication::activePopupWidget())
            dialog->reject();
        else
            open->close();
        if (open == QApplication::activePopupWidget() || open == QApplication::activeModalWidget())
            open->hide(); // one that refused to close
    }
}

bool VolleyKelmApp::readyToClose()
{
    answerOpenQuestions();
    // The page in sight first: its question is the one the user expects.
    QList<QWidget*> pages = window()->findChildren<QWidget*>();
    std::stable_partition(pages.begin(), pages.end(), [](const QWidget* page) { return page->isVisible(); });
    for (QWidget* page : pages) {
        auto* work = dynamic_cast<UnsavedWork*>(page);
        if (!work || leftPages_.contains(page) || !work->holdsUnsavedWork())
            continue;
        const QPointer<VolleyKelmApp> self(this);
        const QPointer<QObject> asked(page);
        work->askBeforeLeaving([self, asked] {
            if (!self)
                return;
            self->leftPages_.append(asked);
            // Once the question's dialog has closed and the page has gone.
            QTimer::singleShot(0, self, [self] {
                if (self)
                    self->requestClose();
            });
        });
        return false;
    }
    leftPages_.clear();
    return true;
}
