#pragma once

#include <QPlainTextEdit>
#include <QString>

class QLineEdit;
class QWidget;

// The fields of the sheet editor and its exercise form, in the application's
// labelled frame. Each returns the editing widget; its frame is its parent.
namespace SheetEditorFields {

// One line of text. A hint shows only while the field has the focus, so it never
// sits on top of the label.
QLineEdit* line(const QString& label, const QString& name, QWidget* parent, const QString& hint = {});

// Digits only (with "." and "," when `decimal`), for a number keyboard.
QLineEdit* number(const QString& label, const QString& name, QWidget* parent, bool decimal = false);

// Text over a few lines: as tall as its text, from `minLines` to `maxLines`, then
// it scrolls.
class GrowingText : public QPlainTextEdit {
    Q_OBJECT
public:
    GrowingText(int minLines, int maxLines, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int lines() const;
    int minLines_;
    int maxLines_;
};

GrowingText* text(const QString& label, const QString& name, int minLines, int maxLines, QWidget* parent);

// The frame around a field built above.
QWidget* frameOf(QWidget* field);

} // namespace SheetEditorFields
