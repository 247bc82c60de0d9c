/*
 * Shows and edits the signed-in user's own profile on one scrolling form whose extra section
 * depends on the chosen role. The constructor builds the widgets and starts load(), which reads
 * the stored profile, asks whether the user is an admin, fills the form and swaps the spinner page
 * for it. Edits live partly in the widgets and partly in members such as role_ and birthDate_;
 * save() validates them, has columns() gather both into one JSON object and sends that to
 * ProfileService. The picture travels separately: picking or removing it talks to the service at
 * once, under its own busy flag. Service callbacks hold a QPointer to the page and stop when it
 * has gone.
 */
#include "features/account/ProfileScreen.h"

#include "core/AppIcon.h"
#include "core/Clock.h"
#include "core/DateTime.h"
#include "l10n/AppLocale.h"
#include "l10n/DateSkeleton.h"
#include "l10n/DomainLabels.h"
#include "l10n/TeamLabels.h"
#include "logic/media/PhotoDownscale.h"
#include "platform/FileDialogs.h"
#include "widgets/AvatarPicture.h"
#include "widgets/AppColors.h"
#include "widgets/AppDropdown.h"
#include "widgets/AppFeedback.h"
#include "widgets/AppFieldFrame.h"
#include "widgets/BusySpinner.h"
#include "widgets/HintCard.h"
#include "widgets/PageNavigator.h"
#include "widgets/SpotlightTour.h"
#include "widgets/TopBar.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTimer>

namespace {

// Side of the round picture in logical pixels. build() derives the box, spinner and camera
// positions from it, so a new value moves them along.
constexpr int kAvatarSide = 104;

// These words are the stored values, not what the user reads: fill() compares the profile with
// them and columns() writes them back, while the dropdown shows a translated label. Rewording one
// would make fill() treat profiles that hold the old word as having no staff role.
const QStringList& staffRoles()
{
    static const QStringList words{QStringLiteral("Allenatore"),          QStringLiteral("Secondo allenatore"),
                                   QStringLiteral("Assistente allenatore"), QStringLiteral("Preparatore atletico"),
                                   QStringLiteral("Dirigente"),           QStringLiteral("Team manager")};
    return words;
}

// Stored values again, in the order the dropdown offers them. courtRoleLabel() compares two of
// them letter by letter, so a changed spelling here has to be changed there too.
const QStringList& courtRoles()
{
    static const QStringList words{QStringLiteral("Palleggiatore"), QStringLiteral("Schiacciatore (banda)"),
                                   QStringLiteral("Centrale"), QStringLiteral("Opposto"), QStringLiteral("Libero")};
    return words;
}

const QStringList& hands()
{
    static const QStringList words{QStringLiteral("right"), QStringLiteral("left"), QStringLiteral("both")};
    return words;
}

const QStringList& relations()
{
    static const QStringList words{QStringLiteral("parent"), QStringLiteral("official"), QStringLiteral("fan"),
                                   QStringLiteral("scout")};
    return words;
}

// Two words get their own texts here; the remaining court roles go through the shared role labels.
// The outside hitter is matched with its bracketed part included.
QString courtRoleLabel(const AppLocalizations& t, const QString& word)
{
    if (word == QStringLiteral("Schiacciatore (banda)"))
        return t.roleOutsideHitter();
    if (word == QStringLiteral("Libero"))
        return t.scoutLibero();
    return DomainLabels::role(t, word);
}

// The last return stands for "right" and for any word not tested above it. entriesOf() passes just
// the words of hands(), so a word added to that list would read as right-handed until it gets its
// own case.
QString handLabel(const AppLocalizations& t, const QString& word)
{
    if (word == QStringLiteral("left"))
        return t.acctHandLeft();
    if (word == QStringLiteral("both"))
        return t.acctHandBoth();
    return t.acctHandRight();
}

// Works like handLabel(): "parent" has no test of its own and is the fallback, so a new relation
// needs a case here as well as an entry in relations().
QString relationLabel(const AppLocalizations& t, const QString& word)
{
    if (word == QStringLiteral("official"))
        return t.acctRelOfficial();
    if (word == QStringLiteral("fan"))
        return t.acctRelFan();
    if (word == QStringLiteral("scout"))
        return t.acctRelScout();
    return t.acctRelParent();
}

// Pairs each stored word with its translated label, keeping the list's order. The label function
// is called inside this loop and not kept, which is why callers may pass lambdas that capture a
// local reference to the texts.
QList<AppDropdownEntry> entriesOf(const QStringList& words, const std::function<QString(const QString&)>& label)
{
    QList<AppDropdownEntry> entries;
    for (const QString& word : words)
        entries.append(AppDropdownEntry{word, label(word), {}, false});
    return entries;
}

// A stored value that is one of the list's, else nothing.
std::optional<QString> listed(const std::optional<QString>& value, const QStringList& words)
{
    // The match is exact, including case: "left" passes for hands(), while "Left" or an absent
    // value gives nothing.
    if (value && words.contains(*value))
        return value;
    return std::nullopt;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight: 700; color: #607D8B; font-size: 13px; margin-top: 10px;"));
    return label;
}

// Builds an edit inside its decorated frame and adds the frame to the layout. The edit is what
// comes back, because callers read and set its text; the object name goes on the edit too.
QLineEdit* textField(const QString& label, const QString& name, QWidget* parent, QVBoxLayout* into,
                     const QString& hint = {})
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // The edit's own border is switched off, since the surrounding AppFieldFrame is the field's
    // frame.
    edit->setFrame(false);
    // The label stands inside an empty field, so the hint goes with it rather than over it.
    auto* frame = new AppFieldFrame(appFieldDecoration(hint.isEmpty() ? label : label + QStringLiteral(" · ") + hint), edit, parent);
    into->addWidget(frame);
    return edit;
}

