/*
 * Shows a player's season card in a bottom sheet and turns the same card into a PNG the user can
 * save. One picture object, built in the sheet's constructor, serves both the view that paints it
 * and the export that renders it, so the two agree. A press marks the sheet busy, waits briefly,
 * then renders, encodes, writes a temporary file, reads it back and hands the bytes to the save
 * dialog. Success and failure both make the button ready again and emit finished, unless the sheet
 * has been deleted meanwhile.
 */
#include "features/players/PlayerShareCard.h"

#include "core/AppIcon.h"
#include "core/Clock.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/TeamLabels.h"
#include "logic/players/PlayerStatsData.h"
#include "models/TeamPlayer.h"
#include "platform/FileDialogs.h"
#include "platform/PrivateTempFolder.h"
#include "widgets/AppFeedback.h"
#include "widgets/BusySpinner.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

PlayerShareCardView::PlayerShareCardView(std::shared_ptr<const PlayerShareCardPicture> picture, QWidget* parent)
    : QWidget(parent)
    , picture_(std::move(picture))
{
    setObjectName(QStringLiteral("playerShareCardView"));
    // The view is exactly as large as the picture, rounded to whole pixels, so painting needs no
    // scaling: 320.4 by 500.6 becomes 320 by 501. The picture must not be null.
    setFixedSize(sizeHint());
}

QSize PlayerShareCardView::sizeHint() const
{
    return picture_->size().toSize();
}

void PlayerShareCardView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    picture_->paint(p);
}

PlayerShareCardSheet::PlayerShareCardSheet(const TeamPlayer& player, const PlayerStatsData& data, QWidget* parent)
    : BottomSheet(parent)
{
    setObjectName(QStringLiteral("playerShareCardSheet"));
    const AppLocalizations& t = AppLocale::textsOf(parent);
    // The card's date is written like every text made without a screen.
    picture_ = std::make_shared<PlayerShareCardPicture>(
        PlayerShareCardContent::of(player, data, t, TeamLabels::teamDateText(Clock::now())));
    subject_ = t.playerShareSubject(player.fullName());

    column()->addWidget(new PlayerShareCardView(picture_, content()), 0, Qt::AlignHCenter);
    column()->addSpacing(8);

    button_ = new QPushButton(content());
    button_->setObjectName(QStringLiteral("playerShareImageButton"));
    button_->setCursor(Qt::PointingHandCursor);
    button_->setMinimumHeight(44);
    button_->setStyleSheet(QStringLiteral("QPushButton { background: #263238; color: white; border: none;"
                                          " border-radius: 12px; font-weight: bold; padding: 10px 16px; }"
                                          "QPushButton:disabled { background: #455A64; color: white; }"));
    // While busy the button's own text gives way to the spinner and the label beside
    // it, laid out together so that neither covers the other.
    auto* inside = new QHBoxLayout(button_);
    inside->setContentsMargins(12, 0, 12, 0);
    inside->setSpacing(10);
    inside->addStretch(1);
    spinner_ = new BusySpinner(16, 2, button_);
    spinner_->setColor(Qt::white);
    spinner_->hide();
    inside->addWidget(spinner_);
    busyLabel_ = new QLabel(t.playerShareGenerating(), button_);
    busyLabel_->setObjectName(QStringLiteral("playerShareGenerating"));
    busyLabel_->setStyleSheet(QStringLiteral("color: white; font-weight: bold; background: transparent;"));
    busyLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    busyLabel_->hide();
    inside->addWidget(busyLabel_);
    inside->addStretch(1);
    connect(button_, &QPushButton::clicked, this, &PlayerShareCardSheet::captureAndShare);
    column()->addWidget(button_);
    // Comes last because it uses the button, the spinner and the label; it also gives the button
    // its first icon and text.
    setBusy(false);
}

PlayerShareCardSheet* PlayerShareCardSheet::open(QWidget* context, const TeamPlayer& player, const PlayerStatsData& data)
{
    auto* sheet = new PlayerShareCardSheet(player, data, context);
    sheet->openSheet();
    return sheet;
}

void PlayerShareCardSheet::setBusy(bool busy)
{
    busy_ = busy;
    const AppLocalizations& t = AppLocale::textsOf(this);
    button_->setEnabled(!busy);
    spinner_->setVisible(busy);
    busyLabel_->setText(t.playerShareGenerating());
    busyLabel_->setVisible(busy);
    button_->setIcon(busy ? QIcon() : AppIcon::icon(AppIconKind::share, Qt::white, 18));
    button_->setText(busy ? QString() : t.playerShareImage());
}

void PlayerShareCardSheet::captureAndShare()
{
    // The disabled button stops clicks only. This method is public, so a direct call during a run
    // has to be stopped here.
    if (busy_)
        return;
    setBusy(true);
    // A moment for the spinner to show before the drawing holds the thread.
    QTimer::singleShot(kSettleMs, this, &PlayerShareCardSheet::share);
}

void PlayerShareCardSheet::share()
{
    const AppLocalizations& t = AppLocale::texts();
    const QPointer<PlayerShareCardSheet> self(this);
    // The common end of a failed run: report, make the button ready, then tell the listeners. It
    // holds a guarded pointer instead of this, so a sheet that is already deleted is left alone.
    auto fail = [self](const QString& message) {
        if (!self)
            return;
        AppFeedback::problem(self->parentWidget() ? self->parentWidget() : self.data(), message);
        self->setBusy(false);
        Q_EMIT self->finished(false);
    };
    // The picture is drawn anew at the export's scale, not grabbed from the screen: a card 300
    // points wide gives 900 pixels.
    const QImage image = ExportRendering::render(*picture_, kPixelRatio);
    const QByteArray bytes = ExportRendering::encodePng(image);
    // Empty bytes are the one sign of failure tested here, so they stand for the drawing and the
    // encoding alike.
    if (bytes.isEmpty()) {
        fail(t.statsImgCaptureFailed());
        return;
    }
    QString error;
    const std::optional<QString> path = PrivateTempFolder::write(PlayerShareCardContent::fileName(picture_->content().name), bytes, &error);
    if (!path) {
        fail(t.statsImgSaveFailed(error));
        return;
    }
    // Set as soon as the file is written, so it stays set even when a later step of this run
    // fails.
    lastFile_ = *path;
    FileDialogs* dialogs = FileDialogs::instance();
    if (!dialogs) {
        fail(t.statsImgSaveFailed(QStringLiteral("no file dialog")));
        return;
    }
    // The file is what is offered: read back, so the saved copy is the one made.
    QFile made(*path);
    if (!made.open(QIODevice::ReadOnly)) {
        fail(t.statsImgSaveFailed(made.errorString()));
        return;
    }
    const QByteArray offered = made.readAll();
    const FileSaveOutcome outcome
        = dialogs->saveFile(this, subject_, QFileInfo(*path).fileName(), QStringLiteral("PNG (*.png)"), offered);
    // The sheet may be gone by the time the dialog returns, so no member is touched before this
    // check.
    if (!self)
        return;
    if (outcome.status == FileSaveOutcome::Status::failed) {
        fail(t.statsImgSaveFailed(outcome.error.isEmpty() ? outcome.path : outcome.error));
        return;
    }
    if (outcome.saved())
        AppFeedback::success(parentWidget() ? parentWidget() : this, t.statsImageSaved());
    // A dismissed dialog ends here too: it shows no message, yet finished carries true, since
    // false is kept for failures.
    setBusy(false);
    Q_EMIT finished(true);
}
