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

    // The platform's back request (its back key): the top page first, then the main
    // flow's back rule, which closes the application on a second press in the archive.
    void requestBack();
    // The desktop's back gestures (Esc, Alt+Left, the mouse's back button): the top
    // page first, then one step of the main flow; they never close the application,
    // so pressing Esc to leave a menu cannot end it. Ctrl+Q and the window's close do.
    void navigateBack();
    // Ctrl+Q and the window's close, from the window or from a dialog over it: what
    // is open over the pages (a menu, a sheet, a question) is answered as its cancel
    // would be; a page holding unsaved work asks its own question first, and the
    // window closes once the user chose to leave it.
    void requestClose();

    enum class BackKind { none, navigation, platform };
    static BackKind backKindOf(const QEvent* event);
    // Whether a key or mouse event is a back request of either kind.
    static bool isBackRequest(const QEvent* event) { return backKindOf(event) != BackKind::none; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Answers what is open, then whether the window may close now (false while a
    // page asks about its unsaved work).
    bool readyToClose();
    void answerOpenQuestions();
    // Whether `widget` is this window or a dialog or menu opened over it.
    bool belongsHere(const QWidget* widget) const;
    void applyLanguage();
    void installToolkitTranslations(const QString& languageCode);

    NoticeHost* notices_;
    PageNavigator* navigator_;
    MainAppFlow* flow_;
    AppLifecycle* lifecycle_;
    QTranslator* toolkitTranslator_ = nullptr;
    bool firstFrameScheduled_ = false;
    // Pages whose unsaved work the user already chose to leave during this close.
    QList<QPointer<QObject>> leftPages_;
    QObject* x11Closes_ = nullptr;
};
