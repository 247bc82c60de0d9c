/*
 * Builds the form for adding or editing a player and turns its fields into one answer for the
 * caller. The constructor fills every field from a PlayerFormInput, which is blank for a new
 * player, and small refresh methods redraw the role chips, the captain tile and the BMI box as the
 * user changes them. submit() gathers the fields, leaves all judgement to
 * PlayerFormCheck::submit() and either shows the complaints or answers with the player. Saving,
 * cancelling and closing all answer through answer_, so showSheet() binds the caller's routine to
 * it before the sheet opens.
 */
#include "features/roster/PlayerFormSheet.h"

#include "features/roster/RosterFormParts.h"

#include "core/AppIcon.h"
#include "widgets/BirthDateField.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/DomainLabels.h"
#include "logic/players/RoleColors.h"
#include "logic/roster/BodyFigures.h"
#include "logic/roster/PlayerFormCheck.h"
#include "logic/roster/RosterQuery.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppColors.h"
#include "widgets/AppDropdown.h"
#include "widgets/AppFieldFrame.h"
#include "widgets/NumericStepper.h"
#include "widgets/SheetNotice.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace RosterFormParts;

namespace {

// The same amber as the #FFB300 border in refreshCaptainTile(), with full alpha in front. Change
// both together, or star and border no longer match.
constexpr QRgb kAmber = 0xFFFFB300;

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setProperty("look", QStringLiteral("groupTitle"));
    return label;
}

} // namespace

