#pragma once

#include <QWidget>
#include <optional>

class QLabel;

enum class NoticeKind { info, error, success };

// An inline notice inside a form or a bottom sheet: a tinted box with an icon and
// a short text. It takes no space while it has no text.
class SheetNotice : public QWidget {
    Q_OBJECT
public:
    explicit SheetNotice(QWidget* parent = nullptr);
    SheetNotice(const std::optional<QString>& message, NoticeKind kind, QWidget* parent = nullptr);

    void setMessage(const std::optional<QString>& message);
    void setKind(NoticeKind kind);
    QString message() const;
    NoticeKind kind() const { return kind_; }
    bool isEmpty() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return !isEmpty(); }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    NoticeKind kind_ = NoticeKind::info;
    QLabel* label_;
};
