/*
 * Builds the sheet's fields from a CatalogExerciseDraft, gathers them back into one on saving and
 * hands the finished exercise to whoever opened the sheet. The constructor fills the widgets once.
 * After that the text lives in the widgets, while photos and muscle choices live in photos_ and
 * muscleLists_, and draft() joins both. Photos enter through pickImage() and addPicked(), which
 * may reduce them in the background while busy_ holds back saving and further picks; each change
 * of photos_ is followed by rebuildPhotos(). submit() turns the draft into an item or shows the
 * reason it can't, and answer_ carries the result out before the sheet closes.
 */
#include "features/training/ExerciseCatalogForm.h"

#include "core/AppIcon.h"
#include "core/Clock.h"
#include "features/training/ExerciseCatalogThumbnail.h"
#include "features/training/PhaseEntries.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "logic/persistence/RecordIds.h"
#include "logic/persistence/TrainingSheetService.h"
#include "logic/media/PhotoDownscale.h"
#include "models/TrainingFields.h"
#include "platform/FileDialogs.h"
#include "widgets/AppColors.h"
#include "widgets/AppDropdown.h"
#include "widgets/AppFieldFrame.h"
#include "widgets/BusySpinner.h"
#include "widgets/DecimalInputFormatter.h"
#include "widgets/FlowLayout.h"
#include "widgets/MusclePicker.h"
#include "widgets/SheetNotice.h"

#include <QEvent>
#include <QFile>
#include <QFutureWatcher>
#include <QImageReader>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The radius is shared by the add tile, the thumbnails and the placeholder, so they look alike in
// one row. The two colours belong to the placeholder for a photo that can't be shown.
constexpr int kTileRadius = 10;
constexpr QRgb kTileFill = 0xFFECEFF1;
constexpr QRgb kTileIcon = 0xFF90A4AE;

// The sheet's own language decides the capitals (a dotted capital I in Turkish).
QString capitals(const QString& text, const AppLocalizations& t)
{
    return LocaleCase::upper(t.localeName(), text);
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setProperty("look", QStringLiteral("groupTitle"));
    return label;
}

// The height follows the font: with a line spacing of 17 pixels, 2 to 4 lines give a range of 56
// to 90 pixels, the fixed 22 included. The label also goes into the accessible name and the
// tooltip, since the widget itself draws none.
QPlainTextEdit* textArea(const QString& label, const QString& name, int minLines, int maxLines, QWidget* parent)
{
    auto* edit = new QPlainTextEdit(parent);
    edit->setObjectName(name);
    edit->setAccessibleName(label);
    edit->setToolTip(label);
    // Tab moves on to the next field, as in the line fields, and can't put a tab character into
    // the text.
    edit->setTabChangesFocus(true);
    const int line = edit->fontMetrics().lineSpacing();
    edit->setMinimumHeight(minLines * line + 22);
    edit->setMaximumHeight(maxLines * line + 22);
    edit->setStyleSheet(QStringLiteral("QPlainTextEdit { color: #263238; background: #F8F9FA; border: 1px solid #CFD8DC;"
                                       " border-radius: 12px; padding: 6px; font-size: 14px; }"
                                       "QPlainTextEdit:focus { border: 1.6px solid #263238; }"));
    return edit;
}

// The file as picked, read only when it is not larger than a photo can be.
enum class PickedFile { read, tooLarge, unreadable };

// Fills bytes only when the size check passes. An empty file also counts as read and leaves bytes
// empty, which the caller has to handle.
PickedFile readPicked(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return PickedFile::unreadable;
    if (file.size() > CatalogExerciseDraft::kMaxPickedBytes)
        return PickedFile::tooLarge;
    // One byte more than the limit is asked for, so a file that grew after size() was read, or
    // that reports no true size, is still noticed without loading all of it.
    bytes = file.read(CatalogExerciseDraft::kMaxPickedBytes + 1);
    if (bytes.size() > CatalogExerciseDraft::kMaxPickedBytes)
        return PickedFile::tooLarge;
    return PickedFile::read;
}