PlayerFormSheet::PlayerFormSheet(const std::optional<TeamPlayer>& player, bool captain, QSet<int> takenNumbers,
    QSet<QString> takenIds, QWidget* parent)
    : BottomSheet(parent)
    , edited_(player)
    , takenNumbers_(std::move(takenNumbers))
    , takenIds_(std::move(takenIds))
{
    setObjectName(QStringLiteral("playerFormSheet"));
    setTopGap(0.06);
    const AppLocalizations& t = AppLocale::textsOf(parent);
    const PlayerFormInput start = player ? PlayerFormCheck::inputOf(*player) : PlayerFormInput {};
    // Set before the chips are built, because refreshRoleChip() reads roles_ to draw each chip's
    // first state.
    roles_ = start.roles;
    // Holds the size that submit() sends. It keeps the player's own value until the user picks
    // another entry.
    sizeValue_ = start.size;
    QWidget* host = content();
    QVBoxLayout* col = column();
    col->setSpacing(12);

    auto* title = new QLabel(player ? t.teamFormEditPlayer() : t.teamFormAddPlayer(), host);
    title->setObjectName(QStringLiteral("playerFormTitle"));
    title->setProperty("look", QStringLiteral("sheetTitle"));
    col->addWidget(title);

    auto* names = new QHBoxLayout;
    names->setSpacing(10);
    firstName_ = textField(t.teamFieldFirstNameReq(), QStringLiteral("playerFirstName"), host, names);
    lastName_ = textField(t.teamColLastName(), QStringLiteral("playerLastName"), host, names);
    firstName_->setText(start.firstName);
    lastName_->setText(start.lastName);
    col->addLayout(names);

    auto* numberRow = new QHBoxLayout;
    number_ = textField(t.teamFieldNumberReq(), QStringLiteral("playerNumber"), host, numberRow);
    // Lets through nothing, "7" or "12", but no letter, sign or third digit. Because an empty text
    // is acceptable to the validator, a missing number is not stopped here and reaches the check
    // in submit().
    number_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), number_));
    number_->setMaxLength(2);
    number_->setInputMethodHints(Qt::ImhDigitsOnly);
    number_->setText(start.number);
    col->addLayout(numberRow);

    col->addWidget(caption(t.teamFormRoleCaps(), host));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    for (const QString& role : RosterQuery::playerRoleWords()) {
        auto* chip = new QPushButton(DomainLabels::role(t, role), host);
        chip->setObjectName(QStringLiteral("roleChip-") + role);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setAutoDefault(false);
        chip->setMinimumHeight(30);
        // The chip has to be in the map before refreshRoleChip() is called below; that method
        // looks it up there and returns without drawing when it finds none.
        roleChips_.insert(role, chip);
        connect(chip, &QPushButton::clicked, this, [this, role] { toggleRole(role); });
        chips->addWidget(chip);
        refreshRoleChip(role);
    }
    chips->addStretch(1);
    col->addLayout(chips);

    captainTile_ = new QFrame(host);
    captainTile_->setObjectName(QStringLiteral("captainTile"));
    auto* tile = new QHBoxLayout(captainTile_);
    tile->setContentsMargins(12, 8, 12, 8);
    captainStar_ = new QLabel(captainTile_);
    tile->addWidget(captainStar_);
    auto* tileText = new QVBoxLayout;
    tileText->setSpacing(0);
    auto* tileTitle = new QLabel(t.teamCaptainSwitchTitle(), captainTile_);
    tileTitle->setStyleSheet(QStringLiteral("color: #263238; font-size: 14px; font-weight: 600; background: transparent;"));
    auto* tileSub = new QLabel(t.teamCaptainSwitchSub(), captainTile_);
    tileSub->setStyleSheet(QStringLiteral("color: #78909C; font-size: 12px; background: transparent;"));
    tileText->addWidget(tileTitle);
    tileText->addWidget(tileSub);
    tile->addLayout(tileText, 1);
    captain_ = new QCheckBox(captainTile_);
    captain_->setObjectName(QStringLiteral("captainSwitch"));
    captain_->setChecked(captain);
    captain_->setAccessibleName(t.teamCaptainSwitchTitle());
    tile->addWidget(captain_);
    // Connected after setChecked(), so the starting state triggers no redraw. The direct call
    // below gives the star its first picture and the tile its first style.
    connect(captain_, &QCheckBox::toggled, this, [this] { refreshCaptainTile(); });
    col->addWidget(captainTile_);
    refreshCaptainTile();

    auto* body = new QGridLayout;
    body->setHorizontalSpacing(10);
    weight_ = new NumericStepper({ t.teamFieldWeight(), 0.5, 40, 200, 1, 70 }, host);
    weight_->setObjectName(QStringLiteral("weightStepper"));
    weight_->setText(start.weight);
    height_ = new NumericStepper({ t.teamColHeightM(), 0.01, 1.4, 2.5, 2, 1.8 }, host);
    height_->setObjectName(QStringLiteral("heightStepper"));
    height_->setText(start.height);
    jump_ = new NumericStepper({ t.teamColJumpCm(), 1, 20, 120, 0, 50 }, host);
    jump_->setObjectName(QStringLiteral("jumpStepper"));
    jump_->setText(start.jump);
    // Each stepper spans two of four equally wide columns, so all have the same width. Weight
    // takes columns 0 and 1, height 2 and 3, and jump 1 and 2 of the next row, which centres it.
    body->addWidget(weight_, 0, 0, 1, 2);
    body->addWidget(height_, 0, 2, 1, 2);
    body->addWidget(jump_, 1, 1, 1, 2);
    for (int c = 0; c < 4; ++c)
        body->setColumnStretch(c, 1);
    col->addLayout(body);
    // Connected only after the start texts are set: refreshBmi() uses bmiBox_ and its labels,
    // which are created further down. The first figure comes from the direct call once they exist.
    connect(weight_, &NumericStepper::changed, this, [this] { refreshBmi(); });
    connect(height_, &NumericStepper::changed, this, [this] { refreshBmi(); });

    size_ = new AppDropdown(t.teamColSize(), host);
    size_->setObjectName(QStringLiteral("sizeDropdown"));
    size_->setEntries(sizeEntries(t));
    // The dropdown writes "no size" as an empty string, while sizeValue_ uses an empty optional.
    // The two are translated here and in the handler below.
    size_->setValue(start.size.value_or(QString()));
    connect(size_, &AppDropdown::changed, this, [this](const QString& value) {
        sizeValue_ = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    });
    col->addWidget(size_);

    bmiBox_ = new QFrame(host);
    bmiBox_->setObjectName(QStringLiteral("bmiPreview"));
    auto* bmiRow = new QHBoxLayout(bmiBox_);
    bmiRow->setContentsMargins(12, 8, 12, 8);
    bmiIcon_ = new QLabel(bmiBox_);
    bmiRow->addWidget(bmiIcon_);
    bmiValue_ = new QLabel(bmiBox_);
    bmiValue_->setObjectName(QStringLiteral("bmiPreviewText"));
    bmiValue_->setTextFormat(Qt::RichText);
    bmiRow->addWidget(bmiValue_, 1);
    col->addWidget(bmiBox_);
    refreshBmi();

    col->addWidget(caption(t.teamContactsCaps(), host));
    birthDate_ = new BirthDateField(start.birthDate, host);
    col->addWidget(birthDate_);

    const ContactFields contacts = addContactFields(host, col, QStringLiteral("player"), t, start.email, start.phone);
    email_ = contacts.email;
    emailError_ = contacts.emailError;
    phone_ = contacts.phone;
    phoneError_ = contacts.phoneError;

    col->addWidget(caption(t.teamNotesCaps(), host));
    note_ = new QPlainTextEdit(host);
    note_->setObjectName(QStringLiteral("playerNote"));
    note_->setPlaceholderText(t.teamPlayerNoteHint());
    note_->setToolTip(t.teamFieldPlayerNote());
    note_->setAccessibleName(t.teamFieldPlayerNote());
    // Tab moves on to the next field instead of putting a tab character into the note.
    note_->setTabChangesFocus(true);
    note_->setPlainText(start.note);
    const int line = note_->fontMetrics().lineSpacing();
    // Keeps the box between two and three lines high, plus 22 pixels: with a line spacing of 17
    // that is 56 to 73 pixels.
    note_->setMinimumHeight(2 * line + 22);
    note_->setMaximumHeight(3 * line + 22);
    note_->setStyleSheet(QStringLiteral("QPlainTextEdit { color: #263238; background: #F8F9FA; border: 1px solid #CFD8DC;"
                                        " border-radius: 12px; padding: 6px; font-size: 14px; }"
                                        "QPlainTextEdit:focus { border: 1.6px solid #263238; }"));
    col->addWidget(note_);

    notice_ = new SheetNotice(std::nullopt, NoticeKind::error, host);
    notice_->setObjectName(QStringLiteral("playerFormNotice"));
    col->addWidget(notice_);

    const FooterButtons buttons = addFooterButtons(this, QStringLiteral("playerForm"));
    cancel_ = buttons.cancel;
    save_ = buttons.save;
    // Cancelling answers with no player and passes the closing along as the follow-up step. The
    // visibility check avoids closing a sheet that is already hidden.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        answer_.give(std::nullopt, [this] {
            if (isVisible())
                close();
        });
    });
    connect(save_, &QPushButton::clicked, this, &PlayerFormSheet::submit);
    firstName_->setFocus();
}

