#include "widgets/VideoLinkDialog.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "logic/video/VideoLinks.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppFeedback.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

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
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(t.archVideoYtDialogTitle(), this);
    QFont f = heading->font();
    f.setPixelSize(18);
    f.setBold(true);
    heading->setFont(f);
    layout->addWidget(heading);
    field_ = new QLineEdit(initialText, this);
    field_->setObjectName(QStringLiteral("videoLinkField"));
    field_->setPlaceholderText(QStringLiteral("https://www.") + VideoServiceHosts::current().main
                               + QStringLiteral("/watch?v=..."));
    field_->setMinimumWidth(420);
    field_->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    layout->addWidget(field_);
    auto* buttons = new QDialogButtonBox(this);
    auto* cancel = buttons->addButton(LocaleCase::upperInEffect(AlertDialog::standardLabel(QDialogButtonBox::Cancel)),
                                      QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("videoLinkCancel"));
    save_ = buttons->addButton(saveLabel, QDialogButtonBox::AcceptRole);
    save_->setObjectName(QStringLiteral("videoLinkSave"));
    save_->setStyleSheet(QStringLiteral("QPushButton { background: #263238; color: white; padding: 6px 16px; }"));
    layout->addWidget(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, &VideoLinkDialog::trySave);
    field_->setFocus();
}

void VideoLinkDialog::trySave()
{
    const QString text = field_->text().trimmed();
    if (text.isEmpty())
        return;
    if (!isYouTubeUrl(text)) {
        AppFeedback::info(parentWidget() ? parentWidget() : this, AppLocale::textsOf(this).archVideoInvalidUrl());
        return;
    }
    accept();
    if (accepted_)
        accepted_(text);
}
