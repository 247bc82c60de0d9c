/*
 * Keeps a combo box in step with a list of entries and an optional value, and paints both the
 * closed field and the rows of its menu. The value leads: setting entries or a value ends in
 * syncIndex(), which looks up the row to show, while a user's pick enters through choose(), which
 * stores the value, syncs and then reports it. Combo rows and `entries_` share one order, so a
 * combo index also indexes the list. The painters read the muted flag from item data under a
 * custom role.
 */
#include "widgets/AppDropdown.h"

#include "core/AppIcon.h"
#include "widgets/AppColors.h"
#include "widgets/FocusedWheel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr int kMenuItemHeight = 40;
constexpr int kEntryIconSize = 18;
constexpr int kArrowSize = 22;

enum Role { MutedRole = Qt::UserRole + 1, ValueRole };

// Recolours an icon by its shape: SourceIn keeps the alpha of the drawn pixmap and replaces its
// colours. Sizes here are device pixels, so an 18 px icon at ratio 2 can give a 36 x 36 pixmap;
// without the copied ratio it would be drawn twice as large.
QPixmap tinted(const QIcon& icon, const QColor& color, int size, qreal dpr)
{
    QPixmap source = icon.pixmap(QSize(size, size), dpr);
    QPixmap out(source.size());
    out.setDevicePixelRatio(source.devicePixelRatio());
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.drawPixmap(0, 0, source);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(out.rect(), color);
    return out;
}

// One entry of the open menu: icon, label cut on one line, and a check mark for
// the selected entry.
class EntryDelegate : public QStyledItemDelegate {
public:
    EntryDelegate(const QComboBox* combo, QObject* parent) : QStyledItemDelegate(parent), combo_(combo) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The extra width makes room for what paint() takes from the label: 16 + 12 for the side
        // margins and 18 + 8 for the check mark.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width() + 60, kMenuItemHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Compared with the combo's own index, not the view's highlight, which can move through
        // the open menu before anything is picked.
        const bool selected = index.row() == combo_->currentIndex();
        const bool muted = index.data(MutedRole).toBool();
        if (option.state & QStyle::State_MouseOver)
            painter->fillRect(option.rect, AppColors::color(AppColors::seed, 0.06));
        QRect area = option.rect.adjusted(16, 0, -12, 0);
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        const QColor ink = AppColors::color(AppColors::seed);
        const QColor grey = AppColors::color(AppColors::muted);
        if (!icon.isNull()) {
            const QRect iconBox(area.left(), area.center().y() - kEntryIconSize / 2, kEntryIconSize, kEntryIconSize);
            painter->drawPixmap(iconBox.topLeft(), tinted(icon, selected ? ink : grey, kEntryIconSize,
                                                          painter->device()->devicePixelRatioF()));
            area.setLeft(iconBox.right() + 10);
        }
        if (selected) {
            AppIcon::paint(*painter, QRectF(area.right() - kEntryIconSize, area.center().y() - kEntryIconSize / 2.0,
                                            kEntryIconSize, kEntryIconSize),
                           AppIconKind::check, ink);
            // The label gives up the check mark's width plus a gap, so a long one is elided before
            // it reaches the mark.
            area.setRight(area.right() - kEntryIconSize - 8);
        }
        QFont font = option.font;
        font.setPixelSize(14);
        font.setWeight(selected ? QFont::ExtraBold : QFont::Medium);
        font.setItalic(muted);
        painter->setFont(font);
        // A muted entry turns to full ink while selected but stays italic.
        painter->setPen(selected || !muted ? ink : grey);
        const QString label = QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                            area.width());
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter, label);
        painter->restore();
    }

private:
    const QComboBox* combo_;
};

