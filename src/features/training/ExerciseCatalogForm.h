#pragma once

#include "features/training/ExerciseCatalogScreen.h"
#include "logic/training/CatalogExerciseDraft.h"
#include "logic/training/MuscleSelection.h"
#include "models/ExerciseCatalogItem.h"
#include "widgets/AnswerOnce.h"
#include "widgets/BottomSheet.h"

#include <QList>
#include <optional>

class AppDropdown;
class BusySpinner;
class MusclePicker;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;
class SheetNotice;

// The bottom sheet in which one catalog exercise is created or edited: name,
// category, figures, texts, muscles, a video link and up to three photos. Photos
// other than small GIFs are reduced in the background; saving waits for that. It
// answers the finished exercise and stores nothing itself.
class ExerciseCatalogForm : public BottomSheet {
    Q_OBJECT
public:
    using Answer = AnswerOnce<ExerciseCatalogItem>::Routine;
    static constexpr int kTileSide = 70;

    ExerciseCatalogForm(const std::optional<ExerciseCatalogItem>& item, QWidget* parent);

    static ExerciseCatalogForm* showSheet(
        QWidget* parent, const std::optional<ExerciseCatalogItem>& item, QObject* context, Answer onAnswer);
    // The catalog screen's form: this sheet over the screen, answering only a save.
    static ExerciseCatalogScreen::Form opener();

    // Asks for a picture file and adds it (nothing is asked once three are there).
    void pickImage();
    // Adds the bytes of a picked picture by the photo rules.
    void addPicked(const QByteArray& bytes);
    void removePhoto(int index);
    void submit();

    CatalogExerciseDraft draft() const;
    bool isBusy() const { return busy_; }
    QString message() const;
    QLineEdit* field(const QString& name) const;
    QPlainTextEdit* descriptionField() const { return description_; }
    QPlainTextEdit* noteField() const { return note_; }
    AppDropdown* categoryField() const { return category_; }
    MusclePicker* musclePicker() const { return muscles_; }
    QToolButton* addPhotoTile() const { return addPhoto_; }
    QList<QWidget*> photoTiles() const;
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }

Q_SIGNALS:
    void busyChanged(bool busy);

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* lineField(const QString& label, const QString& name, QWidget* parent);
    void showHintWhileTyping(QLineEdit* edit, const QString& hint);
    void say(const QString& text);
    void setBusy(bool busy);
    void rebuildPhotos();

    std::optional<ExerciseCatalogItem> edited_;
    AnswerOnce<ExerciseCatalogItem> answer_;
    QStringList photos_;
    MuscleSelection muscleLists_;
    bool busy_ = false;

    QList<QLineEdit*> lines_;
    QPlainTextEdit* description_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
    AppDropdown* category_ = nullptr;
    MusclePicker* muscles_ = nullptr;
    QWidget* photoRow_ = nullptr;
    QToolButton* addPhoto_ = nullptr;
    BusySpinner* spinner_ = nullptr;
    SheetNotice* notice_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
};