// The picture kinds the dialog offers: the usual ones this installation can decode.
QString pictureFilter(const AppLocalizations& t)
{
    // With only jpg and png decodable, the result is the photo label followed by "(*.jpg *.png)",
    // the form Qt's file dialogs expect. The order of the patterns is that of the list below, not
    // that of the plugins.
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    QStringList patterns;
    for (const char* format : { "jpg", "jpeg", "png", "gif", "webp", "bmp" }) {
        if (readable.contains(QByteArray(format)))
            patterns << QStringLiteral("*.") + QLatin1String(format);
    }
    return t.trainCatalogFieldPhotos() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// The reduced picture, or nothing: also when the worker gave up (out of memory on a
// picture that passed the checks), so the form never stays busy.
std::optional<QByteArray> reducedOf(const QFuture<std::optional<QByteArray>>& future)
{
    // result() may only be asked for when a result exists, and it rethrows an exception stored by
    // the worker. Hence the checks come first and the catch turns whatever is left into an empty
    // answer.
    try {
        if (future.isValid() && !future.isCanceled() && future.resultCount() > 0)
            return future.result();
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace

// Without an item the fields start from a default draft and submit() later makes a new id; with
// one, edited_ keeps the item whose id is reused. The widgets are made in the order in which they
// appear in the sheet.
ExerciseCatalogForm::ExerciseCatalogForm(const std::optional<ExerciseCatalogItem>& item, QWidget* parent)
    : BottomSheet(parent)
    , edited_(item)
{
    setObjectName(QStringLiteral("catalog-form"));
    const AppLocalizations& t = AppLocale::textsOf(this);
    const CatalogExerciseDraft start = item ? CatalogExerciseDraft::from(*item) : CatalogExerciseDraft {};
    // Both members must be set before the widgets that read them: the picker starts from
    // muscleLists_ and rebuildPhotos() draws from photos_.
    photos_ = start.photos;
    muscleLists_ = { start.musclesPrimary, start.musclesSecondary };
    setTopGap(0.06);

    QWidget* host = content();
    QVBoxLayout* col = column();
    col->setSpacing(12);
    auto* title = new QLabel(item ? t.trainExerciseFormEdit() : t.trainCatalogFormNew(), host);
    title->setObjectName(QStringLiteral("catalog-form-title"));
    title->setTextFormat(Qt::PlainText);
    title->setProperty("look", QStringLiteral("sheetTitle"));
    col->addWidget(title);

    QLineEdit* name = lineField(t.trainFieldName(), QStringLiteral("name"), host);
    name->setText(start.name);
    // lineField() puts the edit inside a frame, so the edit's parent is what goes into the layout,
    // not the edit itself. The other line fields are placed the same way.
    col->addWidget(name->parentWidget());

    category_ = new AppDropdown(t.trainCatalogFieldCategory(), host);
    category_->setObjectName(QStringLiteral("catalog-form-category"));
    // The first entry stands for no category and has a null string as its value, which draft()
    // passes on as an empty category.
    QList<AppDropdownEntry> entries { { QString(), t.trainCatalogNoCategory(), {}, true } };
    entries.append(PhaseEntries::standard(t));
    category_->setEntries(entries);
    category_->setValue(start.category);
    col->addWidget(category_);

    // value is a reference into start, so these rows may not outlive it. Both are locals of the
    // constructor and the rows are used up in the loop below.
    struct NumberField {
        QString label;
        const char* name;
        const QString& value;
        bool decimal;
    };
    const NumberField firstRow[] = {
        { t.trainFieldDurationSec(), "durationSec", start.durationSec, false },
        { t.trainFieldSets(), "sets", start.sets, false },
        { t.trainFieldReps(), "reps", start.reps, false },
    };
    const NumberField secondRow[] = {
        { t.trainFieldLoad(), "load", start.load, true },
        { t.trainFieldRest(), "rest", start.rest, false },
        { t.trainFieldRpe(), "rpe", start.rpe, false },
    };
    // The pattern also matches empty text, so a figure can be cleared again. It takes "12" but
    // refuses "7.5" and "-3"; the load is the one figure here with a decimal validator.
    static const QRegularExpression digits(QStringLiteral("[0-9]*"));
    // The two arrays decay to pointers here and lose their length, so the inner loop's 3 must
    // match the number of entries in both rows.
    for (const auto* row : { firstRow, secondRow }) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        for (int i = 0; i < 3; ++i) {
            const NumberField& f = row[i];
            QLineEdit* edit = lineField(f.label, QString::fromLatin1(f.name), host);
            edit->setText(f.value);
            edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            if (f.decimal)
                edit->setValidator(new DecimalInputFormatter(edit));
            else
                edit->setValidator(new QRegularExpressionValidator(digits, edit));
            line->addWidget(edit->parentWidget(), 1);
        }
        col->addLayout(line);
    }

    QLineEdit* material = lineField(t.trainFieldMaterial(), QStringLiteral("material"), host);
    showHintWhileTyping(material, t.trainCatalogMaterialHint());
    material->setText(start.material);
    col->addWidget(material->parentWidget());

    // A text area shows its label above it, so the label stays once text is typed.
    col->addWidget(caption(t.trainFieldDescription(), host));
    description_ = textArea(t.trainFieldDescription(), QStringLiteral("catalog-form-description"), 2, 4, host);
    description_->setPlainText(start.description);
    col->addWidget(description_);
    col->addWidget(caption(t.trainFieldNotes(), host));
    note_ = textArea(t.trainFieldNotes(), QStringLiteral("catalog-form-note"), 1, 3, host);
    note_->setPlainText(start.note);
    col->addWidget(note_);

    muscles_ = new MusclePicker(muscleLists_, host);
    // muscleLists_ follows the picker on every change, because draft() reads this copy and doesn't
    // ask the picker.
    connect(muscles_, &MusclePicker::changed, this, [this](const MuscleSelection& s) { muscleLists_ = s; });
    col->addWidget(muscles_);

    QLineEdit* video = lineField(t.trainFieldVideoLink(), QStringLiteral("videoUrl"), host);
    showHintWhileTyping(video, t.trainVideoLinkHint());
    video->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    video->setText(start.videoUrl);
    col->addWidget(video->parentWidget());

    col->addWidget(caption(t.trainCatalogFieldPhotos(), host));
    photoRow_ = new QWidget(host);
    photoRow_->setObjectName(QStringLiteral("catalog-form-photos"));
    // The row needs its layout before rebuildPhotos() runs, since that method takes items from it
    // and adds tiles to it. The layout belongs to photoRow_.
    new FlowLayout(10, 10, photoRow_);
    col->addWidget(photoRow_);
    // The add tile is a child of the row from the start, but it enters the flow layout only in
    // rebuildPhotos(), which puts it behind the photos.
    addPhoto_ = new QToolButton(photoRow_);
    addPhoto_->setObjectName(QStringLiteral("catalog-form-add-photo"));
    addPhoto_->setFixedSize(kTileSide, kTileSide);
    addPhoto_->setCursor(Qt::PointingHandCursor);
    addPhoto_->setIcon(AppIcon::icon(AppIconKind::addPhoto, QColor::fromRgba(AppColors::muted), 28));
    addPhoto_->setIconSize(QSize(28, 28));
    addPhoto_->setToolTip(t.trainCatalogFieldPhotos());
    addPhoto_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px dashed %2; border-radius: %3px; }"
                                            "QToolButton:hover { background: %4; }")
            .arg(QColor::fromRgba(AppColors::fieldFill).name(), QColor::fromRgba(AppColors::buttonOutline).name())
            .arg(kTileRadius)
            .arg(QColor::fromRgba(AppColors::hoverTint).name()));
    connect(addPhoto_, &QToolButton::clicked, this, &ExerciseCatalogForm::pickImage);
    spinner_ = new BusySpinner(24, 2.5, addPhoto_);
    // Centres the spinner on the tile by hand, as the button has no layout: (70 - 24) / 2 places
    // it 23 pixels from the left and the top.
    spinner_->setGeometry((kTileSide - 24) / 2, (kTileSide - 24) / 2, 24, 24);
    spinner_->hide();
    rebuildPhotos();

    notice_ = new SheetNotice(std::nullopt, NoticeKind::info, host);
    notice_->setObjectName(QStringLiteral("catalog-form-notice"));
    col->addWidget(notice_);

    cancel_ = new QPushButton(capitals(t.commonCancel(), t), this);
    cancel_->setObjectName(QStringLiteral("catalog-form-cancel"));
    cancel_->setProperty("look", QStringLiteral("outlined"));
    save_ = new QPushButton(capitals(t.commonSave(), t), this);
    save_->setObjectName(QStringLiteral("catalog-form-save"));
    save_->setProperty("look", QStringLiteral("filled"));
    for (QPushButton* button : { cancel_, save_ }) {
        button->setMinimumHeight(42);
        // Qt can press an auto-default button of a dialog when Return is typed in a line field.
        // With this off, Return in a field neither cancels nor saves.
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
    }
    footer()->addWidget(cancel_, 1);
    footer()->addWidget(save_, 1);
    // Cancelling answers with no item and closes in the follow-up step. The visibility check
    // covers a sheet that has already gone from the screen by then.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        answer_.give(std::nullopt, [this] {
            if (isVisible())
                close();
        });
    });
    connect(save_, &QPushButton::clicked, this, &ExerciseCatalogForm::submit);
    name->setFocus();
}