// Makes a message line that starts hidden. A hidden widget takes no room in a box layout, so the
// form has no gap under a field until showError() fills the line.
QLabel* errorLine(const QString& name, QWidget* parent, QVBoxLayout* into)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color: #C62828; font-size: 12px; margin-left: 14px;"));
    // A label guesses the format by default and would render text that looks like markup; plain
    // text shows the message letter for letter.
    label->setTextFormat(Qt::PlainText);
    label->hide();
    into->addWidget(label);
    return label;
}

// Passing nothing both empties and hides the line, so a message from an earlier attempt disappears
// once the field is right.
void showError(QLabel* line, const std::optional<QString>& error)
{
    line->setText(error.value_or(QString()));
    line->setVisible(error.has_value());
}

// An absent value becomes an explicit JSON null, so the key stays in the object and the column is
// named as empty rather than left out.
QJsonValue orNull(const std::optional<QString>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Expects text that validNumber() has accepted, because toInt() gives 0 for anything it can't
// read. It trims the same way: " 180 " becomes 180, and blanks alone become null rather than 0.
QJsonValue numberOrNull(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QJsonValue::Null;
    return trimmed.toInt();
}

} // namespace

// The order matters: load() and its callbacks write into widgets that build() creates, so the form
// has to exist before the first request goes out.
ProfileScreen::ProfileScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("profile-screen"));
    // A plain QWidget subclass doesn't paint a style sheet background unless this attribute is
    // set. The sheet selects by object name, which keeps the white off the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#profile-screen { background: #FFFFFF; }"));
    build();
    registerTour();
    load();
}

ProfileScreen::~ProfileScreen() = default;

const AppLocalizations& ProfileScreen::texts() const
{
    return AppLocale::textsOf(this);
}

// Puts a new page on the navigator that holds the context widget. Without a navigator no page is
// made, nullptr comes back and the closed routine isn't bound. The routine is bound before the
// push, so it is in place by the time the page can be used.
ProfileScreen* ProfileScreen::open(QWidget* context, Closed closed)
{
    PageNavigator* navigator = PageNavigator::of(context);
    if (!navigator)
        return nullptr;
    auto* page = new ProfileScreen();
    page->setClosedRoutine(context, std::move(closed));
    navigator->push(page);
    return page;
}

// Holds the routine until save() succeeds and gives it true. The back button just pops the page
// and reports nothing through answer_ itself.
void ProfileScreen::setClosedRoutine(QObject* context, Closed closed)
{
    answer_.bind(context, std::move(closed));
}

// Returns the problem, so an empty result means the text is acceptable. Blank text passes because
// the number fields may be left empty. With limits 50 and 260, " 180 " passes, while "49", "-5"
// and "1.8" get the message: the first is out of range, the others fail the digit pattern.
std::optional<QString> ProfileScreen::validNumber(const QString& text, int min, int max, const AppLocalizations& t)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // At most nine digits are let through, so toInt() below can't overflow: 999999999 still fits a
    // 32-bit int. Signs, separators and spaces between digits are refused.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(trimmed).hasMatch())
        return t.acctProfileInvalidNumber();
    const int value = trimmed.toInt();
    if (value < min || value > max)
        return t.acctProfileInvalidNumber();
    return std::nullopt;
}

