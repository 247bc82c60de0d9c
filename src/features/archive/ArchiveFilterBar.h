#pragma once

#include <QFrame>
#include <QList>
#include <QString>

class QAbstractButton;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

// The archive's dark bar of sort and filter chips. Wider than kOneRowWidth both
// groups stand in one scrolling row; otherwise sorts above, filters below, each
// row scrolling by itself. A tap on a chip that is not chosen asks for its key.
class ArchiveFilterBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int kOneRowWidth = 600;

    explicit ArchiveFilterBar(QWidget* parent = nullptr);

    void setChosen(const QString& sortKey, const QString& filterKey);
    // "home", "away", "won" and "lost" only make sense once the user's side is known.
    void setTeamFiltersEnabled(bool enabled);
    bool oneRow() const { return oneRow_; }

    QAbstractButton* sortChip(const QString& key) const;
    QAbstractButton* filterChip(const QString& key) const;

Q_SIGNALS:
    void sortChosen(const QString& key);
    void filterChosen(const QString& key);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* group(const QString& label, const QStringList& keys, bool sorts);
    void arrange(bool oneRow);

    QWidget* sorts_ = nullptr;
    QWidget* filters_ = nullptr;
    QWidget* divider_ = nullptr;
    QList<QScrollArea*> rows_;
    QVBoxLayout* column_ = nullptr;
    bool oneRow_ = false;
    bool arranged_ = false;
};