// The answer is bound before the sheet opens, so there is a receiver by the time the user can
// cancel, save or close it. The returned pointer is for reaching the open sheet; the parent owns
// it.
ExerciseCatalogForm* ExerciseCatalogForm::showSheet(
    QWidget* parent, const std::optional<ExerciseCatalogItem>& item, QObject* context, Answer onAnswer)
{
    auto* sheet = new ExerciseCatalogForm(item, parent);
    sheet->answer_.bind(context, std::move(onAnswer));
    sheet->openSheet();
    return sheet;
}

ExerciseCatalogScreen::Form ExerciseCatalogForm::opener()
{
    return [](QWidget* over, const std::optional<ExerciseCatalogItem>& item,
               std::function<void(const ExerciseCatalogItem&)> done) {
        // The screen serves both as parent and as the context of the answer. A cancelled sheet
        // arrives here as an empty optional and goes no further, so the screen's callback runs for
        // a save alone.
        showSheet(over, item, over, [done = std::move(done)](const std::optional<ExerciseCatalogItem>& saved) {
            if (saved)
                done(*saved);
        });
    };
}

// Makes a framed line field and records it in lines_, where field() finds it by its prefixed
// object name. The short name is thus a key: draft() uses the result of field() without a null
// check, so each name it asks for must be created in the constructor.
QLineEdit* ExerciseCatalogForm::lineField(const QString& label, const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("catalog-form-") + name);
    edit->setAccessibleName(label);
    new AppFieldFrame(appFieldDecoration(label), edit, parent);
    lines_.append(edit);
    return edit;
}

