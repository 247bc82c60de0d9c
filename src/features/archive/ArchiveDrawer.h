#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;
class QVBoxLayout;

// The archive's navigation drawer: a panel that slides over the archive from the
// leading edge, with the team in its header, one entry per area of the application
// and the version at its foot. It leads everywhere but decides nothing: a chosen
// entry is handed to the archive, which opens the area and reloads what that area
// may have changed.
//
// Entry keys, in order: "data", "archive", "roster", "calendar", "training",
// "contacts", "help", then "settings"; the header's account button is "account".
class ArchiveDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 304;

    // What the entries depend on.
    struct State {
        QString displayName;
        QString teamName;
        bool viewerOnly = false;
        // Whether an area has a page; one without is shown as not yet available.
        std::function<bool(const QString& area)> hasArea;
    };

    enum class Look { normal, selected, unavailable };

    // Covers `host` while open; hidden until then.
    explicit ArchiveDrawer(QWidget* host);

    void setState(State state);

    void openDrawer();
    void closeDrawer();
    bool isOpen() const { return isVisible(); }

    // The entries shown, in order ("settings" last; the account button is not one).
    QStringList entryKeys() const;
    QToolButton* entry(const QString& key) const { return entries_.value(key); }
    Look look(const QString& key) const { return looks_.value(key, Look::unavailable); }
    QToolButton* accountButton() const { return account_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* versionLabel() const { return version_; }
    QWidget* panel() const { return panel_; }

Q_SIGNALS:
    // An available entry (or the account button) was chosen; the drawer is closed.
    void chosen(const QString& key);
    // The drawer was shown or hidden: what floats over the archive steps aside.
    void openChanged(bool open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildEntries();
    QToolButton* addEntry(const QString& key, Look look, const QString& subtitle = QString());
    void fitHost();

    QPointer<QWidget> host_;
    State state_;
    QWidget* panel_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* version_ = nullptr;
    QToolButton* account_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QHash<QString, QToolButton*> entries_;
    QHash<QString, Look> looks_;
    QStringList order_;
};
