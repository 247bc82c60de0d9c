/*
 * Shows a bottom sheet that collects name, roles, weight and height for a player who joins the
 * roster under a given jersey number. The fields start from the match name, the role chips keep
 * chosen_ up to date, and confirm() packs it all into a RosterAddition::Request. The outcome goes
 * out through answer_: confirm() gives it the request, while done(), which closing the sheet also
 * reaches, gives std::nullopt. The sheet itself does not write to the roster.
 */
#include "features/data_management/AddToRosterSheet.h"

#include "core/AppIcon.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/DomainLabels.h"
#include "logic/players/RoleColors.h"
#include "widgets/AppColors.h"
#include "widgets/AppFieldFrame.h"
#include "widgets/NumericStepper.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString chipStyle(const QColor& color, bool chosen)
{
    if (!chosen)
        return QStringLiteral("QPushButton { color: #607D8B; background: white; border: 1px solid #B0BEC5;"
                              " border-radius: 16px; padding: 6px 12px; font-size: 13px; font-weight: 600; }"
                              "QPushButton:focus { border: 2px solid #1565C0; }");
    // The first arg() fills both places marked %1, and the next three fill the red, green and blue
    // parts in that order. The colour #1976d2 gives rgba(25, 118, 210, 31), a tint of about 12 per
    // cent, with text and border in the full colour.
    return QStringLiteral("QPushButton { color: %1; background: rgba(%2, %3, %4, 31); border: 1px solid %1;"
                          " border-radius: 16px; padding: 6px 12px; font-size: 13px; font-weight: 700; }"
                          "QPushButton:focus { border: 2px solid #1565C0; }")
        .arg(color.name())
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue());
}

} // namespace

// These words are the role values that go into the request, not texts for the user;
// DomainLabels::role() supplies the label on a chip. Their order matters as well, since a position
// in this list is also the position in chips_.
const QStringList& AddToRosterSheet::roleWords()
{
    static const QStringList words { QStringLiteral("Banda"), QStringLiteral("Centrale"), QStringLiteral("Libero"),
        QStringLiteral("Opposto"), QStringLiteral("Palleggiatore") };
    return words;
}

