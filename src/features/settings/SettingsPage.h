#pragma once

#include <QWidget>

class AppLocalizations;
class QScrollArea;
class QVBoxLayout;
class TopBar;

// The frame of the settings pages: the dark top bar with its back arrow over a light
// grey scrolling column with a 16-point margin. The column is built by `buildBody`
// and built again whenever the interface language changes, so an open page always
// speaks the language the window shows.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget* parent = nullptr);

    TopBar* topBar() const { return bar_; }
    // The widget that holds the page's column.
    QWidget* body() const { return body_; }

protected:
    // Builds the page's content into `column` (a fresh one every time).
    virtual void buildBody(QVBoxLayout* column, const AppLocalizations& t) = 0;
    virtual QString title(const AppLocalizations& t) const = 0;
    // Builds the bar and the column anew in the language of the page's window; the
    // page's own constructor calls it first.
    void rebuild();
    const AppLocalizations& texts() const;
    void leave();

private:
    QVBoxLayout* layout_ = nullptr;
    TopBar* bar_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* body_ = nullptr;
    bool built_ = false;
};