// Turns text that is empty or all blanks into nothing, and trims the rest. columns() relies on it
// so that a cleared field is stored as null and not as an empty string.
std::optional<QString> ProfileScreen::nz(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// Picks the day the calendar opens on. A valid stored date is pulled into the allowed span, so one
// in the future opens on today. std::clamp needs firstBirthDate() to be no later than today.
QDate ProfileScreen::initialBirthDay(const std::optional<QDate>& stored, const QDate& today)
{
    if (stored && stored->isValid())
        return std::clamp(*stored, firstBirthDate(), today);
    // With no usable date the calendar starts eighteen years back. From 29 February 2024 that is
    // 28 February 2006, as addYears() falls back to the last valid day of the month.
    return today.addYears(-18);
}

// Creates every widget once, including all three role sections; later changes just show or hide
// them. The page starts on the stack's first entry, the spinner, and the form is the second, an
// order load() depends on.
void ProfileScreen::build()
{
    const AppLocalizations& t = texts();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* bar = new TopBar(t.acctProfileTitle(), this);
    QToolButton* back = bar->addBack(t.commonBack());
    // The navigator is looked up at the click, not here: open() pushes the page after
    // construction, so there is none to find while building.
    connect(back, &QToolButton::clicked, this, [this] {
        if (PageNavigator* navigator = PageNavigator::of(this))
            navigator->pop();
    });
    QToolButton* help = bar->addAction(AppIconKind::helpOutline, t.acctProfileTitle());
    help->setObjectName(QStringLiteral("profile-tour"));
    // The name must equal the one registerTour() registers, since the tour is found by that string
    // alone.
    connect(help, &QToolButton::clicked, this, [] { (void)ScreenTours::run(QStringLiteral("profile")); });
    outer->addWidget(bar);

    body_ = new QStackedWidget(this);
    outer->addWidget(body_, 1);

    auto* spinnerPage = new QWidget(body_);
    auto* spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addStretch();
    auto* spinner = new BusySpinner(36, 3, spinnerPage);
    spinner->setObjectName(QStringLiteral("profile-loading"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    spinnerLayout->addStretch();
    body_->addWidget(spinnerPage);

    auto* scroll = new QScrollArea(body_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* form = new QWidget(scroll);
    form->setObjectName(QStringLiteral("profile-form"));
    // The form stops growing at this width, and the stretches on either side of it share the rest,
    // which keeps it centred in a wide window.
    form->setMaximumWidth(640);
    auto* holder = new QWidget(scroll);
    auto* holderRow = new QHBoxLayout(holder);
    holderRow->setContentsMargins(0, 0, 0, 0);
    holderRow->addStretch();
    holderRow->addWidget(form, 1);
    holderRow->addStretch();
    scroll->setWidget(holder);
    body_->addWidget(scroll);

    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(20, 16, 20, 24);
    column->setSpacing(10);

    // 1. The avatar with its camera button, and the removal link under it.
    auto* avatarBox = new QWidget(form);
    // Four pixels of margin on each side: the box is 112 wide and the picture covers 4 to 108. The
    // 36-pixel spinner sits in the middle at 4 + 34 = 38. The camera button starts at 76 and ends
    // at 110, overlapping the picture's corner yet still inside the box.
    avatarBox->setFixedSize(kAvatarSide + 8, kAvatarSide + 8);
    avatar_ = new QLabel(avatarBox);
    avatar_->setObjectName(QStringLiteral("profile-avatar"));
    avatar_->setGeometry(4, 4, kAvatarSide, kAvatarSide);
    avatarSpinner_ = new BusySpinner(36, 3, avatarBox);
    avatarSpinner_->setObjectName(QStringLiteral("profile-avatar-busy"));
    avatarSpinner_->setGeometry(4 + (kAvatarSide - 36) / 2, 4 + (kAvatarSide - 36) / 2, 36, 36);
    avatarSpinner_->hide();
    camera_ = new QToolButton(avatarBox);
    camera_->setObjectName(QStringLiteral("profile-camera"));
    camera_->setIcon(AppIcon::icon(AppIconKind::camera, Qt::white, 18));
    camera_->setIconSize(QSize(18, 18));
    camera_->setGeometry(kAvatarSide - 28, kAvatarSide - 28, 34, 34);
    camera_->setCursor(Qt::PointingHandCursor);
    camera_->setToolTip(t.acctProfileTitle());
    // The radius of 17 is half the button's 34 pixels and makes it a circle; change both together.
    camera_->setStyleSheet(QStringLiteral("QToolButton { background: #263238; border: 2px solid white; border-radius: 17px; }"
                                          "QToolButton:disabled { background: #90A4AE; }"));
    connect(camera_, &QToolButton::clicked, this, &ProfileScreen::pickAvatar);
    column->addWidget(avatarBox, 0, Qt::AlignHCenter);
    removePhoto_ = new QPushButton(t.acctProfileRemovePhoto(), form);
    removePhoto_->setObjectName(QStringLiteral("profile-remove-photo"));
    removePhoto_->setFlat(true);
    removePhoto_->setCursor(Qt::PointingHandCursor);
    removePhoto_->setStyleSheet(QStringLiteral("QPushButton { color: #C62828; border: none; }"));
    connect(removePhoto_, &QPushButton::clicked, this, &ProfileScreen::removeAvatar);
    column->addWidget(removePhoto_, 0, Qt::AlignHCenter);

    // Until a role is chosen, the page says what it is for; the card can be dismissed for good.
    completeHint_ = new HintCard(QStringLiteral("profile_complete"), AppIconKind::tip, t.acctCompleteProfilePrompt(), form);
    completeHint_->setObjectName(QStringLiteral("profile-complete-hint"));
    column->addWidget(completeHint_);

    // 2. The role, a segmented choice that can be emptied.
    column->addWidget(caption(t.acctProfileRoleLabel(), form));
    roleRow_ = new QWidget(form);
    roleRow_->setObjectName(QStringLiteral("profile-role"));
    auto* roles = new QHBoxLayout(roleRow_);
    roles->setContentsMargins(0, 0, 0, 0);
    roles->setSpacing(0);
    roleButtons_ = new QButtonGroup(this);
    // An exclusive group wouldn't let a click uncheck the chosen segment. With that off,
    // refreshRoleSections() is what keeps at most one segment checked.
    roleButtons_->setExclusive(false);
    const QList<QPair<QString, QString>> roleSegments{{QStringLiteral("coach"), t.acctRoleCoach()},
                                                      {QStringLiteral("athlete"), t.acctRoleAthlete()},
                                                      {QStringLiteral("guest"), t.acctRoleGuest()},
                                                      {QStringLiteral("admin"), t.acctRoleAdmin()}};
    for (int i = 0; i < roleSegments.size(); ++i) {
        auto* segment = new QPushButton(roleSegments[i].second, roleRow_);
        segment->setObjectName(QStringLiteral("profile-role-") + roleSegments[i].first);
        // The stored role word rides on the button. The click handler and refreshRoleSections()
        // read it from there, so the visible text can be translated freely.
        segment->setProperty("role", roleSegments[i].first);
        segment->setCheckable(true);
        segment->setCursor(Qt::PointingHandCursor);
        segment->setMinimumHeight(38);
        segment->setStyleSheet(QStringLiteral(
            "QPushButton { border: 1px solid #B0BEC5; background: white; color: #263238; padding: 6px 10px; }"
            "QPushButton:checked { background: #263238; color: white; }"));
        roleButtons_->addButton(segment, i);
        roles->addWidget(segment, 1);
        // The admin segment is made for everyone and kept by pointer, because the answer on admin
        // rights arrives after the form is built. refreshRoleSections() shows it once isAdmin_ is
        // true.
        if (roleSegments[i].first == QStringLiteral("admin"))
            adminSegment_ = segment;
    }
    // Clicking the role already chosen clears it: with "coach" set, another click on coach leaves
    // no role, while a click on athlete switches. buttonClicked comes from clicks and not from
    // setChecked(), so repainting the segments doesn't lead back here.
    connect(roleButtons_, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* button) {
        const QString value = button->property("role").toString();
        chooseRole(role_ == value ? std::nullopt : std::optional<QString>(value));
    });
    column->addWidget(roleRow_);

    // 3. Personal details.
    column->addWidget(caption(t.acctProfilePersonalData(), form));
    firstName_ = textField(t.pfFirstName(), QStringLiteral("profile-first-name"), form, column);
    lastName_ = textField(t.pfLastName(), QStringLiteral("profile-last-name"), form, column);
    birthField_ = new QPushButton(form);
    birthField_->setObjectName(QStringLiteral("profile-birth-date"));
    birthField_->setIcon(AppIcon::icon(AppIconKind::cake, QColor(0x60, 0x7D, 0x8B), 20));
    birthField_->setCursor(Qt::PointingHandCursor);
    connect(birthField_, &QPushButton::clicked, this, &ProfileScreen::pickBirthDate);
    column->addWidget(caption(t.acctProfileBirthDate(), form));
    column->addWidget(birthField_);
    phone_ = textField(t.acctProfilePhone(), QStringLiteral("profile-phone"), form, column);
    // Input hints guide on-screen keyboards and don't restrict what can be typed. The phone is
    // saved as entered apart from trimming, whereas height and jersey number are checked in
    // validate().
    phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    height_ = textField(t.acctProfileHeight(), QStringLiteral("profile-height"), form, column, t.acctProfileOptional());
    height_->setInputMethodHints(Qt::ImhDigitsOnly);
    heightError_ = errorLine(QStringLiteral("profile-height-error"), form, column);
    city_ = textField(t.acctProfileCity(), QStringLiteral("profile-city"), form, column, t.acctProfileOptional());
    publicInfo_ = new QCheckBox(t.acctProfilePublicInfoTitle(), form);
    publicInfo_->setObjectName(QStringLiteral("profile-public-info"));
    column->addWidget(publicInfo_);
    auto* publicNote = new QLabel(t.acctProfilePublicInfoSubtitle(), form);
    publicNote->setWordWrap(true);
    publicNote->setStyleSheet(QStringLiteral("color: #607D8B; font-size: 12px; margin-left: 26px;"));
    column->addWidget(publicNote);

    // 4. Coach.
    coachSection_ = new QWidget(form);
    coachSection_->setObjectName(QStringLiteral("profile-coach-section"));
    auto* coach = new QVBoxLayout(coachSection_);
    coach->setContentsMargins(0, 0, 0, 0);
    coach->setSpacing(10);
    coach->addWidget(caption(t.acctProfileTeamSection(), coachSection_));
    teamName_ = textField(t.acctProfileTeamName(), QStringLiteral("profile-team-name"), coachSection_, coach);
    staffRoleField_ = new AppDropdown(t.acctProfileStaffRole(), coachSection_);
    staffRoleField_->setObjectName(QStringLiteral("profile-staff-role"));
    staffRoleField_->setEntries(entriesOf(staffRoles(), [&t](const QString& w) { return TeamLabels::staffRoleLabel(t, w); }));
    // The dropdown's choice is mirrored into a member, and columns() reads the member rather than
    // the widget. The other three dropdowns follow the same pattern.
    connect(staffRoleField_, &AppDropdown::changed, this, [this](const QString& v) { staffRole_ = v; });
    coach->addWidget(staffRoleField_);
    club_ = textField(t.acctProfileClub(), QStringLiteral("profile-club"), coachSection_, coach, t.acctProfileOptional());
    // The limit also applies to setText(), so a longer stored club is cut when fill() puts it in.
    club_->setMaxLength(kClubMaxChars);
    column->addWidget(coachSection_);

    // 5. Athlete.
    athleteSection_ = new QWidget(form);
    athleteSection_->setObjectName(QStringLiteral("profile-athlete-section"));
    auto* athlete = new QVBoxLayout(athleteSection_);
    athlete->setContentsMargins(0, 0, 0, 0);
    athlete->setSpacing(10);
    athlete->addWidget(caption(t.acctProfileAthleteSection(), athleteSection_));
    jersey_ = textField(t.acctProfileJersey(), QStringLiteral("profile-jersey"), athleteSection_, athlete);
    jersey_->setInputMethodHints(Qt::ImhDigitsOnly);
    jerseyError_ = errorLine(QStringLiteral("profile-jersey-error"), athleteSection_, athlete);
    courtRoleField_ = new AppDropdown(t.acctProfileCourtRole(), athleteSection_);
    courtRoleField_->setObjectName(QStringLiteral("profile-court-role"));
    courtRoleField_->setEntries(entriesOf(courtRoles(), [&t](const QString& w) { return courtRoleLabel(t, w); }));
    connect(courtRoleField_, &AppDropdown::changed, this, [this](const QString& v) { courtRole_ = v; });
    athlete->addWidget(courtRoleField_);
    handField_ = new AppDropdown(t.acctProfileDominantHand(), athleteSection_);
    handField_->setObjectName(QStringLiteral("profile-hand"));
    handField_->setEntries(entriesOf(hands(), [&t](const QString& w) { return handLabel(t, w); }));
    connect(handField_, &AppDropdown::changed, this, [this](const QString& v) { hand_ = v; });
    athlete->addWidget(handField_);
    athlete->addWidget(caption(t.acctProfilePrevTeams(), athleteSection_));
    prevTeams_ = new QPlainTextEdit(athleteSection_);
    prevTeams_->setObjectName(QStringLiteral("profile-prev-teams"));
    prevTeams_->setPlaceholderText(t.acctProfileOptional());
    // Room for two lines plus 20 pixels for padding and border: a line spacing of 16 gives 52.
    // Longer text scrolls.
    prevTeams_->setFixedHeight(prevTeams_->fontMetrics().lineSpacing() * 2 + 20);
    prevTeams_->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid #CFD8DC; border-radius: 12px; background: #F8F9FA; padding: 4px 8px; }"));
    // QPlainTextEdit has no maximum length, so the limit is enforced after each change, whether
    // typed, pasted or set by fill(). Whatever lies past the limit at the end of the text is
    // dropped, even when the insertion was in the middle.
    connect(prevTeams_, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = prevTeams_->toPlainText();
        if (text.size() > kPrevTeamsMaxChars) {
            // Without the blocker, setPlainText() would emit textChanged and enter this handler
            // again.
            QSignalBlocker quiet(prevTeams_);
            prevTeams_->setPlainText(text.left(kPrevTeamsMaxChars));
            // setPlainText() puts the cursor back at the start; moving it to the end lets typing
            // go on from there.
            prevTeams_->moveCursor(QTextCursor::End);
        }
    });
    athlete->addWidget(prevTeams_);
    column->addWidget(athleteSection_);

    // 6. Guest.
    guestSection_ = new QWidget(form);
    guestSection_->setObjectName(QStringLiteral("profile-guest-section"));
    auto* guest = new QVBoxLayout(guestSection_);
    guest->setContentsMargins(0, 0, 0, 0);
    guest->setSpacing(10);
    guest->addWidget(caption(t.acctProfileGuestSection(), guestSection_));
    auto* guestHint = new QLabel(t.acctProfileGuestHint(), guestSection_);
    guestHint->setWordWrap(true);
    guestHint->setStyleSheet(QStringLiteral("color: #607D8B; font-size: 12px;"));
    guest->addWidget(guestHint);
    relationField_ = new AppDropdown(t.acctProfileGuestRelation(), guestSection_);
    relationField_->setObjectName(QStringLiteral("profile-relation"));
    relationField_->setEntries(entriesOf(relations(), [&t](const QString& w) { return relationLabel(t, w); }));
    connect(relationField_, &AppDropdown::changed, this, [this](const QString& v) { relation_ = v; });
    guest->addWidget(relationField_);
    referenceTeam_ = textField(t.acctProfileReferenceTeam(), QStringLiteral("profile-reference-team"), guestSection_, guest,
                               t.acctProfileOptional());
    referenceTeam_->setMaxLength(kReferenceTeamMaxChars);
    column->addWidget(guestSection_);

    // 7. The error box, 8. the save button.
    error_ = new QLabel(form);
    error_->setObjectName(QStringLiteral("profile-error"));
    error_->setWordWrap(true);
    // The box also shows messages that come from the service, so they are displayed as they are
    // and not read as markup.
    error_->setTextFormat(Qt::PlainText);
    error_->setStyleSheet(QStringLiteral("QLabel { background: #FFEBEE; color: #B71C1C; border: 1px solid #EF9A9A; border-radius: 10px; padding: 10px; }"));
    error_->hide();
    column->addWidget(error_);
    auto* saveRow = new QWidget(form);
    auto* saveLayout = new QHBoxLayout(saveRow);
    saveLayout->setContentsMargins(0, 8, 0, 0);
    saveButton_ = new QPushButton(t.acctProfileSave(), saveRow);
    saveButton_->setObjectName(QStringLiteral("profile-save"));
    saveButton_->setMinimumHeight(44);
    saveButton_->setCursor(Qt::PointingHandCursor);
    saveButton_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 12px; font-weight: 600; padding: 0 18px; }"
                                              "QPushButton:disabled { background: #B0BEC5; }")
                                   .arg(QColor::fromRgba(AppColors::seed).name()));
    connect(saveButton_, &QPushButton::clicked, this, &ProfileScreen::save);
    saveSpinner_ = new BusySpinner(24, 2.5, saveRow);
    saveSpinner_->setObjectName(QStringLiteral("profile-saving"));
    saveSpinner_->hide();
    saveLayout->addWidget(saveButton_, 1);
    saveLayout->addWidget(saveSpinner_, 0, Qt::AlignCenter);
    column->addWidget(saveRow);
    column->addStretch();

    // These calls touch widgets from all over the form, so they come after the last one is
    // created. They put the empty form into a consistent state: no date, no role section,
    // placeholder picture, buttons set by the busy flags.
    refreshBirthDate();
    refreshRoleSections();
    refreshAvatar();
    refreshBusy();
}

