#pragma once

#include "logic/cloud/ProfileService.h"
#include "logic/tours/ScreenTours.h"
#include "widgets/AnswerOnce.h"

#include <QDate>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class AppDropdown;
class AppLocalizations;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The editor of the signed-in user's profile: role, personal details, the fields of
// the chosen role, the visibility switch and the avatar (changed at once, without the
// save button). It closes with true after a successful save. A form whose profile
// could not be read never saves, so it cannot overwrite what is stored.
class ProfileScreen : public QWidget {
    Q_OBJECT
public:
    // A picked picture larger than this is refused before anything decodes it.
    static constexpr qint64 kMaxPickedBytes = 26'214'400;
    static constexpr int kClubMaxChars = 100;
    static constexpr int kPrevTeamsMaxChars = 300;
    static constexpr int kReferenceTeamMaxChars = 100;

    using Closed = std::function<void(const std::optional<bool>& saved)>;

    explicit ProfileScreen(QWidget* parent = nullptr);
    ~ProfileScreen() override;

    // Opens the page over the window of `context`; `closed` hears true after a save
    // and nothing when the page was left otherwise. The account view calls this.
    static ProfileScreen* open(QWidget* context, Closed closed);
    // `closed` is not called once `context` is gone.
    void setClosedRoutine(QObject* context, Closed closed);

    // The check of a number input: nothing when it passes (empty passes), else the
    // message in the given language.
    static std::optional<QString> validNumber(const QString& text, int min, int max, const AppLocalizations& t);
    // The trimmed text, or nothing when it is empty.
    static std::optional<QString> nz(const QString& text);

    // The columns a save sends, from the form as it is.
    QJsonObject columns() const;

    bool loading() const { return loading_; }
    bool loadFailed() const { return loadFailed_; }
    bool saving() const { return saving_; }
    bool avatarBusy() const { return avatarBusy_; }
    std::optional<QString> role() const { return role_; }
    std::optional<QString> avatarUrl() const { return avatarUrl_; }
    QString errorText() const;
    // Chooses a role as a tap on its segment does (the same value again clears it).
    void chooseRole(const std::optional<QString>& role);
    void setBirthDate(const std::optional<QDate>& date);
    std::optional<QDate> birthDate() const { return birthDate_; }

    // The user's actions, as the buttons run them.
    void save();
    void pickAvatar();
    void removeAvatar();
    // Runs the avatar steps after the picker, for the picked file's bytes.
    void useAvatarBytes(const QByteArray& bytes);

    // The first and last day the birth-date picker offers, and the day it opens on.
    static QDate firstBirthDate() { return QDate(1940, 1, 1); }
    static QDate initialBirthDay(const std::optional<QDate>& stored, const QDate& today);

Q_SIGNALS:
    // The load ended (the form is shown).
    void loaded();
    void saveEnded();
    void avatarEnded();

private:
    void build();
    void load();
    void fill(const Profile& profile);
    void refreshRoleSections();
    void refreshAvatar();
    void refreshBusy();
    void setError(const std::optional<QString>& text);
    void setAvatarBusy(bool busy);
    void showAvatarImage(const std::optional<QImage>& image);
    void pickBirthDate();
    void refreshBirthDate();
    bool validate();
    void registerTour();
    const AppLocalizations& texts() const;

    AnswerOnce<bool> answer_;

    // state
    std::optional<QString> role_;
    std::optional<QString> staffRole_;
    std::optional<QString> hand_;
    std::optional<QString> relation_;
    std::optional<QDate> birthDate_;
    std::optional<QString> courtRole_;
    std::optional<QString> avatarUrl_;
    bool isAdmin_ = false;
    bool loading_ = true;
    bool saving_ = false;
    bool avatarBusy_ = false;
    bool loadFailed_ = false;
    quint64 avatarRequest_ = 0;

    // view
    QStackedWidget* body_ = nullptr;
    QLabel* avatar_ = nullptr;
    QWidget* avatarSpinner_ = nullptr;
    QToolButton* camera_ = nullptr;
    QPushButton* removePhoto_ = nullptr;
    QWidget* roleRow_ = nullptr;
    QPointer<QWidget> completeHint_;
    QButtonGroup* roleButtons_ = nullptr;
    QPushButton* adminSegment_ = nullptr;
    QLineEdit* firstName_ = nullptr;
    QLineEdit* lastName_ = nullptr;
    QPushButton* birthField_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QLineEdit* height_ = nullptr;
    QLabel* heightError_ = nullptr;
    QLineEdit* city_ = nullptr;
    QCheckBox* publicInfo_ = nullptr;
    QWidget* coachSection_ = nullptr;
    QLineEdit* teamName_ = nullptr;
    AppDropdown* staffRoleField_ = nullptr;
    QLineEdit* club_ = nullptr;
    QWidget* athleteSection_ = nullptr;
    QLineEdit* jersey_ = nullptr;
    QLabel* jerseyError_ = nullptr;
    AppDropdown* courtRoleField_ = nullptr;
    AppDropdown* handField_ = nullptr;
    QPlainTextEdit* prevTeams_ = nullptr;
    QWidget* guestSection_ = nullptr;
    AppDropdown* relationField_ = nullptr;
    QLineEdit* referenceTeam_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QWidget* saveSpinner_ = nullptr;
    ScreenTours::Registration tours_;
};
