#pragma once

#include <QWidget>
#include <functional>

// Stands in for a part of a screen that failed to build: a centred message on a
// light background, while the rest of the window keeps working.
class ScreenErrorBox : public QWidget {
    Q_OBJECT
public:
    explicit ScreenErrorBox(QWidget* parent = nullptr);

    QString text() const;

    // Builds a screen part; when building throws, the error is logged as a
    // toolkit error and a ScreenErrorBox takes the part's place.
    static QWidget* guard(const std::function<QWidget*()>& build, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class QLabel* label_;
};
