/*
 * Builds the editor's input fields, each wrapped in a labelled AppFieldFrame. The builders return
 * the inner widget, and the frame is found again through its parent, so a field must stay inside
 * its frame. A number field is a line field with a validator added. The multi-line field reports a
 * height that follows its wrapped text between two limits.
 */
#include "features/training/SheetEditorFields.h"

#include "widgets/AppFieldFrame.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTextBlock>
#include <algorithm>

namespace SheetEditorFields {

namespace {

// Shows the hint only while the field is focused.
class FocusHint : public QObject {
public:
    // The field owns this object, so the filter lives as long as the field and nobody has to keep
    // the pointer.
    FocusHint(QLineEdit* field, QString hint)
        : QObject(field)
        , hint_(std::move(hint))
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            static_cast<QLineEdit*>(watched)->setPlaceholderText(hint_);
        else if (event->type() == QEvent::FocusOut)
            static_cast<QLineEdit*>(watched)->setPlaceholderText({});
        // The event is only observed; returning true would keep the field from handling its own
        // focus change.
        return false;
    }

private:
    QString hint_;
};

} // namespace

QLineEdit* line(const QString& label, const QString& name, QWidget* parent, const QString& hint)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    new AppFieldFrame(appFieldDecoration(label), edit, parent);
    if (!hint.isEmpty())
        new FocusHint(edit, hint);
    return edit;
}

QLineEdit* number(const QString& label, const QString& name, QWidget* parent, bool decimal)
{
    QLineEdit* edit = line(label, name, parent);
    edit->setInputMethodHints(decimal ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
    // Separators are let through as typed; the form's check says when they do not make a number.
    const QString allowed = decimal ? QStringLiteral("[0-9.,]*") : QStringLiteral("[0-9]*");
    // The input hints only suggest a keyboard; this validator keeps other characters out. Its
    // pattern also matches the empty text, so the field can be cleared.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(allowed), edit));
    return edit;
}

GrowingText::GrowingText(int minLines, int maxLines, QWidget* parent)
    : QPlainTextEdit(parent)
    , minLines_(minLines)
    , maxLines_(maxLines)
{
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; }"));
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    document()->setDocumentMargin(2);
    // The fixed vertical policy takes the height from sizeHint(), and a layout asks for that again
    // only after updateGeometry().
    connect(this, &QPlainTextEdit::textChanged, this, &QWidget::updateGeometry);
}

int GrowingText::lines() const
{
    int count = 0;
    // Counts wrapped lines, not paragraphs, and at least one for each paragraph. With limits 2 and
    // 6, paragraphs of 3, 0 and 1 lines give 5, while a total of 9 is held at 6.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        count += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    return std::clamp(count, minLines_, maxLines_);
}

QSize GrowingText::sizeHint() const
{
    // With a line spacing of 16, three lines and the margin of 2, this is 48 + 4 + 4 = 56.
    const int height = fontMetrics().lineSpacing() * lines() + int(document()->documentMargin() * 2) + 4;
    return { QPlainTextEdit::sizeHint().width(), height };
}

QSize GrowingText::minimumSizeHint() const
{
    return { 0, sizeHint().height() };
}

GrowingText* text(const QString& label, const QString& name, int minLines, int maxLines, QWidget* parent)
{
    auto* edit = new GrowingText(minLines, maxLines, parent);
    edit->setObjectName(name);
    new AppFieldFrame(appFieldDecoration(label), edit, parent);
    return edit;
}

QWidget* frameOf(QWidget* field)
{
    return field->parentWidget();
}

} // namespace SheetEditorFields