// The hint is stored as a property of the edit. Its presence is also how eventFilter() tells these
// fields from others it may be watching.
void ExerciseCatalogForm::showHintWhileTyping(QLineEdit* edit, const QString& hint)
{
    edit->setProperty("hint", hint);
    edit->installEventFilter(this);
}

bool ExerciseCatalogForm::eventFilter(QObject* watched, QEvent* event)
{
    // A field's hint shares the place of its label at rest, so it shows only once
    // the label has moved up to the frame: while the field has the focus.
    if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && edit->property("hint").isValid()) {
        if (event->type() == QEvent::FocusIn)
            edit->setPlaceholderText(edit->property("hint").toString());
        else if (event->type() == QEvent::FocusOut)
            edit->setPlaceholderText(QString());
    }
    // Focus events are only observed, not consumed; the base class still decides, and the edit
    // needs them for its cursor and frame.
    return BottomSheet::eventFilter(watched, event);
}

// Takes the short name, such as "reps", and returns null for a name that no line field was created
// with. The text areas and the category are not in lines_ and have their own accessors.
QLineEdit* ExerciseCatalogForm::field(const QString& name) const
{
    const QString wanted = QStringLiteral("catalog-form-") + name;
    for (QLineEdit* edit : lines_)
        if (edit->objectName() == wanted)
            return edit;
    return nullptr;
}

