#pragma once

#include <QString>
#include <QWidget>

// The small orange mark next to a match, event or player with a pending change
// proposal. Hidden (taking no room) while the id is not among the marked ones.
class PendingProposalMark : public QWidget {
    Q_OBJECT
public:
    // An empty id never shows and does not listen.
    explicit PendingProposalMark(const QString& entityId, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void update();

    QString entityId_;
};
