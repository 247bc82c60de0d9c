#pragma once

#include "logic/exports/ExportPicture.h"
#include "logic/exports/StatsExportSource.h"
#include "logic/stats/StatsSectionRenderer.h"
#include "logic/stats/analysis/AnalysisPanelRenderer.h"

#include <QStringList>
#include <memory>
#include <optional>

class AppLocalizations;

// The statistics of one scope (the whole match or one set) as a white block 1277
// logical pixels wide, for the image export and the pages of the statistics PDF:
// a header with the match title and the scope, the table section, optionally the
// analysis panel in its image form, and the signature at the foot.
class StatsImageLayout : public ExportPicture {
public:
    static constexpr qreal kWidth = 1277;
    static constexpr qreal kMargin = 24;
    static constexpr qreal kInnerWidth = kWidth - 2 * kMargin;
    static constexpr qreal kWidePanel = 1120;
    static constexpr qreal kNarrowPanel = 560;
    static constexpr qreal kTitleSize = 20;
    static constexpr qreal kScopeSize = 13;

    struct Scope {
        std::optional<int> set; // none: the whole match
        bool withExtras = true;
    };

    // `texts`: the language of the pictures; `effectiveTexts`: the application's
    // effective language (the rotation card's labels use it).
    StatsImageLayout(const StatsExportSource& source, Scope scope, const AppLocalizations& texts,
        const AppLocalizations& effectiveTexts, QString fontFamily = QStringLiteral("Roboto"));
    ~StatsImageLayout() override;

    QSizeF size() const override { return size_; }
    void paint(QPainter& painter) const override;
    // The title, the scope and the players' names.
    std::vector<TextRun> textRuns() const override;

    const Scope& scope() const { return scope_; }
    const StatsSectionRenderer& table() const { return *table_; }
    const AnalysisPanelRenderer* panel() const { return panel_.get(); }
    // Where the parts sit, for tests and for a look at the layout.
    QRectF tableRect() const { return QRectF(QPointF(kMargin, tableTop_), table_->size()); }
    std::optional<QRectF> panelRect() const;
    QStringList titleLines() const { return titleLines_; }

    // The panel's width for a scope: wide when the match has trajectory data or,
    // for a set, rotation data.
    static qreal panelWidthFor(const Match& match, std::optional<int> set);

private:
    QFont font(qreal pixelSize, int weight) const;

    Scope scope_;
    QString fontFamily_;
    QStringList titleLines_;
    QString scopeLine_;
    std::unique_ptr<StatsSectionRenderer> table_;
    std::unique_ptr<AnalysisPanelRenderer> panel_;
    qreal scopeTop_ = 0;
    qreal tableTop_ = 0;
    qreal panelTop_ = 0;
    qreal footerTop_ = 0;
    QSizeF size_;
};

// The signature under every exported picture.
void paintExportSignature(QPainter& painter, const QRectF& row, const QString& fontFamily);
