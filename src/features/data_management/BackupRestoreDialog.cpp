/*
 * Builds a modal dialog that lists a backup's contents and lets the user pick, separately for
 * matches and events, between adding and replacing. The constructor lays out the whole dialog, and
 * previewLines() turns the counts into the bulleted text. Two flags hold the choices; a selector's
 * buttons and the public setters write them, then call refresh(), which restyles the buttons and
 * shows or hides the warning from those same flags. Restore hands both flags to the callback after
 * the dialog has closed, while Cancel only rejects.
 */
#include "features/data_management/BackupRestoreDialog.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "widgets/AlertDialog.h"
#include "core/AppIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {

const QColor kAdd(0x2E, 0x7D, 0x32);
const QColor kReplace(0xC6, 0x28, 0x28);

QString segmentStyle(const QColor& color, bool chosen)
{
    return QStringLiteral("QPushButton { border: 1.5px solid %1; padding: 6px 14px; font-weight: 600;"
                          " background: %2; color: %3; }")
        .arg(color.name(), chosen ? color.name() : QStringLiteral("transparent"),
             chosen ? QStringLiteral("white") : color.name());
}

} // namespace

// Works from the preview alone, so it can be called without a dialog. A zero count adds no line,
// and an empty preview gives an empty list. One team is named by itself; with teams A and B the
// line is built from the count 2 and the joined text "A, B".
QStringList BackupRestoreDialog::previewLines(const BackupPreview& p, const AppLocalizations& t)
{
    QStringList lines;
    if (p.matchCount > 0)
        lines << t.dataMatchCount(p.matchCount);
    if (p.eventCount > 0)
        lines << t.dataPreviewEvents(p.eventCount);
    if (p.teamNames.size() == 1)
        lines << t.dataPreviewTeamOne(p.teamNames.first());
    else if (p.teamNames.size() > 1)
        lines << t.dataPreviewTeamsMany(int(p.teamNames.size()), p.teamNames.join(QStringLiteral(", ")));
    if (p.sheetCount > 0)
        lines << t.dataPreviewSheets(p.sheetCount);
    if (p.exerciseCount > 0)
        lines << t.dataPreviewExercises(p.exerciseCount);
    return lines;
}