// Runs two requests in sequence: the profile, then the admin question. The second is asked even if
// the first failed, so the page leaves its spinner and shows the error. A read that succeeds
// without a profile isn't an error: the form stays blank and can be saved.
void ProfileScreen::load()
{
    const QPointer<ProfileScreen> self(this);
    ProfileService::getMyProfile(
        [self](ProfileResult<std::optional<Profile>> read) {
            if (!self)
                return;
            std::optional<Profile> profile;
            if (!read.ok()) {
                // Blocks saving for the life of the page. The form is blank after a failed read,
                // and saving it would send nulls in place of values that are stored but were never
                // shown.
                self->loadFailed_ = true;
                self->setError(read.error().message);
            } else {
                profile = read.value();
            }
            ProfileService::isAdmin([self, profile](bool admin) {
                if (!self)
                    return;
                self->isAdmin_ = admin;
                // The steps from here on have an order: fill() sets role_ without touching the
                // sections, so refreshRoleSections() must follow it, and refreshBusy() needs
                // loading_ already cleared to enable the buttons. The signal comes last, when
                // listeners find the page ready.
                if (profile)
                    self->fill(*profile);
                self->loading_ = false;
                // Index 1 is the scroll area, the second page build() adds to the stack.
                self->body_->setCurrentIndex(1);
                self->refreshRoleSections();
                self->refreshBusy();
                Q_EMIT self->loaded();
            });
        },
        true);
}