// Creates the sheet, binds the answer routine and opens the sheet, in that order, so that the
// routine is in place before the user can act. It returns without waiting for the answer; the
// pointer gives access to the open sheet.
PlayerFormSheet* PlayerFormSheet::showSheet(QWidget* parent, const std::optional<TeamPlayer>& player, bool captain,
    const QSet<int>& takenNumbers, const QSet<QString>& takenIds, QObject* context, Answer onAnswer)
{
    auto* sheet = new PlayerFormSheet(player, captain, takenNumbers, takenIds, parent);
    sheet->answer_.bind(context, std::move(onAnswer));
    sheet->openSheet();
    return sheet;
}

// Closing in a way that skips both buttons ends here and counts as cancelled. After submit() has
// already answered with a player this empty answer must not count, which rests on AnswerOnce
// taking only the first one.
void PlayerFormSheet::done(int result)
{
    answer_.give(std::nullopt);
    BottomSheet::done(result);
}

// Roles stay in the order they were picked: with A and B selected, clicking A twice leaves B, A.
// removeAll() also clears a role that was listed more than once, so a single click is enough to
// deselect it.
void PlayerFormSheet::toggleRole(const QString& role)
{
    if (roles_.contains(role))
        roles_.removeAll(role);
    else
        roles_ << role;
    refreshRoleChip(role);
}

// Redraws one chip from roles_, which alone decides what is selected; the chip's own property
// merely mirrors it. An unknown role has no chip and is ignored.
void PlayerFormSheet::refreshRoleChip(const QString& role)
{
    QPushButton* chip = roleChips_.value(role);
    if (!chip)
        return;
    const QColor color = RoleColors::of(role);
    const bool selected = roles_.contains(role);
    const AppLocalizations& t = AppLocale::textsOf(this);
    chip->setText(selected ? QStringLiteral("\u2713 ") + DomainLabels::role(t, role) : DomainLabels::role(t, role));
    chip->setProperty("selected", selected);
    chip->setStyleSheet(selected
            ? QStringLiteral("QPushButton { color: white; background: %1; border: 1px solid %1; border-radius: 14px;"
                             " padding: 6px 12px; font-weight: 600; }")
                  .arg(color.name())
            : QStringLiteral("QPushButton { color: %1; background: white; border: 1px solid %1; border-radius: 14px;"
                             " padding: 6px 12px; font-weight: 600; }")
                  .arg(color.name()));
}

