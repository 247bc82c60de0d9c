/*
 * Filters a copy of the exercise catalog by the typed text and hands one chosen exercise back
 * through a callback. Typing, the clear button and setQuery() lead to refresh(), which rebuilds
 * shown_ and the visible rows together. A click or activation goes to choose(), which looks the
 * row up in shown_ and answers with that item. Closing goes through done(), which answers with
 * nothing, so the code counts on answer_ to let only the first answer through.
 */
#include "features/training/ExerciseFormCatalogPicker.h"

#include "core/AppIcon.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/TrainingLabels.h"
#include "logic/training/CatalogSearch.h"
#include "widgets/AppColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The second line of a result: the category's label and the exercise's numbers.
QString detailOf(const AppLocalizations& t, const ExerciseCatalogItem& item)
{
    // Either part may be missing; joining a list puts the dot only between two parts, so a lone
    // category or lone numbers stand without a separator.
    QStringList parts;
    if (!item.category.isEmpty())
        parts << TrainingLabels::trainingPhase(t, item.category);
    const QString meta = TrainingLabels::exerciseMeta(t, item.toSheetExercise());
    if (!meta.isEmpty())
        parts << meta;
    return parts.join(QStringLiteral(" \u00B7 "));
}

// Builds the widget laid over one list entry. The detail label is created only when there is text
// for it, so an exercise without category and numbers gets a lower row.
QWidget* resultRow(const AppLocalizations& t, const ExerciseCatalogItem& item, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("picker-row"));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(2);
    auto* name = new QLabel(item.name, row);
    name->setObjectName(QStringLiteral("picker-row-name"));
    // Names are free text; plain format keeps a name holding markup from being rendered as rich
    // text.
    name->setTextFormat(Qt::PlainText);
    name->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: 600; background: transparent;")
            .arg(QColor::fromRgba(AppColors::seed).name()));
    column->addWidget(name);
    const QString detail = detailOf(t, item);
    if (!detail.isEmpty()) {
        auto* line = new QLabel(detail, row);
        line->setObjectName(QStringLiteral("picker-row-detail"));
        line->setTextFormat(Qt::PlainText);
        line->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; background: transparent;")
                .arg(QColor::fromRgba(AppColors::helpText).name()));
        column->addWidget(line);
    }
    return row;
}

} // namespace

