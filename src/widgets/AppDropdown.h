#pragma once

#include "widgets/AppFieldFrame.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QComboBox;

// One choice of an `AppDropdown`. Muted entries (a "none" choice, a "type your
// own" choice) are drawn grey and italic.
struct AppDropdownEntry {
    QString value;
    QString label;
    QIcon icon;  // optional; drawn as a single-colour shape in the entry's colour
    bool muted = false;
};

// A labelled drop-down field over a list of entries. The field shows the entry
// whose value equals the current value; a choice of the user becomes the value
// and is reported, and the form may set another value at any time.
class AppDropdown : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMenuMaxHeight = 320;

    explicit AppDropdown(const QString& label, QWidget* parent = nullptr);

    void setEntries(const QList<AppDropdownEntry>& entries);
    const QList<AppDropdownEntry>& entries() const { return entries_; }
    void setValue(const std::optional<QString>& value);
    std::optional<QString> value() const { return value_; }
    void setDecoration(FieldDecoration decoration);
    void setLabel(const QString& label);

    // The entry shown in the closed field, or nothing.
    std::optional<AppDropdownEntry> selectedEntry() const;
    // Chooses the entry at that position as the user would.
    void choose(int index);
    QComboBox* comboBox() const { return combo_; }

Q_SIGNALS:
    // The user chose an entry (also the one already selected).
    void changed(const QString& value);

private:
    void syncIndex();

    QList<AppDropdownEntry> entries_;
    std::optional<QString> value_;
    QComboBox* combo_;
    AppFieldFrame* frame_;
};
