#pragma once

#include "models/TeamProfile.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>
#include <optional>

class ClockTimer;
class ContactIndexBar;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class TopBar;

// The address book of the active team: one card per roster player (never the
// staff) with name, number, roles, birthday and age, e-mail and phone, from which
// the user calls, writes or copies a contact. Players are searched, sorted by last
// or first name and grouped under their initial, with a letter bar for quick
// scrolling. It changes no stored data; the team is read once when it opens.
class ContactsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIndexMargin = 48;
    static constexpr int kMaxContentWidth = 760;
    static constexpr int kReleaseClearMs = 400;
    static constexpr int kCopiedNoticeMs = 2000;

    explicit ContactsScreen(QWidget* parent = nullptr);
    ~ContactsScreen() override;

    TopBar* topBar() const { return bar_; }
    QLineEdit* searchField() const { return search_; }
    QPushButton* firstNameChip() const { return byFirst_; }
    QPushButton* lastNameChip() const { return byLast_; }
    ContactIndexBar* indexBar() const { return index_; }
    QScrollArea* list() const { return scroll_; }
    QLabel* bubble() const { return bubble_; }
    bool sortsByLastName() const { return byLastName_; }
    QString activeLetter() const { return activeLetter_; }
    // The section letters and their players' ids, as shown.
    QList<QPair<QString, QStringList>> shownGroups() const;
    // The header of a section, when shown.
    QWidget* sectionHeader(const QString& letter) const;
    // The card of a player, when shown.
    QWidget* cardOf(const QString& playerId) const;

    void setSortByLastName(bool byLastName);
    // What a finger on the bar does at that letter.
    void touchLetter(const QString& letter);
    void scrollToLetter(const QString& letter);

    void call(const QString& phone);
    void mail(const QString& email);
    void copy(const QString& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void rebuild();
    void placeOverlays();
    void releaseLetter();
    QWidget* buildCard(const TeamPlayer& player);
    QWidget* buildEmptyState();

    std::optional<TeamProfile> team_;
    bool byLastName_ = true;
    QString activeLetter_;

    TopBar* bar_ = nullptr;
    QLineEdit* search_ = nullptr;
    QPushButton* byFirst_ = nullptr;
    QPushButton* byLast_ = nullptr;
    QWidget* body_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* listContent_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
    ContactIndexBar* index_ = nullptr;
    QLabel* bubble_ = nullptr;
    ClockTimer* releaseTimer_ = nullptr;
    QMap<QString, QPointer<QWidget>> headers_;
    QMap<QString, QPointer<QWidget>> cards_;
    QList<QPair<QString, QStringList>> groups_;
};
