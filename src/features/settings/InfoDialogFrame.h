#pragma once

#include "core/AppIcon.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QVBoxLayout;

// The frame shared by the about dialog, the release notes and the two legal
// documents: corners rounded by 20, a dark header band flush with the top, a
// content column 340 wide and one centred CLOSE button that closes this dialog
// alone. A tap outside or the back action close it too.
class InfoDialogFrame : public QDialog {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 340;

    explicit InfoDialogFrame(QWidget* parent);

    // The header band; `big` is the about dialog's (a 64-point tile, a large title).
    void setHeader(AppIconKind icon, const QString& title, const QString& subtitle, bool big);
    // Where the content goes, above the CLOSE button.
    QVBoxLayout* content() const { return content_; }
    QPushButton* closeButton() const { return close_; }

    // The height of a scrolling text: 55 % of the window's height, from 260 to 480.
    static int textHeight(int windowHeight);

    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVBoxLayout* header_;
    QVBoxLayout* content_;
    QPushButton* close_;
};