// Builds the search field, the empty message and the list, then fills them. The catalog is held as
// a copy taken at opening, so later catalog changes don't appear in an open picker.
ExerciseFormCatalogPicker::ExerciseFormCatalogPicker(QList<ExerciseCatalogItem> catalog, QWidget* parent)
    : BottomSheet(parent)
    , catalog_(std::move(catalog))
{
    setObjectName(QStringLiteral("exercise-catalog-picker"));
    // The gap is the rest of the height share: 1.0 - 0.7 leaves 0.3 above the sheet.
    setTopGap(1.0 - kHeight);
    const AppLocalizations& t = AppLocale::textsOf(parent);
    QWidget* host = content();
    QVBoxLayout* col = column();
    col->setSpacing(10);

    auto* title = new QLabel(t.trainPickFromCatalog(), host);
    title->setObjectName(QStringLiteral("picker-title"));
    title->setProperty("look", QStringLiteral("sheetTitle"));
    col->addWidget(title);

    auto* searchBox = new QWidget(host);
    searchBox->setObjectName(QStringLiteral("picker-search-box"));
    searchBox->setAttribute(Qt::WA_StyledBackground);
    searchBox->setStyleSheet(QStringLiteral("#picker-search-box { background: #ECEFF1; border-radius: 14px; }"));
    auto* searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(12, 4, 4, 4);
    searchRow->setSpacing(8);
    auto* magnifier = new QLabel(searchBox);
    magnifier->setPixmap(AppIcon::pixmap(AppIconKind::search, AppColors::color(AppColors::muted), 20));
    searchRow->addWidget(magnifier);
    search_ = new QLineEdit(searchBox);
    search_->setObjectName(QStringLiteral("picker-search"));
    search_->setPlaceholderText(t.trainCatalogSearchHint());
    search_->setFrame(false);
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; font-size: 14px; padding: 6px 0; }"));
    searchRow->addWidget(search_, 1);
    clear_ = new QToolButton(searchBox);
    clear_->setObjectName(QStringLiteral("picker-clear"));
    clear_->setIcon(AppIcon::icon(AppIconKind::close, AppColors::color(AppColors::muted), 18));
    clear_->setAutoRaise(true);
    clear_->setCursor(Qt::PointingHandCursor);
    clear_->setToolTip(t.commonCancel());
    connect(clear_, &QToolButton::clicked, this, [this] { setQuery(QString()); });
    searchRow->addWidget(clear_);
    col->addWidget(searchBox);
    connect(search_, &QLineEdit::textChanged, this, [this] { refresh(); });

    noResults_ = new QLabel(t.trainCatalogNoResults(), host);
    noResults_->setObjectName(QStringLiteral("picker-no-results"));
    noResults_->setTextFormat(Qt::PlainText);
    noResults_->setAlignment(Qt::AlignCenter);
    noResults_->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; padding: 24px;")
            .arg(QColor::fromRgba(AppColors::helpText).name()));
    // The message and the list both get stretch 1, but refresh() shows just one of them, so
    // whichever is visible takes the free room.
    col->addWidget(noResults_, 1);

    results_ = new QListWidget(host);
    results_->setObjectName(QStringLiteral("picker-results"));
    results_->setFrameShape(QFrame::NoFrame);
    results_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    results_->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"
                                           "QListWidget::item { border-bottom: 1px solid #ECEFF1; }"
                                           "QListWidget::item:hover { background: #F5F7F9; }"
                                           "QListWidget::item:selected { background: #E3F2FD; }"));
    // Activation covers the keyboard, the click signal covers the mouse. Where the platform
    // activates on a single click, both can fire for one click and choose() runs twice.
    connect(results_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { choose(results_->row(item)); });
    connect(results_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(results_->row(item)); });
    col->addWidget(results_, 1);

    // Needs the search field, clear button, message and list to exist already, since refresh()
    // touches all four; with the empty query it sets the first state.
    refresh();
    search_->setFocus();
}

ExerciseFormCatalogPicker* ExerciseFormCatalogPicker::showPicker(
    QWidget* parent, const QList<ExerciseCatalogItem>& catalog, QObject* context, Answer onAnswer)
{
    auto* picker = new ExerciseFormCatalogPicker(catalog, parent);
    // Bound before the sheet opens, so the receiver is in place for whatever the user does first.
    picker->answer_.bind(context, std::move(onAnswer));
    picker->openSheet();
    return picker;
}

void ExerciseFormCatalogPicker::setQuery(const QString& query)
{
    // QLineEdit emits textChanged only when the text differs, so setting the same text would leave
    // the list as it was; that case refreshes directly.
    if (search_->text() != query)
        search_->setText(query); // refreshes through the field's change
    else
        refresh();
}

void ExerciseFormCatalogPicker::refresh()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    // Row n of the list stands for shown_[n]; choose() depends on this, so both are rebuilt here
    // in the same order.
    shown_ = filterCatalog(catalog_, search_->text(), t);
    clear_->setVisible(!search_->text().isEmpty());
    results_->clear();
    for (const ExerciseCatalogItem& item : std::as_const(shown_)) {
        auto* entry = new QListWidgetItem(results_);
        QWidget* row = resultRow(t, item, results_);
        // The entry has no text of its own, and a list doesn't size an entry from its widget, so
        // the height has to be passed on.
        entry->setSizeHint(row->sizeHint());
        results_->setItemWidget(entry, row);
    }
    noResults_->setVisible(shown_.isEmpty());
    results_->setVisible(!shown_.isEmpty());
}

void ExerciseFormCatalogPicker::choose(int row)
{
    // Also catches -1, which QListWidget::row() returns for an item it doesn't hold.
    if (row < 0 || row >= shown_.size())
        return;
    // The closing step checks visibility first, as the sheet may already be gone from view by
    // then.
    answer_.give(shown_[row], [this] {
        if (isVisible())
            close();
    });
}

void ExerciseFormCatalogPicker::done(int result)
{
    // Answers before the base class finishes the sheet. After a choice this is a second call, and
    // the exercise given first has to stand.
    answer_.give(std::nullopt);
    BottomSheet::done(result);
}
