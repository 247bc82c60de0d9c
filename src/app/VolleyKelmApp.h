#pragma once

#include "app/MainAppFlow.h"

#include <QPointer>
#include <QWidget>

class AppLifecycle;
class NoticeHost;
class PageNavigator;
class QTranslator;

// The application shell that the boot shows once start-up has finished: the
// title, the languages, the floating-notice host, the page navigator with the
// main flow as its home, back requests (Esc, Alt+Left, the mouse's back button)
// and the lifecycle reactions.
class VolleyKelmApp : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Volley KELM";

    VolleyKelmApp(MainFlowServices services, MainFlowScreens screens, MainFlowTimings timings = MainFlowTimings(),
                  QWidget* parent = nullptr);
    ~VolleyKelmApp() override;

    MainAppFlow* flow() const { return flow_; }
    PageNavigator* navigator() const { return navigator_; }
    NoticeHost* notices() const { return notices_; }
    AppLifecycle* lifecycle() const { return lifecycle_; }

    // A back request: the top page first, then the main flow's back rule.
    void requestBack();
    // Whether a key or mouse event is a back request.
    static bool isBackRequest(const QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyLanguage();
    void installToolkitTranslations(const QString& languageCode);

    NoticeHost* notices_;
    PageNavigator* navigator_;
    MainAppFlow* flow_;
    AppLifecycle* lifecycle_;
    QTranslator* toolkitTranslator_ = nullptr;
    bool firstFrameScheduled_ = false;
};