// Copies a stored profile into widgets and members, with absent texts shown as empty fields. It
// leaves the role sections and buttons to the caller.
void ProfileScreen::fill(const Profile& p)
{
    role_ = p.role;
    firstName_->setText(p.firstName.value_or(QString()));
    lastName_->setText(p.lastName.value_or(QString()));
    phone_->setText(p.phone.value_or(QString()));
    teamName_->setText(p.teamName.value_or(QString()));
    city_->setText(p.city.value_or(QString()));
    club_->setText(p.club.value_or(QString()));
    // Setting the text triggers the length handler from build(), so a stored text above the limit
    // is shortened here.
    prevTeams_->setPlainText(p.previousTeams.value_or(QString()));
    referenceTeam_->setText(p.guestTeam.value_or(QString()));
    // Tests whether a number is present, not whether it differs from zero: a jersey number of 0
    // shows as "0", and just a missing one leaves the field empty.
    jersey_->setText(p.jerseyNumber ? QString::number(*p.jerseyNumber) : QString());
    height_->setText(p.heightCm ? QString::number(*p.heightCm) : QString());
    birthDate_ = p.birthDate;
    // A stored position outside the list stays and is written back; the selector shows none.
    courtRole_ = p.courtRole;
    avatarUrl_ = p.avatarUrl;
    publicInfo_->setChecked(p.publicExtraInfo);
    // Unlike the court position, a staff role, hand or relation outside its list is dropped. If
    // the matching role is then saved, its column is written as null unless the user picks a new
    // value.
    staffRole_ = listed(p.staffRole, staffRoles());
    hand_ = listed(p.dominantHand, hands());
    relation_ = listed(p.guestRelation, relations());
    staffRoleField_->setValue(staffRole_);
    courtRoleField_->setValue(listed(courtRole_, courtRoles()));
    handField_->setValue(hand_);
    relationField_->setValue(relation_);
    refreshBirthDate();
    refreshAvatar();
}

