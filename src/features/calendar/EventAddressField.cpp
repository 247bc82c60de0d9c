/*
 * Builds an address input with suggestions below it. Each edit goes to the AddressLookup and then
 * out as textChanged; when the lookup reports a change, refresh() rebuilds the spinner state and
 * the rows from it. A click on a row calls choose(), which writes the result into the line edit,
 * so it leaves by the same path as typed text. The lookup holds the suggestions, and the rows are
 * only a picture of them.
 */
#include "features/calendar/EventAddressField.h"

#include "core/AppIcon.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/calendar/AddressLookup.h"
#include "widgets/AppColors.h"
#include "widgets/BusySpinner.h"
#include "widgets/ElidedLabel.h"
#include "widgets/SimpleLabels.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QFrame* divider(QWidget* parent)
{
    // The line is nothing but the background of a frame one pixel high. name() gives the colour as
    // #rrggbb, so an alpha value in the constant would have no effect.
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(QColor::fromRgba(AppColors::outline).name()));
    return line;
}

} // namespace

EventAddressField::EventAddressField(const QString& label, const QString& text, QWidget* parent)
    : QWidget(parent)
    , lookup_(new AddressLookup(this))
{
    setObjectName(QStringLiteral("event-address-field"));
    // The texts are looked up from the parent when there is one, otherwise from the field itself.
    const AppLocalizations& t = AppLocale::textsOf(parent ? static_cast<QObject*>(parent) : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(10);
    row->addWidget(iconLabel(AppIconKind::map, QColor::fromRgba(AppColors::muted), 20, this), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* caption = new QLabel(label, this);
    // Plain text keeps a label with markup-like characters from being read as rich text.
    caption->setTextFormat(Qt::PlainText);
    caption->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(QColor::fromRgba(AppColors::blueGrey).name()));
    texts->addWidget(caption);
    edit_ = new QLineEdit(text, this);
    edit_->setObjectName(QStringLiteral("event-address-edit"));
    edit_->setPlaceholderText(t.calAddressHint());
    edit_->setFrame(false);
    edit_->setAccessibleName(label);
    edit_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; font-size: 15px; color: %1; padding: 2px 0; }")
            .arg(QColor::fromRgba(AppColors::bodyText).name()));
    texts->addWidget(edit_);
    row->addLayout(texts, 1);
    spinner_ = new BusySpinner(14, 1.5, this);
    spinner_->setObjectName(QStringLiteral("event-address-spinner"));
    spinner_->setVisible(false);
    row->addWidget(spinner_, 0, Qt::AlignVCenter);
    column->addLayout(row);

    list_ = new QWidget(this);
    list_->setObjectName(QStringLiteral("event-address-suggestions"));
    listColumn_ = new QVBoxLayout(list_);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    listColumn_->setSpacing(0);
    // Hidden until refresh() has something to list, so the empty list takes no room under the
    // input.
    list_->setVisible(false);
    column->addWidget(list_);

    // Connected after the preset text, so opening an event asks nothing.
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& value) {
        // The lookup hears of the edit first, so a listener of textChanged that asks lookup()
        // already finds it told of the new text.
        lookup_->textChanged(value);
        Q_EMIT textChanged(value);
    });
    connect(lookup_, &AddressLookup::changed, this, &EventAddressField::refresh);
}

EventAddressField::~EventAddressField()
{
    // Answers still on their way are dropped with the field.
    lookup_->close();
}

QString EventAddressField::text() const
{
    return edit_->text();
}

// Takes the position of a row in the current suggestions. An empty answer from the lookup leaves
// the typed text alone.
void EventAddressField::choose(int index)
{
    const QString chosen = lookup_->choose(index);
    if (chosen.isEmpty())
        return;
    // setText() emits the line edit's textChanged when the text differs, so the lookup and the
    // outside listeners are told of the choice without a separate signal here.
    edit_->setText(chosen);
    edit_->setCursorPosition(int(chosen.size()));
}

// Throws away all rows and builds them again, so there is no state to carry over between two
// answers. It runs on each change of the lookup, also when only the loading state differs.
void EventAddressField::refresh()
{
    spinner_->setVisible(lookup_->loading());
    // Emptied before the widgets go, so suggestionRows() does not hand out buttons that are
    // waiting to be deleted.
    rows_.clear();
    // Later, since the row tapped may be the one asking for this.
    while (QLayoutItem* item = listColumn_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Deletion waits for the event loop, and a widget taken out of the layout keeps its
            // old place until then; unhidden, it would show through the new rows.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() passes the layout item to the caller. Deleting it frees only the item, not the
        // widget it pointed to.
        delete item;
    }
    const QList<AddressSuggestion>& found = lookup_->suggestions();
    list_->setVisible(!found.isEmpty());
    if (found.isEmpty())
        return;
    listColumn_->addWidget(divider(list_));
    for (int i = 0; i < found.size(); ++i) {
        const AddressSuggestion& s = found[i];
        const QString shortForm = s.shortForm();
        auto* button = new QPushButton(list_);
        button->setObjectName(QStringLiteral("event-address-suggestion"));
        button->setCursor(Qt::PointingHandCursor);
        button->setFlat(true);
        button->setAccessibleName(shortForm);
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; padding: 0; background: transparent; }"
                                             "QPushButton:hover { background: %1; }")
                .arg(QColor::fromRgba(AppColors::hoverTint).name()));
        auto* line = new QHBoxLayout(button);
        line->setContentsMargins(4, 6, 4, 6);
        line->setSpacing(8);
        line->addWidget(iconLabel(AppIconKind::place, QColor::fromRgba(AppColors::muted), 18, button), 0, Qt::AlignVCenter);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(1);
        auto* main = new ElidedLabel(shortForm, button);
        main->setObjectName(QStringLiteral("event-address-short"));
        main->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(QColor::fromRgba(AppColors::bodyText).name()));
        // The labels lie on top of the button, so they let the mouse through for hover and clicks
        // to reach it.
        main->setAttribute(Qt::WA_TransparentForMouseEvents);
        lines->addWidget(main);
        // The second, smaller line appears only when it adds something: with the short form "Main
        // Street 1" and the display name "Main Street 1, Springfield" both show, with two equal
        // texts just one does.
        if (s.displayName != shortForm && !s.displayName.isEmpty()) {
            auto* full = new ElidedLabel(s.displayName, button);
            full->setObjectName(QStringLiteral("event-address-full"));
            full->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(QColor::fromRgba(AppColors::muted).name()));
            full->setAttribute(Qt::WA_TransparentForMouseEvents);
            lines->addWidget(full);
        }
        line->addLayout(lines, 1);
        // A push button sizes itself by its own text and icon, which are empty here, and ignores
        // the layout inside it. Without this height the row would be too low for its lines.
        button->setMinimumHeight(line->sizeHint().height());
        // The row remembers only its position, captured by value. That position is right as long
        // as the lookup emits changed whenever its list changes, because the rows are then
        // rebuilt.
        connect(button, &QPushButton::clicked, this, [this, i] { choose(i); });
        listColumn_->addWidget(button);
        rows_.append(button);
    }
    listColumn_->addWidget(divider(list_));
}