// Takes a snapshot of the form as it stands, with the texts exactly as typed. Nothing is checked
// or trimmed here; that is left to build(), which submit() calls on the result.
CatalogExerciseDraft ExerciseCatalogForm::draft() const
{
    CatalogExerciseDraft d;
    d.name = field(QStringLiteral("name"))->text();
    d.category = category_->value().value_or(QString());
    d.durationSec = field(QStringLiteral("durationSec"))->text();
    d.sets = field(QStringLiteral("sets"))->text();
    d.reps = field(QStringLiteral("reps"))->text();
    d.load = field(QStringLiteral("load"))->text();
    d.rest = field(QStringLiteral("rest"))->text();
    d.rpe = field(QStringLiteral("rpe"))->text();
    d.material = field(QStringLiteral("material"))->text();
    d.description = description_->toPlainText();
    d.note = note_->toPlainText();
    d.videoUrl = field(QStringLiteral("videoUrl"))->text();
    d.musclesPrimary = muscleLists_.primary;
    d.musclesSecondary = muscleLists_.secondary;
    d.photos = photos_;
    return d;
}

QString ExerciseCatalogForm::message() const
{
    return notice_->message();
}

// The notice sits at the end of the form and may be scrolled out of sight, so it is brought into
// view once its text is set.
void ExerciseCatalogForm::say(const QString& text)
{
    notice_->setMessage(text);
    bringIntoView(notice_);
}

// Switches everything that depends on a running reduction in one place. The signal goes out last,
// so a listener already finds isBusy() and the buttons in the new state.
void ExerciseCatalogForm::setBusy(bool busy)
{
    busy_ = busy;
    addPhoto_->setEnabled(!busy);
    spinner_->setVisible(busy);
    // A save while a photo is being reduced would leave that photo out.
    save_->setEnabled(!busy);
    Q_EMIT busyChanged(busy);
}

void ExerciseCatalogForm::pickImage()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    if (busy_)
        return;
    if (photos_.size() >= CatalogExerciseDraft::kMaxPhotos) {
        say(t.trainCatalogMaxPhotos(CatalogExerciseDraft::kMaxPhotos));
        return;
    }
    FileDialogs* dialogs = FileDialogs::instance();
    if (!dialogs)
        return;
    // The file dialog can run its own event loop, in which the sheet may be deleted. The pointer
    // is therefore tested first after the call, before any member is touched.
    const QPointer<ExerciseCatalogForm> self(this);
    const std::optional<QString> path = dialogs->openFile(this, t.trainCatalogFieldPhotos(), pictureFilter(t));
    if (!self || !path || path->isEmpty())
        return;
    QByteArray bytes;
    switch (readPicked(*path, bytes)) {
    case PickedFile::tooLarge: say(t.trainCatalogPhotoTooLarge()); return;
    case PickedFile::unreadable: say(t.trainCatalogPhotoUnreadable()); return;
    case PickedFile::read: break;
    }
    // An empty file is dropped without a message, and the sheet stays as it was.
    if (bytes.isEmpty())
        return;
    addPicked(bytes);
}

