#include "app/VolleyKelmApp.h"

#include "app/OtherDeviceBanner.h"
#include "platform/AppLifecycle.h"
#include "widgets/HeldKeys.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QMouseEvent>
#include <QShortcut>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWindow>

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
    connect(quit, &QShortcut::activated, this, [this] { window()->close(); });

    HeldKeys::watch();
    qApp->installEventFilter(this);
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
