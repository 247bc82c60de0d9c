/*
 * Builds the backup card and the storage card, and runs the path from the delete button through
 * two questions to the local wipe. The figures and the button's state come from a copy of the
 * hub's load taken at construction, so the section does not follow later changes by itself; it
 * calls the reload callback instead. Texts are set apart from the layout, in retranslate(), so the
 * same widgets can change language. The dialogs open without blocking, and each next step hangs on
 * a button's callback.
 */
#include "features/data_management/HubManagementSection.h"

#include "core/AppIcon.h"
#include "features/data_management/BackupCard.h"
#include "features/data_management/HubBadges.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "logic/persistence/LocalDataWipe.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppFeedback.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The same colour is written as #C62828 in the delete button's style sheet, so the two have to
// change together.
const QColor kRed(0xC6, 0x28, 0x28);

} // namespace

HubManagementSection::HubManagementSection(const DataHubLoad& load, std::function<void()> reload, QWidget* parent)
    : QWidget(parent)
    , load_(load)
    , reload_(std::move(reload))
{
    setObjectName(QStringLiteral("management-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // The callbacks hold a guarded pointer, since an import can end in a reload that takes this
    // section away; a late call then does nothing.
    const QPointer<HubManagementSection> self(this);
    backup_ = new BackupCard(
        [self] {
            if (self && self->reload_)
                self->reload_();
        },
        this);
    column->addWidget(backup_);

    QWidget* storage = HubBadges::card(this, QStringLiteral("storage-card"));
    auto* rows = new QVBoxLayout(storage);
    rows->setContentsMargins(16, 14, 16, 16);
    rows->setSpacing(8);
    title_ = new QLabel(storage);
    title_->setStyleSheet(QStringLiteral("color: #263238; font-size: 15px; font-weight: 700;"));
    rows->addWidget(title_);
    summary_ = new QLabel(storage);
    summary_->setObjectName(QStringLiteral("storage-summary"));
    summary_->setWordWrap(true);
    summary_->setStyleSheet(QStringLiteral("color: #455A64; font-size: 13px;"));
    rows->addWidget(summary_);
    auto* line = new QFrame(storage);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #ECEFF1; border: none;"));
    rows->addSpacing(4);
    rows->addWidget(line);
    rows->addSpacing(4);

    deleteAll_ = new QPushButton(AppIcon::icon(AppIconKind::deleteForever, kRed, 20), QString(), storage);
    deleteAll_->setObjectName(QStringLiteral("delete-all"));
    deleteAll_->setCursor(Qt::PointingHandCursor);
    deleteAll_->setMinimumHeight(44);
    deleteAll_->setStyleSheet(QStringLiteral("QPushButton { color: #C62828; background: white; border: 1.5px solid #C62828;"
                                             " border-radius: 10px; font-weight: 700; padding: 0 12px; }"
                                             "QPushButton:hover { background: #FFEBEE; }"
                                             "QPushButton:focus { border: 2px solid #1565C0; }"
                                             "QPushButton:disabled { color: #B0BEC5; border-color: #E0E0E0; }"));
    // Decided once, from the load given at construction; neither retranslate() nor a finished wipe
    // looks at it again here.
    deleteAll_->setEnabled(hasDataToDelete(load_));
    connect(deleteAll_, &QPushButton::clicked, this, [this] { askDeleteAll(); });
    rows->addWidget(deleteAll_);
    warning_ = new QLabel(storage);
    warning_->setObjectName(QStringLiteral("delete-all-warning"));
    warning_->setWordWrap(true);
    warning_->setStyleSheet(QStringLiteral("color: #90A4AE; font-size: 11px;"));
    rows->addWidget(warning_);
    column->addWidget(storage);
    // The title, summary, button and warning were created without text, so this call has to come
    // after all four exist.
    retranslate();
}

void HubManagementSection::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void HubManagementSection::retranslate()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    title_->setText(t.dataStorageTitle());
    const DataHubSummary& summary = load_.summary;
    // The action count is narrowed to int because the text function takes it that way; the figures
    // come from load_, so a language change reads nothing from storage.
    summary_->setText(t.dataStorageSummary(summary.matchCount, int(summary.actionCount), summary.eventCount,
        load_.sheetCount, load_.catalogCount));
    deleteAll_->setText(t.dataDeleteAll());
    warning_->setText(t.dataDeleteAllWarning());
}

// One kind of data is enough. A team profile counts by its mere presence: with no matches, events,
// sheets or exercises and a team without players, the answer is still true.
bool HubManagementSection::hasDataToDelete(const DataHubLoad& load)
{
    return load.summary.matchCount > 0 || load.summary.eventCount > 0 || load.sheetCount > 0 || load.catalogCount > 0
        || load.summary.team.has_value();
}

// The first question lists what would go. Without a team profile the player count is 0, so the
// sentence still gets all its parts.
QString HubManagementSection::deleteAllBody(const AppLocalizations& t, const DataHubLoad& load)
{
    const int players = load.summary.team ? int(load.summary.team->players.size()) : 0;
    return t.dataDeleteAllBody(t.dataMatchCount(load.summary.matchCount), load.summary.eventCount,
        t.dataPlayersCount(players), t.dataSheetCount(load.sheetCount), t.dataExerciseCount(load.catalogCount));
}

AlertDialog* HubManagementSection::askDeleteAll()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    // The wipe is local: a cloud backup would bring everything back, which both
    // questions say before anything goes.
    auto* dialog = new AlertDialog(t.dataDeleteAllTitle(),
        deleteAllBody(t, load_) + QStringLiteral("\n\n") + t.dataDeleteAllCloudNote(), this);
    dialog->setObjectName(QStringLiteral("delete-all-first"));
    dialog->addButton(LocaleCase::upperInEffect(AlertDialog::standardLabel(QDialogButtonBox::Cancel)), AlertDialog::ButtonStyle::text,
        [] {});
    // The first question deletes nothing: "Continue" merely opens the second one, and not even
    // that if the section is gone by then.
    const QPointer<HubManagementSection> self(this);
    QPushButton* go = dialog->addButton(
        LocaleCase::upper(t, t.dataContinue()), AlertDialog::ButtonStyle::text,
        [self] {
            if (self)
                self->askDeleteAllFinal();
        },
        QColor(0xEF, 0x6C, 0x00));
    go->setObjectName(QStringLiteral("delete-all-continue"));
    dialog->open();
    return dialog;
}

