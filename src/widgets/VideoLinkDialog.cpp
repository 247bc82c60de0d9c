/*
 * Builds the video link dialog by hand and checks what was typed before letting it go. The
 * constructor lays out heading, field and buttons, and routes both the save button and Enter to
 * trySave(), which is the one place that decides between ignoring the text, showing a notice and
 * closing. The caller hears of a link only through the callback; cancelling is silent.
 */
#include "widgets/VideoLinkDialog.h"

#include "core/AppIcon.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "logic/video/VideoLinks.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppFeedback.h"
#include "widgets/AppFieldFrame.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Built at program start-up, so static initialisers in other source files must not rely on it.
const QString VideoLinkDialog::kVideoFileFilter
    = QStringLiteral("Video (*.mp4 *.m4v *.mov *.avi *.mkv *.webm *.3gp *.wmv)");

VideoLinkDialog::VideoLinkDialog(const QString& initialText, const QString& saveLabel,
                                 std::function<void(QString)> accepted, QWidget* parent)
    : QDialog(parent), accepted_(std::move(accepted))
{
    const AppLocalizations& t = AppLocale::textsOf(parent);
    setObjectName(QStringLiteral("videoLinkDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(t.archVideoYtDialogTitle());
    // Laid out as the application's alerts are, with a save button that can keep the
    // dialog open while the link is not accepted.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 18);
    layout->setSpacing(16);
    auto* heading = new QLabel(t.archVideoYtDialogTitle(), this);
    heading->setObjectName(QStringLiteral("videoLinkTitle"));
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    QFont f = heading->font();
    f.setPixelSize(20);
    f.setWeight(QFont::DemiBold);
    heading->setFont(f);
    layout->addWidget(heading);
    field_ = new QLineEdit(initialText, this);
    field_->setObjectName(QStringLiteral("videoLinkField"));
    // The host is read once, here, so the hint keeps the host in effect when the dialog was built.
    field_->setPlaceholderText(QStringLiteral("https://www.") + VideoServiceHosts::current().main
                               + QStringLiteral("/watch?v=..."));
    field_->setMinimumWidth(380);
    field_->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    field_->addAction(AppIcon::icon(AppIconKind::link, QColor(0x60, 0x7D, 0x8B), 18), QLineEdit::LeadingPosition);
    layout->addWidget(new AppFieldFrame(appFieldDecoration(QString()), field_, this));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto* cancel = new QPushButton(LocaleCase::upperInEffect(AlertDialog::standardLabel(QDialogButtonBox::Cancel)), this);
    cancel->setObjectName(QStringLiteral("videoLinkCancel"));
    AlertDialog::applyButtonLook(cancel, AlertDialog::ButtonStyle::text);
    save_ = new QPushButton(saveLabel, this);
    save_->setObjectName(QStringLiteral("videoLinkSave"));
    AlertDialog::applyButtonLook(save_, AlertDialog::ButtonStyle::filled);
    for (QPushButton* button : { cancel, save_ }) {
        // Tall enough for the pill's rounded ends (a lower button is drawn square).
        button->setMinimumHeight(38);
        // Push buttons in a dialog are auto-default, so Enter in the field would also click one of
        // them, possibly cancel, on top of the returnPressed connection below.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, &VideoLinkDialog::trySave);
    // Enter in the field saves, as the save button would.
    connect(field_, &QLineEdit::returnPressed, this, &VideoLinkDialog::trySave);
    field_->setFocus();
}

// Trims first, so a pasted link with blanks around it passes and the callback gets the same text
// that was checked.
void VideoLinkDialog::trySave()
{
    const QString text = field_->text().trimmed();
    if (text.isEmpty())
        return;
    if (!isYouTubeUrl(text)) {
        // The notice goes to the parent when there is one; a dialog without a parent shows it on
        // itself.
        AppFeedback::info(parentWidget() ? parentWidget() : this, AppLocale::textsOf(this).archVideoInvalidUrl());
        return;
    }
    // Closing comes first, so the callback may open something else without this dialog in the way.
    // Delete-on-close frees the object only from the event loop, so accepted_ is still there to
    // call.
    accept();
    if (accepted_)
        accepted_(text);
}