BackupRestoreDialog::BackupRestoreDialog(const BackupPreview& preview, Confirm confirm, QWidget* parent)
    : QDialog(parent), preview_(preview.counts()), confirm_(std::move(confirm))
{
    setObjectName(QStringLiteral("backup-restore-dialog"));
    setModal(true);
    const AppLocalizations& t = AppLocale::textsOf(parent);
    setWindowTitle(t.dataRestoreTitle());
    setStyleSheet(QStringLiteral("QDialog#backup-restore-dialog { background: white; border-radius: 16px; }"));
    setMinimumWidth(420);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 16);
    auto* title = new QLabel(t.dataRestoreTitle(), this);
    title->setStyleSheet(QStringLiteral("color: #263238; font-size: 19px; font-weight: 800;"));
    outer->addWidget(title);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // As tall as its content, so the choices show without scrolling unless the window is short.
    scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("backup-restore-body"));
    body->setStyleSheet(QStringLiteral("QWidget#backup-restore-body { background: white; }"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(6);
    column->addWidget(new QLabel(t.dataFileContains(), body));
    for (const QString& line : previewLines(preview_, t)) {
        auto* row = new QHBoxLayout;
        auto* bullet = new QLabel(QStringLiteral("•"), body);
        bullet->setStyleSheet(QStringLiteral("font-weight: bold;"));
        auto* text = new QLabel(line, body);
        text->setObjectName(QStringLiteral("backup-preview-line"));
        text->setTextFormat(Qt::PlainText);  // team names come from the file
        text->setWordWrap(true);
        row->addWidget(bullet, 0, Qt::AlignTop);
        row->addWidget(text, 1);
        column->addLayout(row);
    }
    // No selector is built for a kind the file lacks. modeSelector() keeps the flag's address,
    // which is valid as long as the dialog because the flag is one of its members.
    if (preview_.matchCount > 0)
        column->addWidget(modeSelector(t.playerCmpMatches(), &replaceMatches_, "backup-mode-matches"));
    if (preview_.eventCount > 0)
        column->addWidget(modeSelector(t.faqCalTitle(), &replaceEvents_, "backup-mode-events"));

    // refresh() uses warning_ without a null check, so this widget has to exist before the first
    // refresh() at the end of the constructor.
    warning_ = new QWidget(body);
    warning_->setObjectName(QStringLiteral("backup-replace-warning"));
    auto* warningRow = new QHBoxLayout(warning_);
    warningRow->setContentsMargins(0, 6, 0, 0);
    auto* icon = new QLabel(warning_);
    icon->setPixmap(AppIcon::pixmap(AppIconKind::warning, kReplace, 18));
    auto* warningText = new QLabel(t.dataReplaceWarning(), warning_);
    warningText->setWordWrap(true);
    warningText->setStyleSheet(QStringLiteral("color: #C62828;"));
    warningRow->addWidget(icon, 0, Qt::AlignTop);
    warningRow->addWidget(warningText, 1);
    column->addWidget(warning_);
    column->addStretch(1);
    // The body is handed over once all its rows are in, so the height taken from its size hint
    // counts them: a hint of 200 gives a minimum of 248, one of 600 stops at 420.
    scroll->setWidget(body);
    // Short windows scroll; otherwise every choice shows at once.
    scroll->setMinimumHeight(std::min(body->sizeHint().height() + 48, 420));
    outer->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(LocaleCase::upperInEffect(AlertDialog::standardLabel(QDialogButtonBox::Cancel)), this);
    cancel->setObjectName(QStringLiteral("backup-restore-cancel"));
    cancel->setFlat(true);
    cancel->setCursor(Qt::PointingHandCursor);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    restore_ = new QPushButton(LocaleCase::upper(t, t.dataRestoreAction()), this);
    restore_->setObjectName(QStringLiteral("backup-restore-confirm"));
    restore_->setCursor(Qt::PointingHandCursor);
    restore_->setStyleSheet(QStringLiteral("QPushButton { background: #263238; color: white; border: none;"
                                           " border-radius: 8px; padding: 8px 18px; font-weight: 700; }"));
    // Everything the callback needs is copied to locals before accept(), so nothing after it reads
    // the dialog, which its owner may discard on closing. Emptying confirm_ makes a second click
    // find no callback, so the choices are answered at most once.
    connect(restore_, &QPushButton::clicked, this, [this] {
        const Confirm confirm = std::exchange(confirm_, nullptr);
        const bool matches = replaceMatches_;
        const bool events = replaceEvents_;
        accept();
        if (confirm)
            confirm(matches, events);
    });
    buttons->addWidget(cancel);
    buttons->addWidget(restore_);
    outer->addLayout(buttons);
    refresh();
}

// Ties one Add/Replace pair to the bool behind flag: each click writes it and calls refresh(),
// which runs the closure stored in repaints_. The texts come from parentWidget(), the same widget
// the constructor took them from.
QWidget* BackupRestoreDialog::modeSelector(const QString& label, bool* flag, const char* name)
{
    const AppLocalizations& t = AppLocale::textsOf(parentWidget());
    auto* selector = new QWidget(this);
    selector->setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout(selector);
    row->setContentsMargins(0, 6, 0, 0);
    row->setSpacing(0);
    auto* caption = new QLabel(label, selector);
    caption->setFixedWidth(110);
    caption->setStyleSheet(QStringLiteral("font-weight: 600; color: #263238;"));
    row->addWidget(caption);
    auto* add = new QPushButton(t.commonAdd(), selector);
    add->setObjectName(QStringLiteral("mode-add"));
    auto* replace = new QPushButton(t.dataReplace(), selector);
    replace->setObjectName(QStringLiteral("mode-replace"));
    for (auto* button : {add, replace}) {
        button->setCursor(Qt::PointingHandCursor);
        row->addWidget(button);
    }
    row->addStretch(1);
    connect(add, &QPushButton::clicked, this, [this, flag] {
        *flag = false;
        refresh();
    });
    connect(replace, &QPushButton::clicked, this, [this, flag] {
        *flag = true;
        refresh();
    });
    repaints_.append([add, replace, flag] {
        add->setStyleSheet(segmentStyle(kAdd, !*flag));
        replace->setStyleSheet(segmentStyle(kReplace, *flag));
    });
    return selector;
}

void BackupRestoreDialog::setReplaceMatches(bool replace)
{
    replaceMatches_ = replace;
    refresh();
}

void BackupRestoreDialog::setReplaceEvents(bool replace)
{
    replaceEvents_ = replace;
    refresh();
}

// isHidden() reports what refresh() asked for even while the dialog itself is not on the screen;
// isVisible() would be false then.
bool BackupRestoreDialog::warningShown() const { return !warning_->isHidden(); }

void BackupRestoreDialog::refresh()
{
    for (const auto& repaint : std::as_const(repaints_))
        repaint();
    // The counts are checked too, since a setter can turn on a flag for a kind the file lacks:
    // with 0 matches and 3 events, replaceMatches_ alone leaves the warning hidden, while
    // replaceEvents_ shows it.
    warning_->setVisible((preview_.matchCount > 0 && replaceMatches_) || (preview_.eventCount > 0 && replaceEvents_));
}
