#pragma once

#include "logic/rules/RatingRules.h"
#include "widgets/BottomSheet.h"

class QLabel;
class QPushButton;
class QWidget;

// The sheet that reminds the scout what each rating of a skill means: the rule's
// title and text and, for reception, a court diagram of the reception zones that
// opens and closes under them.
//
// Docked at the bottom of the parent's window over a dimmed backdrop; Esc, a tap
// on the backdrop or the window's back request close it.
class EvalRulesSheet : public BottomSheet {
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

private:
    void setDiagramOpen(bool open);

    QString body_;
    QString showText_;
    QString hideText_;
    bool diagramOpen_ = false;
    QLabel* title_ = nullptr;
    QPushButton* diagramButton_ = nullptr;
    QWidget* diagram_ = nullptr;
};