// Reached from the first question's "Continue". Only the destructive button leads on to
// deleteAll(); the other button has an empty callback, so going back changes nothing.
AlertDialog* HubManagementSection::askDeleteAllFinal()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* dialog = new AlertDialog(t.dataSureTitle(),
        t.dataDeleteAllFinalBody() + QStringLiteral("\n\n") + t.dataDeleteAllCloudNote(), this);
    dialog->setObjectName(QStringLiteral("delete-all-final"));
    dialog->addButton(t.dataNoGoBack(), AlertDialog::ButtonStyle::text, [] {});
    const QPointer<HubManagementSection> self(this);
    QPushButton* yes = dialog->addButton(
        t.dataYesDeleteAll(), AlertDialog::ButtonStyle::destructive,
        [self] {
            if (self)
                self->deleteAll();
        },
        kRed);
    yes->setObjectName(QStringLiteral("delete-all-yes"));
    dialog->open();
    return dialog;
}

void HubManagementSection::deleteAll()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    const WriteResult result = LocalDataWipe::wipeAll();
    // A refused or broken wipe is said as such: what stayed is still on the device.
    if (result == WriteResult::saved)
        AppFeedback::info(this, t.dataAllDeleted());
    else
        AppFeedback::problem(this, t.dataOperationFailed());
    // Runs after a failed wipe too, because part of the data may already be gone. It stands last
    // since a reload may replace this section, and nothing after it may touch a member.
    if (reload_)
        reload_();
}
