#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// The workbook could not be built or encoded.
class WorkbookError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An XLSX workbook being written. The spreadsheet library writes files only, so
// the book is built in a private temporary folder and its bytes are read back.
//
// Sheet names are made valid whatever text they come from (catalog texts of any
// language, names typed by users): no []:*?/\, no leading or trailing apostrophe,
// at most 31 characters and unique within the book, since the library refuses a
// sheet it cannot name and every later write would then fail.
class XlsxBook {
public:
    static constexpr int kMaxSheetNameChars = 31;
    // Longest text a spreadsheet cell holds; longer text is cut, not refused.
    static constexpr qsizetype kMaxCellChars = 32767;

    XlsxBook(); // throws WorkbookError
    ~XlsxBook();
    XlsxBook(const XlsxBook&) = delete;
    XlsxBook& operator=(const XlsxBook&) = delete;

    // A new sheet named after `wanted`, or after `fallback` when nothing of it is
    // left; a name already in the book gets " (2)", " (3)" ... within the limit.
    lxw_worksheet* addSheet(const QString& wanted, const QString& fallback);
    QStringList sheetNames() const { return names_; }
    lxw_format* addFormat();
    // Closes the book and returns the encoded file. Throws WorkbookError.
    QByteArray finish();

    static QString sheetName(const QString& text, const QString& fallback);
    static QString cellText(const QString& text);

private:
    struct Private;
    std::unique_ptr<Private> d_;
    QStringList names_;
};

// Writes the cells of one sheet, every failure of the library turned into a
// WorkbookError. Texts always go in as strings (never a formula, a link or a
// detected number), so outside text such as "=HYPERLINK(...)" stays inert.
class XlsxSheet {
public:
    explicit XlsxSheet(lxw_worksheet* sheet) : sheet_(sheet) { }

    // Writes the text (cut to the cell limit) and returns what was written.
    QString text(int row, int col, const QString& value, lxw_format* format = nullptr);
    void number(int row, int col, double value, lxw_format* format = nullptr);
    void columnWidth(int col, double width);

private:
    lxw_worksheet* sheet_;
};