// Repeats the checks of pickImage(), because it is public and can be called with bytes from
// elsewhere. A GIF is added at once; other pictures go through a worker and are added when it
// finishes.
void ExerciseCatalogForm::addPicked(const QByteArray& bytes)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    if (busy_ || bytes.isEmpty())
        return;
    if (photos_.size() >= CatalogExerciseDraft::kMaxPhotos) {
        say(t.trainCatalogMaxPhotos(CatalogExerciseDraft::kMaxPhotos));
        return;
    }
    if (bytes.size() > CatalogExerciseDraft::kMaxPickedBytes) {
        say(t.trainCatalogPhotoTooLarge());
        return;
    }
    // An animation is kept as it is, never re-encoded, when it is small enough.
    if (TrainingFields::isGifBytes(bytes)) {
        if (bytes.size() > CatalogExerciseDraft::kMaxGifBytes) {
            say(t.trainCatalogGifTooBig(int(CatalogExerciseDraft::kMaxGifBytes / (1024 * 1024))));
            return;
        }
        // Photos are held as Base64 text, which takes 4 characters for 3 bytes: a picture of
        // 300,000 bytes becomes 400,000 characters.
        photos_.append(QString::fromLatin1(bytes.toBase64()));
        rebuildPhotos();
        return;
    }
    // Set before the work starts, so a second picture is refused until this one is done. That is
    // also why the photo limit needs no second check below: meanwhile photos_ can only lose
    // entries.
    setBusy(true);
    // The watcher is a child of the sheet. If the sheet is destroyed first, the watcher goes with
    // it and the handler below doesn't run on a dead form.
    auto* watcher = new QFutureWatcher<std::optional<QByteArray>>(this);
    const qsizetype before = bytes.size();
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, before] {
        // The handler runs inside the watcher's own signal, so the watcher may only be deleted
        // after control is back in the event loop.
        watcher->deleteLater();
        const std::optional<QByteArray> reduced = reducedOf(watcher->future());
        // Comes before the result is judged, so a failed reduction also makes Save and the add
        // tile usable again.
        setBusy(false);
        const AppLocalizations& texts = AppLocale::textsOf(this);
        if (!reduced || reduced->isEmpty()) {
            say(texts.trainCatalogPhotoUnreadable());
            return;
        }
        photos_.append(QString::fromLatin1(reduced->toBase64()));
        rebuildPhotos();
        // The user is told only when the picture lost more than half its size. From 4,000,000
        // bytes, a result of 1,900,000 is reported, while one of exactly 2,000,000 is not.
        if (reduced->size() < before / 2)
            say(texts.trainCatalogPhotoShrunk(
                CatalogExerciseDraft::sizeText(before), CatalogExerciseDraft::sizeText(reduced->size())));
    });
    // The future is set after the signal is connected, so a reduction that finishes very quickly
    // isn't missed.
    watcher->setFuture(PhotoDownscale::shrink(bytes));
}

void ExerciseCatalogForm::removePhoto(int index)
{
    // An index outside the list is ignored and the row is left alone.
    if (index < 0 || index >= photos_.size())
        return;
    photos_.removeAt(index);
    rebuildPhotos();
}

QList<QWidget*> ExerciseCatalogForm::photoTiles() const
{
    // Searches direct children by name, so the add tile is left out. Tiles on their way to
    // deletion are not found either, as rebuildPhotos() has already taken them out of the row.
    return photoRow_->findChildren<QWidget*>(QStringLiteral("catalog-form-photo"), Qt::FindDirectChildrenOnly);
}