// Accepts nothing as a choice, which clears the role. Text typed in a section that gets hidden
// stays in its widgets, so switching back before leaving the page brings it up again.
void ProfileScreen::chooseRole(const std::optional<QString>& role)
{
    role_ = role;
    refreshRoleSections();
}

// Brings segments, hint and sections in line with role_ and isAdmin_, and can be called again at
// any time after build(). It has to run whenever either of the two changes.
void ProfileScreen::refreshRoleSections()
{
    adminSegment_->setVisible(isAdmin_);
    // A click has already toggled the pressed button by itself, so each segment's checked state is
    // set afresh from role_.
    for (QAbstractButton* button : roleButtons_->buttons())
        button->setChecked(role_ && button->property("role").toString() == *role_);
    if (completeHint_ && role_)
        completeHint_->hide();
    // An empty optional equals no string, so without a role all three sections are hidden. The
    // admin role has no section of its own and hides them too.
    coachSection_->setVisible(role_ == QStringLiteral("coach"));
    athleteSection_->setVisible(role_ == QStringLiteral("athlete"));
    guestSection_->setVisible(role_ == QStringLiteral("guest"));
}

// Changes the member and its button together. Assigning birthDate_ alone would leave the old date
// on screen, which is why fill() calls refreshBirthDate() itself.
void ProfileScreen::setBirthDate(const std::optional<QDate>& date)
{
    birthDate_ = date;
    refreshBirthDate();
}

void ProfileScreen::refreshBirthDate()
{
    const AppLocalizations& t = texts();
    QString text = t.acctProfileNotSet();
    // The date is written in the order and language of the current locale. If no such format is
    // available, the ISO form is used, for example 2001-03-05.
    if (birthDate_)
        text = DateSkeleton::format(*birthDate_, AppLocale::effectiveCode(), "yMMMMd").value_or(birthDate_->toString(Qt::ISODate));
    birthField_->setText(text);
    birthField_->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 12px 14px; border: 1px solid #CFD8DC;"
                                              " border-radius: 12px; background: #F8F9FA; color: %1; }")
                                   .arg(birthDate_ ? QStringLiteral("#263238") : QStringLiteral("#90A4AE")));
}

// Runs a modal calendar limited to the span from firstBirthDate() to today. OK or activating a
// day, by double click or Enter, takes the selection; cancelling leaves the stored date alone.
// There is no way to clear the date from the dialog.
void ProfileScreen::pickBirthDate()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("profile-birth-picker"));
    dialog.setWindowTitle(texts().acctProfileBirthDate());
    auto* layout = new QVBoxLayout(&dialog);
    auto* calendar = new QCalendarWidget(&dialog);
    const QDate today = Clock::now().date();
    // The range is set first and the selected day is clamped to the same limits, so the calendar
    // opens on a day the user may choose.
    calendar->setDateRange(firstBirthDate(), today);
    calendar->setSelectedDate(initialBirthDay(birthDate_, today));
    layout->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    if (dialog.exec() == QDialog::Accepted)
        setBirthDate(calendar->selectedDate());
}

// Shows the picture for avatarUrl_, or the placeholder if there is none, and offers the removal
// link just when there is something to remove. A placeholder stands in while the picture is
// fetched.
void ProfileScreen::refreshAvatar()
{
    const qreal ratio = devicePixelRatioF();
    removePhoto_->setVisible(avatarUrl_.has_value());
    if (!avatarUrl_) {
        showAvatarImage(std::nullopt);
        return;
    }
    // Numbers the fetches so that answers can be told apart. If link A was request 1 and an upload
    // then starts request 2 for link B, a late answer for A still carries 1 and is ignored.
    const quint64 request = ++avatarRequest_;
    const QPointer<ProfileScreen> self(this);
    avatar_->setPixmap(AvatarPicture::placeholder(kAvatarSide, ratio));
    ProfileService::fetchAvatar(*avatarUrl_, [self, request](std::optional<QImage> image) {
        // Only the newest link's picture is shown.
        if (self && request == self->avatarRequest_)
            self->showAvatarImage(image);
    });
}

// A fetch that yields no image ends up at the placeholder as well. The property on the label
// records which of the two is showing, as the pixmap alone doesn't tell.
void ProfileScreen::showAvatarImage(const std::optional<QImage>& image)
{
    const qreal ratio = devicePixelRatioF();
    avatar_->setPixmap(image ? AvatarPicture::round(*image, kAvatarSide, ratio) : AvatarPicture::placeholder(kAvatarSide, ratio));
    avatar_->setProperty("showsPicture", image.has_value());
}