AddToRosterSheet::AddToRosterSheet(const QString& matchName, int number, Answer answer, QWidget* parent)
    : BottomSheet(parent)
    , number_(number)
{
    setObjectName(QStringLiteral("add-to-roster-sheet"));
    // The answer is bound to the parent before any control exists, so every way out of the sheet
    // finds it in place.
    answer_.bind(parent, std::move(answer));
    setTopGap(0.08);
    const AppLocalizations& t = AppLocale::textsOf(parent);
    const auto [first, last] = RosterAddition::splitName(matchName);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new QLabel(t.dataAddToRoster(), content());
    title->setProperty("look", QStringLiteral("sheetTitle"));
    auto* subtitle = new QLabel(t.dataJerseyNumber(number), content());
    subtitle->setObjectName(QStringLiteral("roster-sheet-number"));
    subtitle->setProperty("look", QStringLiteral("helpText"));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    auto* close = new QToolButton(content());
    close->setObjectName(QStringLiteral("roster-sheet-close"));
    close->setIcon(AppIcon::icon(AppIconKind::close, QColor::fromRgba(AppColors::seed), 22));
    close->setToolTip(t.commonClose());
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    column()->addLayout(header);
    column()->addSpacing(12);

    auto* names = new QHBoxLayout;
    names->setSpacing(12);
    firstName_ = new QLineEdit(first, content());
    firstName_->setObjectName(QStringLiteral("roster-first-name"));
    lastName_ = new QLineEdit(last, content());
    lastName_->setObjectName(QStringLiteral("roster-last-name"));
    names->addWidget(new AppFieldFrame(appFieldDecoration(t.pfFirstName()), firstName_, content()), 1);
    names->addWidget(new AppFieldFrame(appFieldDecoration(t.pfLastName()), lastName_, content()), 1);
    column()->addLayout(names);
    column()->addSpacing(14);

    auto* rolesTitle = new QLabel(t.pfRoles(), content());
    rolesTitle->setProperty("look", QStringLiteral("groupTitle"));
    column()->addWidget(rolesTitle);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    for (qsizetype i = 0; i < roleWords().size(); ++i) {
        const QString& word = roleWords()[i];
        auto* chip = new QPushButton(DomainLabels::role(t, word), content());
        chip->setObjectName(QStringLiteral("role-choice"));
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(chipStyle(RoleColors::of(word), false));
        // The index is captured by value, because the loop variable is gone by the time a chip is
        // toggled. The same index finds the word in roleWords() and the button in chips_.
        connect(chip, &QPushButton::toggled, this, [this, i](bool on) { toggleRole(int(i), on); });
        chips->addWidget(chip);
        chips_.append(chip);
    }
    chips->addStretch(1);
    column()->addLayout(chips);
    column()->addSpacing(14);

    auto* measures = new QHBoxLayout;
    measures->setSpacing(16);
    // The number of decimals has to fit the step: 0.5 needs one place here, and the 0.01 of the
    // height needs two, or steps would be lost in the displayed text.
    NumericStepper::Config weight;
    weight.label = t.dataWeightKg();
    weight.step = 0.5;
    weight.minimum = 40;
    weight.maximum = 200;
    weight.decimals = 1;
    weight.fallback = 70;
    weight_ = new NumericStepper(weight, content());
    weight_->setObjectName(QStringLiteral("roster-weight"));
    NumericStepper::Config height;
    height.label = t.pfHeight();
    height.step = 0.01;
    height.minimum = 1.40;
    height.maximum = 2.50;
    height.decimals = 2;
    height.fallback = 1.80;
    height_ = new NumericStepper(height, content());
    height_->setObjectName(QStringLiteral("roster-height"));
    measures->addWidget(weight_, 1);
    measures->addWidget(height_, 1);
    column()->addLayout(measures);
    column()->addSpacing(18);

    add_ = new QPushButton(AppIcon::icon(AppIconKind::check, Qt::white, 18), t.dataAddToRoster(), content());
    add_->setObjectName(QStringLiteral("roster-add"));
    add_->setProperty("look", QStringLiteral("filled"));
    add_->setMinimumHeight(46);
    add_->setCursor(Qt::PointingHandCursor);
    connect(add_, &QPushButton::clicked, this, &AddToRosterSheet::confirm);
    column()->addWidget(add_);
}

void AddToRosterSheet::toggleRole(int index, bool on)
{
    const QString& word = roleWords().at(index);
    // Removing before adding rules out duplicates and keeps the roles in the order they were
    // chosen. Libero, then Banda gives Libero, Banda; switching Libero off and on again gives
    // Banda, Libero.
    chosen_.removeAll(word);
    if (on)
        chosen_.append(word);
    // The style is built per state instead of with a :checked rule, so it has to be set again on
    // each toggle.
    chips_.at(index)->setStyleSheet(chipStyle(RoleColors::of(word), on));
}

void AddToRosterSheet::confirm()
{
    RosterAddition::Request request;
    request.firstName = firstName_->text().trimmed();
    request.lastName = lastName_->text().trimmed();
    // One of the two names is enough. With both blank after trimming, the sheet stays open and no
    // answer is given.
    if (request.firstName.isEmpty() && request.lastName.isEmpty())
        return;
    // The number is the one handed to the constructor; the sheet shows it but offers no field to
    // change it.
    request.number = number_;
    request.roles = chosen_;
    request.weight = RosterAddition::parseMeasure(weight_->text());
    request.height = RosterAddition::parseMeasure(height_->text());
    // The closing step is passed along as a callback, so answer_ gets the request before accept()
    // leads to done().
    answer_.give(request, [this] { accept(); });
}

void AddToRosterSheet::done(int result)
{
    // An accept comes through here as well as a rejection, so after confirm() answer_ is also
    // handed std::nullopt. The request has to reach it first, which is why confirm() does not call
    // accept() beforehand.
    BottomSheet::done(result);
    answer_.give(std::nullopt);
}
