#pragma once

#include "logic/rules/RatingRules.h"

#include "widgets/SheetBackdrop.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

// The sheet that reminds the scout what each rating of a skill means: the rule's
// title and text and, for reception, a court diagram of the reception zones that
// opens and closes under them.
//
// Docked at the bottom of the parent's window over a dimmed backdrop; Esc, a tap
// on the backdrop or the window's back request close it.
class EvalRulesSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxDiagramWidth = 340;

    EvalRulesSheet(const EvaluationRuleText& rule, bool showDiagram, const QString& showDiagramText,
                   const QString& hideDiagramText, QWidget* parent);

    // Opens the sheet over the parent's window without blocking; it deletes itself when closed.
    static EvalRulesSheet* open(const EvaluationRuleText& rule, bool showDiagram, const QString& showDiagramText,
                                const QString& hideDiagramText, QWidget* parent);

    bool diagramOpen() const { return diagramOpen_; }
    QPushButton* diagramButton() const { return diagramButton_; }
    QWidget* diagram() const { return diagram_; }
    QString titleText() const;
    QString bodyText() const { return body_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setDiagramOpen(bool open);
    void placePanel();

    QString body_;
    QString showText_;
    QString hideText_;
    bool diagramOpen_ = false;
    QFrame* panel_ = nullptr;
    SheetBackdrop backdrop_;
    QScrollArea* scroll_ = nullptr;
    QLabel* title_ = nullptr;
    QPushButton* diagramButton_ = nullptr;
    QWidget* diagram_ = nullptr;
};