// The closed field: the selected entry's label alone, and the expand arrow.
class DropdownBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    // Paints without the base class, so no native frame or arrow shows. With no current row only
    // the arrow is drawn.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QRect area = rect().adjusted(2, 0, -(kArrowSize + 2), 0);
        AppIcon::paint(painter, QRectF(width() - kArrowSize, (height() - kArrowSize) / 2.0, kArrowSize, kArrowSize),
                       AppIconKind::expand, AppColors::color(AppColors::muted));
        if (currentIndex() < 0)
            return;
        const bool muted = itemData(currentIndex(), MutedRole).toBool();
        QFont f = font();
        f.setPixelSize(14);
        f.setWeight(QFont::DemiBold);
        f.setItalic(muted);
        painter.setFont(f);
        painter.setPen(muted ? QColor(Qt::gray) : AppColors::color(AppColors::seed));
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(f).elidedText(currentText(), Qt::ElideRight, area.width()));
    }

    QSize sizeHint() const override { return QSize(QComboBox::sizeHint().width(), 22); }
    QSize minimumSizeHint() const override { return QSize(60, 22); }
};

} // namespace

AppDropdown::AppDropdown(const QString& label, QWidget* parent)
    : QWidget(parent), combo_(new DropdownBox())
{
    setObjectName(QStringLiteral("app-dropdown"));
    combo_->setObjectName(QStringLiteral("app-dropdown-box"));
    combo_->setItemDelegate(new EntryDelegate(combo_, combo_));
    // 320 / 40 lets eight rows show before the menu scrolls.
    combo_->setMaxVisibleItems(kMenuMaxHeight / kMenuItemHeight);
    // The width hint does not follow the longest label, so long entries are elided instead of
    // widening the form.
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    combo_->setCursor(Qt::PointingHandCursor);
    FocusedWheel::install(combo_);
    combo_->view()->setStyleSheet(QStringLiteral(
        "QAbstractItemView { background: white; border: 1px solid #E0E0E0; border-radius: 12px;"
        " padding: 6px 0; outline: 0; }"));
    frame_ = new AppFieldFrame(appFieldDecoration(label), combo_, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);

    // `activated` comes from the user's picks only, also for the row already current, so setting
    // an index from code never reports a change.
    connect(combo_, &QComboBox::activated, this, [this](int index) { choose(index); });
}

void AppDropdown::setEntries(const QList<AppDropdownEntry>& entries)
{
    entries_ = entries;
    // Clearing and refilling move the current index (the first item added becomes current), which
    // must not reach listeners. `value_` is left alone, so a value set before its entry arrives is
    // found by the sync below.
    const QSignalBlocker block(combo_);
    combo_->clear();
    for (const AppDropdownEntry& entry : entries_) {
        combo_->addItem(entry.icon, entry.label);
        const int row = combo_->count() - 1;
        combo_->setItemData(row, entry.muted, MutedRole);
        combo_->setItemData(row, entry.value, ValueRole);
    }
    syncIndex();
}

// Does not emit `changed`. A value that matches no entry is kept and still returned by value(),
// with the field shown empty.
void AppDropdown::setValue(const std::optional<QString>& value)
{
    value_ = value;
    syncIndex();
}

void AppDropdown::setDecoration(FieldDecoration decoration)
{
    frame_->setDecoration(std::move(decoration));
}

void AppDropdown::setLabel(const QString& label)
{
    // Works on a copy of the present decoration, so everything but the label is kept.
    FieldDecoration decoration = frame_->decoration();
    decoration.label = label;
    frame_->setDecoration(decoration);
}

std::optional<AppDropdownEntry> AppDropdown::selectedEntry() const
{
    const int index = combo_->currentIndex();
    if (index < 0 || index >= entries_.size())
        return std::nullopt;
    return entries_[index];
}

void AppDropdown::choose(int index)
{
    if (index < 0 || index >= entries_.size())
        return;
    // Copied because a slot of `changed` may call setEntries() and replace the list. The signal
    // goes out last, so slots already see the new value and row.
    const QString chosen = entries_[index].value;
    value_ = chosen;
    syncIndex();
    Q_EMIT changed(chosen);
}

// The first entry with an equal value wins: if rows 1 and 3 share a value, choosing row 3 shows
// row 1. No value or no match gives -1, which clears the field.
void AppDropdown::syncIndex()
{
    int index = -1;
    if (value_) {
        for (int i = 0; i < entries_.size(); ++i) {
            if (entries_[i].value == *value_) {
                index = i;
                break;
            }
        }
    }
    const QSignalBlocker block(combo_);
    combo_->setCurrentIndex(index);
    frame_->update();
}
