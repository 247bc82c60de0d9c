#pragma once

#include "logic/exports/ExportPicture.h"
#include "logic/training/MuscleSelection.h"
#include "models/SheetExercise.h"
#include "models/TrainingSheet.h"

#include <QFont>
#include <QList>
#include <QString>
#include <optional>

class AppLocalizations;

// The training sheet as a picture for the image export: a white card 640 logical
// pixels wide, as high as its content. A dark title block (type, player, date,
// minutes), the objective, then each block under its phase label with one row per
// exercise (name and numbers, equipment, description, the muscles as chips, note),
// and the product's signature at the foot. The sheet is read once, when the
// picture is made.
class TrainingSheetContent : public ExportPicture {
public:
    static constexpr qreal kWidth = 640;
    static constexpr qreal kMargin = 20;
    static constexpr qreal kInnerWidth = kWidth - 2 * kMargin;

    // `texts` gives the labels, `metaTexts` the exercises' numbers (the effective
    // language, like the document).
    TrainingSheetContent(const TrainingSheet& sheet, const std::optional<QString>& playerName,
        const AppLocalizations& texts, const AppLocalizations& metaTexts,
        QString fontFamily = QStringLiteral("Roboto"));

    // The exercise's numbers as the picture shows them: "1m 30s  ·  3×-  ·  20 kg".
    static QString metaOf(const AppLocalizations& texts, const SheetExercise& exercise);
    // The name the image export suggests: the language's prefix and the title, as
    // typed (the preview cleans it).
    static QString fileName(const TrainingSheet& sheet, const AppLocalizations& texts);

    QSizeF size() const override { return QSizeF(kWidth, height_); }
    void paint(QPainter& painter) const override;
    // The title, the phase labels and the exercises' names.
    std::vector<TextRun> textRuns() const override;

    // What the picture shows, laid out (logical pixels), for a look at it.
    struct Chip {
        MuscleSelection::Chip chip;
        QRectF rect;
    };
    struct Row {
        QString name;
        QString meta;
        QString material; // with its backpack sign
        QString description;
        QString note;
        QList<Chip> chips;
        QRectF rect;
        QRectF nameRect;
        QRectF metaRect;
        QRectF materialRect;
        QRectF descriptionRect;
        QRectF noteRect;
    };
    struct Block {
        QString label; // upper case; empty for a block without phase
        QRectF labelRect;
        QList<Row> rows;
    };
    const QString& caps() const { return caps_; }
    const QString& title() const { return title_; }
    const QString& sheetMeta() const { return sheetMeta_; }
    const QString& objective() const { return objective_; }
    const QList<Block>& blocks() const { return blocks_; }
    QRectF titleBlockRect() const { return titleBlock_; }
    QRectF signatureRect() const { return signature_; }

private:
    QFont font(qreal pixelSize, int weight, bool italic = false) const;
    qreal layoutRow(Row& row, qreal top) const;

    QString fontFamily_;
    QString caps_;
    QString title_;
    QString sheetMeta_;
    QString objective_;
    QList<Block> blocks_;
    QRectF titleBlock_;
    QRectF capsRect_;
    QRectF titleRect_;
    QRectF sheetMetaRect_;
    QRectF objectiveRect_;
    QRectF signature_;
    qreal height_ = 0;
};