// Ending the busy state also announces it, after a success and after a failure alike. Callers
// therefore update the picture or show their message first and call this last.
void ProfileScreen::setAvatarBusy(bool busy)
{
    avatarBusy_ = busy;
    refreshBusy();
    if (!busy)
        Q_EMIT avatarEnded();
}

// Derives what is visible and enabled from the four flags, so code that changes one of them calls
// this afterwards. Picture work and saving are independent: an upload in progress doesn't disable
// the save button.
void ProfileScreen::refreshBusy()
{
    avatarSpinner_->setVisible(avatarBusy_);
    avatar_->setVisible(!avatarBusy_);
    camera_->setEnabled(!avatarBusy_ && !loading_);
    removePhoto_->setEnabled(!avatarBusy_);
    saveButton_->setVisible(!saving_);
    saveSpinner_->setVisible(saving_);
    saveButton_->setEnabled(!saving_ && !loadFailed_ && !loading_);
}

void ProfileScreen::setError(const std::optional<QString>& text)
{
    error_->setText(text.value_or(QString()));
    error_->setVisible(text.has_value());
}

QString ProfileScreen::errorText() const
{
    // isVisible() is false while the page itself isn't on screen, so the text is checked as well
    // and a pending error is still reported then.
    return error_->isVisible() || !error_->text().isEmpty() ? error_->text() : QString();
}

// Checks both numbers before deciding, so two wrong fields show their messages at the same time.
// The accepted ranges are 50 to 260 for height and 0 to 99 for the jersey, ends included.
bool ProfileScreen::validate()
{
    const AppLocalizations& t = texts();
    const auto heightProblem = validNumber(height_->text(), 50, 260, t);
    showError(heightError_, heightProblem);
    std::optional<QString> jerseyProblem;
    // The jersey is checked for athletes alone. A wrong number left in the hidden section doesn't
    // stop a coach from saving; its old message is cleared and columns() writes null for it.
    if (role_ == QStringLiteral("athlete"))
        jerseyProblem = validNumber(jersey_->text(), 0, 99, t);
    showError(jerseyError_, jerseyProblem);
    return !heightProblem && !jerseyProblem;
}

// Builds the full set of columns every time. Those that belong to another role are null: someone
// who switches from athlete to coach and saves sends no jersey number, court role, hand or
// previous teams, even though the fields still hold them. The picture link isn't included, since
// upload and removal handle it. Call it after validate() has passed.
QJsonObject ProfileScreen::columns() const
{
    const bool coach = role_ == QStringLiteral("coach");
    const bool athlete = role_ == QStringLiteral("athlete");
    const bool guest = role_ == QStringLiteral("guest");
    const QJsonValue none(QJsonValue::Null);
    QJsonObject c;
    c.insert(QStringLiteral("role"), orNull(role_));
    c.insert(QStringLiteral("first_name"), orNull(nz(firstName_->text())));
    c.insert(QStringLiteral("last_name"), orNull(nz(lastName_->text())));
    c.insert(QStringLiteral("phone"), orNull(nz(phone_->text())));
    // The fixed pattern keeps the stored date independent of the display language: 5 March 2001 is
    // sent as "2001-03-05".
    c.insert(QStringLiteral("birth_date"), birthDate_ ? QJsonValue(birthDate_->toString(QStringLiteral("yyyy-MM-dd"))) : none);
    c.insert(QStringLiteral("team_name"), coach ? orNull(nz(teamName_->text())) : none);
    c.insert(QStringLiteral("jersey_number"), athlete ? numberOrNull(jersey_->text()) : none);
    c.insert(QStringLiteral("court_role"), athlete ? orNull(courtRole_) : none);
    c.insert(QStringLiteral("height_cm"), numberOrNull(height_->text()));
    c.insert(QStringLiteral("city"), orNull(nz(city_->text())));
    c.insert(QStringLiteral("public_extra_info"), publicInfo_->isChecked());
    c.insert(QStringLiteral("staff_role"), coach ? orNull(staffRole_) : none);
    c.insert(QStringLiteral("club"), coach ? orNull(nz(club_->text())) : none);
    c.insert(QStringLiteral("dominant_hand"), athlete ? orNull(hand_) : none);
    c.insert(QStringLiteral("previous_teams"), athlete ? orNull(nz(prevTeams_->toPlainText())) : none);
    c.insert(QStringLiteral("guest_relation"), guest ? orNull(relation_) : none);
    c.insert(QStringLiteral("guest_team"), guest ? orNull(nz(referenceTeam_->text())) : none);
    return c;
}

// Sends the form if nothing stands in the way, then reports the result and closes the page on
// success. saveEnded follows each answer from the service; the early returns for a wrong number or
// a missing role don't emit it.
void ProfileScreen::save()
{
    // The save button is already disabled in these states, but the check also holds for direct
    // calls and prevents a second request while one is running.
    if (loadFailed_ || loading_ || saving_)
        return;
    // The old error goes before validation, so a message from the last attempt doesn't linger
    // beside a new field error.
    setError(std::nullopt);
    if (!validate())
        return;
    if (!role_) {
        setError(texts().acctChooseCoachOrAthlete());
        return;
    }
    saving_ = true;
    refreshBusy();
    const QPointer<ProfileScreen> self(this);
    ProfileService::saveMyProfile(columns(), [self](ProfileStatus saved) {
        if (!self)
            return;
        // The flag is cleared before the outcome is looked at, so the button returns after a
        // failure and the user can try again with the fields untouched.
        self->saving_ = false;
        self->refreshBusy();
        if (!saved.ok()) {
            // The service's own message is preferred; the general text fills in when that is
            // empty.
            self->setError(saved.error().message.isEmpty() ? self->texts().acctProfileSaveFailedRetry()
                                                           : saved.error().message);
            Q_EMIT self->saveEnded();
            return;
        }
        Q_EMIT self->saveEnded();
        // The answer is given before the page is popped. The pop is handed over as a follow-up
        // step and checks the page again, since the routine that receives the answer may have
        // closed it.
        self->answer_.give(true, [self] {
            if (self) {
                if (PageNavigator* navigator = PageNavigator::of(self))
                    navigator->pop();
            }
        });
    });
}