// Empties the row and builds it anew from photos_, so tile and photo positions agree. It must
// follow each change of photos_, because the remove buttons carry fixed indexes.
void ExerciseCatalogForm::rebuildPhotos()
{
    QLayout* flow = photoRow_->layout();
    while (QLayoutItem* item = flow->takeAt(0)) {
        // A tile may be going away from inside its own remove button's click, so it
        // leaves the row now and is deleted once that click is over.
        if (QWidget* tile = item->widget(); tile && tile != addPhoto_) {
            tile->hide();
            tile->setParent(nullptr);
            tile->deleteLater();
        }
        // Deleting a layout item leaves its widget alive, which is how addPhoto_ survives each
        // rebuild and can be added again at the end.
        delete item;
    }
    const AppLocalizations& t = AppLocale::textsOf(this);
    for (int i = 0; i < photos_.size(); ++i) {
        auto* tile = new QLabel(photoRow_);
        tile->setObjectName(QStringLiteral("catalog-form-photo"));
        tile->setFixedSize(kTileSide, kTileSide);
        tile->setAlignment(Qt::AlignCenter);
        // A photo that gives no thumbnail still gets a tile with its own remove button. It stays
        // in photos_ and is saved with the exercise unless the user removes it.
        if (const auto picture = coverThumbnail(photos_[i], kTileSide, kTileRadius)) {
            tile->setPixmap(*picture);
            tile->setProperty("broken", false);
        } else {
            tile->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                    .arg(QColor::fromRgba(kTileFill).name())
                    .arg(kTileRadius));
            tile->setPixmap(AppIcon::pixmap(AppIconKind::brokenImage, QColor::fromRgba(kTileIcon), 28));
            tile->setProperty("broken", true);
        }
        auto* remove = new QToolButton(tile);
        remove->setObjectName(QStringLiteral("catalog-form-remove-photo"));
        remove->setToolTip(t.trainCatalogRemovePhoto());
        remove->setAccessibleName(t.trainCatalogRemovePhoto());
        remove->setCursor(Qt::PointingHandCursor);
        remove->setIcon(AppIcon::icon(AppIconKind::close, Qt::white, 14));
        remove->setIconSize(QSize(14, 14));
        // On a tile of 70 pixels the button starts at x = 46 and ends at 68, which leaves the same
        // 2 pixels at the right as at the top. The radius of 11 is half its side, so it is round.
        remove->setGeometry(kTileSide - 24, 2, 22, 22);
        remove->setStyleSheet(QStringLiteral("QToolButton { background: rgba(0,0,0,150); border: none; border-radius: 11px; }"));
        // The index is copied into the handler. When photo 0 of three is removed, the former photo
        // 1 becomes 0, and its rebuilt tile gets a handler with the new index.
        connect(remove, &QToolButton::clicked, this, [this, i] { removePhoto(i); });
        flow->addWidget(tile);
    }
    // The add tile stays in place even at the photo limit; pickImage() then explains the limit.
    flow->addWidget(addPhoto_);
    // The number of rows may have changed, so the surrounding layout is told to ask for the size
    // again.
    photoRow_->updateGeometry();
}

void ExerciseCatalogForm::submit()
{
    if (busy_)
        return;
    const AppLocalizations& t = AppLocale::textsOf(this);
    QString id;
    // An edited exercise keeps its id, so saving updates the stored entry and adds no second one.
    // A new exercise gets an id that is checked against those in the catalog at this moment.
    if (edited_) {
        id = edited_->id;
    } else {
        QSet<QString> taken;
        for (const ExerciseCatalogItem& stored : TrainingSheetService::loadCatalog())
            taken.insert(stored.id);
        id = RecordIds::freshMillisId(taken);
    }
    // build() returns either a message or the finished item. With a message the sheet stays open
    // and unanswered, so the user can correct the field and save again.
    const auto built = draft().build(t, id);
    if (const auto* problem = std::get_if<QString>(&built)) {
        say(*problem);
        return;
    }
    const ExerciseCatalogItem item = std::get<ExerciseCatalogItem>(built);
    answer_.give(item, [this] {
        if (isVisible())
            close();
    });
}

void ExerciseCatalogForm::done(int result)
{
    // Covers the ways of closing the sheet without Cancel or Save, so the opener still hears that
    // nothing was saved. After a save this call comes second, so it relies on answer_ keeping to
    // its first answer.
    answer_.give(std::nullopt);
    BottomSheet::done(result);
}
