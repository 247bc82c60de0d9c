#pragma once

#include "logic/tours/TutorialChapters.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QAbstractButton;
class QScrollArea;
class QVBoxLayout;
class TopBar;

// The learning page the settings open: the essentials tour, the six chapters of the
// guided tour (each closes the settings and runs over the real screens on the demo
// team, with its practice pages), the seven illustrated guides, the help page and
// a way to bring the dismissed tips back. It holds no state and reads nothing
// stored; its cards are built again in the window's language whenever it changes.
class TutorialScreen : public QWidget {
    Q_OBJECT
public:
    struct Routines {
        // Builds the help page under `parent`; its card is disabled while unset.
        std::function<QWidget*(QWidget* parent)> faq;
    };

    explicit TutorialScreen(Routines routines, QWidget* parent = nullptr);

    TopBar* topBar() const { return bar_; }
    QAbstractButton* fullTourButton() const;
    // The card of a tour chapter ("squadra" ...) or a guide ("cloud" ...).
    QAbstractButton* card(const QString& key) const;
    QAbstractButton* practiceButton(const QString& chapter) const;
    QAbstractButton* faqCard() const;
    QAbstractButton* restoreHintsButton() const;

    // Closes every page above the window's first one, then asks the home screen
    // for the tour (the essentials without a chapter).
    void start(const std::optional<QString>& chapter);
    // Brings every dismissed tip back and says so.
    void restoreHints();

private:
    void rebuild();
    QWidget* chapterCard(const TutorialChapter& chapter);
    void openGuide(const TutorialChapter& chapter);
    void openPractice(const QString& chapter);
    void push(QWidget* page);
    void leave();

    Routines routines_;
    TopBar* bar_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};