// Asks for an image file and passes its bytes on. Cancelling the dialog, a file that can't be
// opened and an empty one all end quietly, with the current picture kept.
void ProfileScreen::pickAvatar()
{
    if (avatarBusy_)
        return;
    FileDialogs* dialogs = FileDialogs::instance();
    if (!dialogs)
        return;
    const auto path = dialogs->openFile(this, texts().acctProfileTitle(),
                                        QStringLiteral("Images (*.jpg *.jpeg *.png *.webp *.bmp *.gif *.tif *.tiff *.heic)"));
    if (!path)
        return;
    QFile file(*path);
    // The size decides before any byte is read: a huge file is not loaded at all.
    if (QFileInfo(file).size() > kMaxPickedBytes) {
        AppFeedback::info(this, texts().acctPhotoTooLarge());
        return;
    }
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Reads one byte more than allowed. If the file turns out larger than its reported size, that
    // extra byte makes useAvatarBytes() see it as too large, and memory use stays bounded.
    const QByteArray bytes = file.read(kMaxPickedBytes + 1);
    if (bytes.isEmpty())
        return;
    useAvatarBytes(bytes);
}

// Takes image bytes through shrinking, uploading and showing. The busy flag is raised before the
// background work and lowered on each outcome the page is still there to see. The checks at the
// top repeat those of pickAvatar(), so they also cover bytes that reach this method another way.
void ProfileScreen::useAvatarBytes(const QByteArray& bytes)
{
    if (avatarBusy_)
        return;
    if (bytes.size() > kMaxPickedBytes) {
        AppFeedback::info(this, texts().acctPhotoTooLarge());
        return;
    }
    setAvatarBusy(true);
    auto* watcher = new QFutureWatcher<std::optional<QByteArray>>(this);
    const QPointer<ProfileScreen> self(this);
    connect(watcher, &QFutureWatcher<std::optional<QByteArray>>::finished, this, [self, watcher] {
        const std::optional<QByteArray> jpeg = watcher->result();
        // The watcher is the sender of the signal being handled, so it is deleted later and not on
        // the spot. Its result has been copied out before.
        watcher->deleteLater();
        if (!self)
            return;
        if (!jpeg) {
            AppFeedback::info(self, self->texts().acctPhotoUnreadable());
            self->setAvatarBusy(false);
            return;
        }
        ProfileService::uploadAvatar(*jpeg, [self](ProfileResult<QString> link) {
            if (!self)
                return;
            if (link.ok()) {
                // The new link is stored first because refreshAvatar() reads it from the member.
                // The busy state can end before the new picture has arrived; the placeholder shows
                // until then.
                self->avatarUrl_ = link.value();
                self->refreshAvatar();
            } else {
                AppFeedback::info(self, link.error().message.isEmpty() ? self->texts().acctPhotoUploadFailedRetry()
                                                                       : link.error().message);
            }
            self->setAvatarBusy(false);
        });
    });
    // The future is set after the finished signal is connected, as work that is already done could
    // otherwise signal before anyone listens.
    watcher->setFuture(PhotoDownscale::shrinkAvatar(bytes));
}

// Removes the picture at the service first and forgets the link only once that has worked. After a
// failure the picture and its removal link stay as they were.
void ProfileScreen::removeAvatar()
{
    if (avatarBusy_)
        return;
    setAvatarBusy(true);
    const QPointer<ProfileScreen> self(this);
    ProfileService::removeAvatar([self](ProfileStatus removed) {
        if (!self)
            return;
        if (removed.ok()) {
            self->avatarUrl_.reset();
            self->refreshAvatar();
        } else {
            AppFeedback::info(self, removed.error().message.isEmpty() ? self->texts().acctPhotoRemoveFailedRetry()
                                                                      : removed.error().message);
        }
        self->setAvatarBusy(false);
    });
}

// Registers the tour that the help button starts by name. The steps are gathered when the tour
// runs, so they follow the role chosen at that moment.
void ProfileScreen::registerTour()
{
    const QPointer<ProfileScreen> self(this);
    tours_.add(QStringLiteral("profile"), [self]() -> QCoro::Task<bool> {
        using namespace std::chrono_literals;
        co_await QCoro::sleepFor(0ms);
        // While loading, the form is hidden behind the spinner page and there is nothing to point
        // at, so the tour reports that it didn't run.
        if (!self || self->loading_)
            co_return false;
        const AppLocalizations& t = self->texts();
        QList<SpotlightStep> steps;
        auto add = [&steps](QWidget* target, QString title, QString body, qreal radius) {
            SpotlightStep step;
            // A null widget gives a step without a target instead of one that points at nothing.
            if (target)
                step.target = SpotlightTarget(target);
            step.title = std::move(title);
            step.body = std::move(body);
            step.radius = radius;
            steps.append(step);
        };
        add(self->roleRow_, t.acctProfileRoleLabel(), t.acctCompleteProfilePrompt(), 8);
        add(self->publicInfo_, t.acctProfilePublicInfoTitle(), t.acctProfilePublicInfoSubtitle(), 8);
        // The guest section is visible for guests alone, so just they get this step: three steps
        // for a guest, two for everyone else.
        if (self->role_ == QStringLiteral("guest"))
            add(self->guestSection_, t.acctProfileGuestSection(), t.acctProfileGuestHint(), 12);
        co_return co_await SpotlightTour::show(self, steps, t.acctProfileTitle());
    });
}
