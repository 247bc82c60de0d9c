#pragma once

#include "logic/exports/ExportPicture.h"

#include <QPointer>
#include <QTransform>
#include <QWidget>
#include <memory>
#include <optional>

class BusySpinner;
class QLabel;
class QToolButton;

// The page every image export passes through (statistics, roster, plan, training
// sheet): it shows the picture fitted to the window's width once, lets the user
// pan and zoom it, and on request renders the picture itself (never the zoomed
// screen) to a PNG at the export pixel ratio and writes it through the save
// dialog. The picture is drawn at its natural size and never changed.
class StatsImagePreview : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kMinZoom = 0.15;
    static constexpr qreal kMaxZoom = 4;
    static constexpr qreal kFitMaxZoom = 1;
    static constexpr int kInset = 24;
    static constexpr int kOverscroll = 300;
    static constexpr qreal kZoomStep = 1.25;

    // How the picture is written: at a fixed pixel ratio (else one fitted to its
    // size), under a dialog title of the export's own and with a file type filter
    // (empty: any type).
    struct SaveOptions {
        std::optional<qreal> pixelRatio;
        QString dialogTitle;
        QString filter = QStringLiteral("PNG (*.png)");
    };

    StatsImagePreview(
        std::shared_ptr<const ExportPicture> content, QString fileName, QString title, QWidget* parent = nullptr);
    ~StatsImagePreview() override;

    // Pushes the page over the window of `context` (a window of its own when there
    // is no page navigator).
    static StatsImagePreview* open(
        QWidget* context, std::shared_ptr<const ExportPicture> content, QString fileName, QString title);

    const ExportPicture& content() const { return *content_; }
    const QString& title() const { return title_; }
    void setSaveOptions(SaveOptions options) { saveOptions_ = std::move(options); }
    const SaveOptions& saveOptions() const { return saveOptions_; }
    // The cleaned base name with ".png".
    QString suggestedFileName() const;

    // The viewer's matrix: scale and offset of the picture's inset frame.
    QTransform transform() const { return transform_; }
    qreal zoom() const { return transform_.m11(); }
    bool fitted() const { return fitted_; }
    bool busy() const { return busy_; }
    QToolButton* saveButton() const { return saveButton_; }
    QWidget* viewer() const { return viewer_; }

    // Zooms by a factor around a point of the viewer, within 0.15 ... 4.
    void zoomBy(qreal factor, const QPointF& anchor);
    void panBy(const QPointF& delta);

public Q_SLOTS:
    // Renders the picture and writes the PNG through the save dialog; reports the
    // outcome with a notice (none when the dialog was dismissed).
    void save();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class PreviewViewer;
    void fitToWidth();
    void setBusy(bool busy);
    void clampPan();

    std::shared_ptr<const ExportPicture> content_;
    QString fileName_;
    QString title_;
    SaveOptions saveOptions_;
    QTransform transform_;
    bool fitted_ = false;
    bool busy_ = false;
    QWidget* viewer_ = nullptr;
    QWidget* dim_ = nullptr;
    BusySpinner* spinner_ = nullptr;
    QToolButton* saveButton_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* hint_ = nullptr;
};
