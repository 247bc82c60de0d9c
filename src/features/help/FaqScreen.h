#pragma once

#include "features/help/FaqContent.h"

#include <QString>
#include <QTimer>
#include <QWidget>
#include <vector>

class AppLocalizations;
class FaqText;
class FaqTile;
class QAction;
class QLabel;
class QLineEdit;
class QScrollArea;

// The help page: every question and answer of the application in sixteen topics,
// searchable, headed by an intro card and closed by the ways to reach the maker.
// It reads and writes no data; its texts come from the catalog of the window's
// language.
class FaqScreen : public QWidget {
    Q_OBJECT
public:
    explicit FaqScreen(QWidget* parent = nullptr);

    QLineEdit* searchField() const { return search_; }
    // The search field's text without surrounding white space.
    QString query() const { return query_; }
    // The tiles of the entries shown now, in page order.
    std::vector<FaqTile*> shownTiles() const;
    // The titles of the topics shown now, in page order.
    QStringList shownSectionTitles() const;
    int sectionCount() const { return int(sections_.size()); }
    QWidget* intro() const { return intro_; }
    QWidget* contactSection() const { return contact_; }
    QWidget* noResults() const { return noResults_; }
    QLabel* noResultsLabel() const;
    QScrollArea* list() const { return scroll_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct SectionView {
        QWidget* block = nullptr;
        QWidget* card = nullptr;  // the tiles' parent
        std::vector<FaqTile*> tiles;
        std::vector<FaqSearchText> search;  // per tile
    };

    const AppLocalizations& texts() const;
    QWidget* buildSearchBar();
    QWidget* buildIntro();
    QWidget* buildSection(const FaqSection& section);
    QWidget* buildNoResults();
    QWidget* buildContactSection();
    void searchChanged(const QString& text);
    void refilter();
    // Holds the layouts of the list and its cards still while entries are shown and
    // hidden, and lays them out once when released.
    void holdLayouts(bool hold);
    // Shows the entries a search put in a state they do not show yet (see FaqTile::Reveal).
    void showPending();
    void prepareSomeAnswers();

    QString query_;
    QLineEdit* search_ = nullptr;
    QAction* clear_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* items_ = nullptr;
    QWidget* intro_ = nullptr;
    QWidget* contact_ = nullptr;
    QWidget* noResults_ = nullptr;
    FaqText* noResultsText_ = nullptr;
    std::vector<SectionView> sections_;
    // The next entry whose answer is to be prepared, in page order: every answer is
    // built and measured first, then the glyphs of each are drawn.
    std::size_t preparingSection_ = 0;
    std::size_t preparingTile_ = 0;
    bool rasterising_ = false;
    bool preparing_ = false;  // prepareSomeAnswers() has started
    QTimer nextPreparation_;
    bool showingPending_ = false;  // showPending() is on its way
};
