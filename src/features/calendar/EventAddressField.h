#pragma once

#include <QList>
#include <QWidget>

class AddressLookup;
class BusySpinner;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// An address input of the event editor: a free text field that offers up to five
// addresses found by the address search under it while the user types. Choosing
// one writes its short form into the field; the text stays the only thing kept.
class EventAddressField : public QWidget {
    Q_OBJECT
public:
    EventAddressField(const QString& label, const QString& text, QWidget* parent = nullptr);
    ~EventAddressField() override;

    QString text() const;
    QLineEdit* edit() const { return edit_; }
    AddressLookup* lookup() const { return lookup_; }
    BusySpinner* spinner() const { return spinner_; }
    // The rows of the suggestions as shown now.
    const QList<QPushButton*>& suggestionRows() const { return rows_; }
    void choose(int index);

Q_SIGNALS:
    void textChanged(const QString& text);

private:
    void refresh();

    QLineEdit* edit_ = nullptr;
    BusySpinner* spinner_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
    QList<QPushButton*> rows_;
    AddressLookup* lookup_ = nullptr;
};
