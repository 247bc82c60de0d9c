#pragma once

#include <QUrl>
#include <functional>
#include <memory>

// Opens links in other applications. Only https, mailto and tel links and files
// this application wrote itself are handed to the system; anything else is refused.
// A web page the user typed in (an exercise's video) may also be a plain http one.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    virtual bool openExternal(const QUrl& url) = 0;

    // True when the link was handed to the system.
    static bool open(const QUrl& url);
    static bool isAllowed(const QUrl& url);
    // A web page: an http or https link with a host, and nothing else.
    static bool openWebPage(const QUrl& url);
    static bool isWebPage(const QUrl& url);
    // nullptr restores the system launcher.
    static void setInstance(std::unique_ptr<UrlLauncher> launcher);
};

// Records what it was asked to open (tests).
class RecordingUrlLauncher : public UrlLauncher {
public:
    bool openExternal(const QUrl& url) override
    {
        opened.push_back(url);
        return succeed;
    }
    std::vector<QUrl> opened;
    bool succeed = true;
};