void PlayerFormSheet::refreshCaptainTile()
{
    const bool on = captain_->isChecked();
    const QColor amber = QColor::fromRgba(kAmber);
    captainStar_->setPixmap(AppIcon::pixmap(AppIconKind::star, on ? amber : AppColors::color(AppColors::muted), 22));
    // The inactive border is half a pixel thinner, and the id selector keeps background and border
    // from spreading to the labels inside the tile.
    captainTile_->setStyleSheet(on
            ? QStringLiteral("#captainTile { background: #FFF8E1; border: 1.5px solid #FFB300; border-radius: 12px; }")
            : QStringLiteral("#captainTile { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"));
}

// Works from the texts of both steppers as they stand. When they give no BMI the whole box is
// hidden and its old content stays untouched until there is a figure again.
void PlayerFormSheet::refreshBmi()
{
    const auto bmi = BodyFigures::bmiOfTexts(weight_->text(), height_->text());
    bmiBox_->setVisible(bmi.has_value());
    if (!bmi)
        return;
    const AppLocalizations& t = AppLocale::textsOf(this);
    const BmiBand band = BodyFigures::band(*bmi);
    const QColor color = BodyFigures::color(band);
    QColor border = color;
    border.setAlphaF(0.3);
    QColor fill = color;
    fill.setAlphaF(0.08);
    // Fill and border are the band's colour at 8 % and 30 %, written with their alpha as
    // #AARRGGBB; 8 % gives the prefix 14 and 30 % gives 4c.
    bmiBox_->setStyleSheet(QStringLiteral("#bmiPreview { background: %1; border: 1px solid %2; border-radius: 10px; }")
                               .arg(fill.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    bmiIcon_->setPixmap(AppIcon::pixmap(AppIconKind::weight, color, 20));
    // The label shows rich text, so the translated band name is escaped; a "<" in it would
    // otherwise be read as markup. All three values go into one arg() call, so a percent sign with
    // a digit inside one of them is not replaced again.
    bmiValue_->setText(QStringLiteral("<span style=\"color:%1\">BMI: <b>%2</b> \u2014 %3</span>")
                           .arg(color.name(), BodyFigures::bmiText(*bmi), BodyFigures::label(t, band).toHtmlEscaped()));
}

// Collects the fields as typed and lets PlayerFormCheck judge them against the edited player, the
// taken numbers and the taken ids. The sheet stays open until the outcome holds a player, so the
// user can correct the entries and save again.
void PlayerFormSheet::submit()
{
    PlayerFormInput in;
    in.firstName = firstName_->text();
    in.lastName = lastName_->text();
    in.number = number_->text();
    in.weight = weight_->text();
    in.height = height_->text();
    in.jump = jump_->text();
    in.email = email_->text();
    in.phone = phone_->text();
    in.note = note_->toPlainText();
    in.roles = roles_;
    in.size = sizeValue_;
    in.birthDate = birthDate_->date();
    const PlayerFormOutcome outcome
        = PlayerFormCheck::submit(in, edited_, takenNumbers_, takenIds_, AppLocale::textsOf(this));
    // A general message comes first and ends the attempt; the e-mail and phone errors are then
    // left as they were.
    if (outcome.message) {
        notice_->setMessage(outcome.message);
        bringIntoView(notice_);
        return;
    }
    // Both results are handed on, also when only one field is wrong. With two errors the sheet
    // scrolls to the e-mail, the upper of the two.
    if (outcome.contactsChecked) {
        showFieldError(emailError_, outcome.emailError);
        showFieldError(phoneError_, outcome.phoneError);
        if (outcome.emailError || outcome.phoneError)
            bringIntoView(outcome.emailError ? emailError_ : phoneError_);
    }
    if (!outcome.player)
        return;
    // The captain switch travels beside the player because it is not one of the inputs checked
    // above. The answer is given before the sheet closes; the other way round, done() would report
    // a cancelled form first.
    answer_.give(PlayerFormAnswer { captain_->isChecked(), *outcome.player }, [this] {
        if (isVisible())
            close();
    });
}
