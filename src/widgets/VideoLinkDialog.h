#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QLineEdit;
class QPushButton;

// The dialog that asks for a link of the public video service: one field (focused,
// its hint showing the form of a watch link), a cancel button and a save button.
// Save does nothing while the field holds only blanks, and keeps the dialog open
// with a notice when the text is not a link of the service; otherwise the dialog
// closes and `accepted` gets the trimmed link. It opens without blocking and
// deletes itself once closed.
class VideoLinkDialog : public QDialog {
    Q_OBJECT
public:
    // The name filter of the open-file dialog for a local video.
    static const QString kVideoFileFilter;

    VideoLinkDialog(const QString& initialText, const QString& saveLabel, std::function<void(QString)> accepted,
                    QWidget* parent);

    QLineEdit* field() const { return field_; }
    QPushButton* saveButton() const { return save_; }

private:
    void trySave();

    QLineEdit* field_ = nullptr;
    QPushButton* save_ = nullptr;
    std::function<void(QString)> accepted_;
};
