#pragma once

#include "logic/actions/ActionListFilter.h"
#include "logic/actions/ActionTimeline.h"
#include "platform/ChatService.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ActionListRow;
class AppLocalizations;
class NoticeHost;
class OpenMatch;
class QFrame;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
struct Notice;

// The page that lists everything recorded in one match, newest first, with filters,
// and corrects the record: delete with undo, change a rating, mark or replay the
// moment in the match video. On a followed team (read-only) it offers instead a
// comment or a rating suggestion in the team chat, when the chat is available.
//
// The match is the live page's open match, changed in place; every change is stored
// and announced through its owner (OpenMatch), so the other screens of the page
// refresh and a save that does not succeed shows the one red save warning, with
// the undo of the change, which stays in memory for the next save.
class ActionListScreen : public QWidget {
    Q_OBJECT
public:
    // Rows are built this many at a time as the list scrolls.
    static constexpr int kRowBatch = 60;
    static QString hintId() { return QStringLiteral("action_list_intro"); }

    // Opens the page of the match's video (a local file) at a second, over the list.
    using VideoOpener = std::function<QWidget*(std::shared_ptr<OpenMatch> owner, int seconds)>;

    ActionListScreen(std::shared_ptr<OpenMatch> owner, QWidget* parent = nullptr);

    std::shared_ptr<Match> match() const { return match_; }
    void setVideoOpener(VideoOpener opener) { openVideo_ = std::move(opener); }
    const ActionListFilter& filter() const { return filter_; }
    // The items listed at the last rebuild, newest first.
    const std::vector<ActionListItem>& timeline() const { return timeline_; }
    // The rows built so far, in list order.
    QList<ActionListRow*> rows() const;
    const std::optional<ActiveTeamContext>& chatContext() const { return chat_; }

    // The filter bar's chips by key: "set", "player", "skill", "rating", "rotation"
    // and the toggle "generic"; nullptr when the chip is not shown.
    QToolButton* filterChip(const QString& key) const;
    // The empty state's text, or an empty text while rows are shown.
    QString emptyText() const;
    QWidget* hintCard() const { return hint_; }

    // Works the page out again from the match: filters' choices, rows, empty state.
    void rebuild();

private:
    const AppLocalizations& texts() const;
    QWidget* buildTopBar();
    void rebuildFilterBar(const AppLocalizations& t, const ActionVisibility& visibility);
    void addFilterChip(const QString& key, const QString& title, const std::optional<QString>& activeLabel,
        const std::vector<std::pair<QString, std::function<void(ActionListFilter&)>>>& choices,
        const std::function<void(ActionListFilter&)>& clear);
    void addGenericToggle(const AppLocalizations& t);
    void setFilter(const std::function<void(ActionListFilter&)>& change);
    void clearRows();
    void appendRows(int count);
    void connectRow(ActionListRow* row);

    void deleteAction(const ActionPtr& action);
    void deleteGeneric(const GenericEvent& event);
    void changeEvaluation(const ActionPtr& action, bool suggest);
    void applyEvaluation(const ActionPtr& action, Evaluation rating);
    void confirmSuggestion(const ActionPtr& action, Evaluation proposed);
    void editSecond(const ActionPtr& action);
    void editSecondGeneric(const GenericEvent& event);
    void openVideoAt(int seconds);
    void comment(const QString& key, const QString& label, std::optional<int> videoSecond);
    void send(const QString& body, const QString& key, const QString& label);
    void loadChat();

    // Stores a correction through the owner and offers its undo: with what was done
    // when it was stored, on the owner's save warning when it was not. `revert` takes
    // the change back and tells whether anything changed.
    void commitWithUndo(const QString& doneText, std::function<bool(Match&)> revert);
    void leave();

    std::shared_ptr<OpenMatch> owner_;
    std::shared_ptr<Match> match_;
    VideoOpener openVideo_;
    ActionListFilter filter_;
    std::optional<ActiveTeamContext> chat_;
    std::vector<ActionListItem> timeline_;
    int builtRows_ = 0;

    QHBoxLayout* chipRow_ = nullptr;
    QWidget* hint_ = nullptr;
    QLabel* hintText_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QScrollArea* listScroll_ = nullptr;
    QWidget* listBody_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
    QWidget* empty_ = nullptr;
    QLabel* emptyLabel_ = nullptr;
    QList<QPointer<ActionListRow>> rows_;
};
