/*
 * Builds a workbook with libxlsxwriter in a temporary folder and hands back its bytes. Sheets and
 * formats are added while the book is open; finishing closes it and sets the book pointer to null,
 * after which adding or finishing again throws. The sheet and format pointers belong to the
 * library's book and must not be used once it is closed.
 */
#include "logic/exports/XlsxBook.h"

#include <QFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

namespace {

void check(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        throw WorkbookError(lxw_strerror(error));
}

// Cuts to `limit` UTF-16 units without splitting a surrogate pair.
QString cut(const QString& text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype end = limit;
    // If unit 31 of a name cut at 31 is the first half of a pair, 30 units remain.
    if (text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

} // namespace

struct XlsxBook::Private {
    QTemporaryDir dir;
    QString path;
    lxw_workbook* book = nullptr;
};

XlsxBook::XlsxBook()
    : d_(std::make_unique<Private>())
{
    if (!d_->dir.isValid())
        throw WorkbookError("no temporary folder for the workbook");
    d_->path = d_->dir.filePath(QStringLiteral("book.xlsx"));
    d_->book = workbook_new(QFile::encodeName(d_->path).constData());
    if (!d_->book)
        throw WorkbookError("the workbook could not be created");
}

XlsxBook::~XlsxBook()
{
    // Reached when the book was never finished. Closing frees the library's memory, and its error
    // is dropped because a destructor must not throw. The folder still exists here, as d_ is
    // destroyed afterwards.
    if (d_->book)
        workbook_close(d_->book);
}

QString XlsxBook::sheetName(const QString& text, const QString& fallback)
{
    QString name = text;
    for (QChar& c : name) {
        if (QStringLiteral("[]:*?/\\").contains(c) || c.category() == QChar::Other_Control)
            c = u' ';
    }
    name = name.trimmed();
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    while (name.endsWith(u'\''))
        name.chop(1);
    // The cut can end on a space, hence the second trim.
    name = cut(name, kMaxSheetNameChars).trimmed();
    return name.isEmpty() ? fallback : name;
}

QString XlsxBook::cellText(const QString& text)
{
    return cut(text, kMaxCellChars);
}

lxw_worksheet* XlsxBook::addSheet(const QString& wanted, const QString& fallback)
{
    if (!d_->book)
        throw WorkbookError("the workbook is already finished");
    // The fallback is cleaned too, with "Sheet" as the last resort.
    const QString base = sheetName(wanted, sheetName(fallback, QStringLiteral("Sheet")));
    // Spreadsheets treat names differing only in case as the same.
    auto taken = [this](const QString& name) { return names_.contains(name, Qt::CaseInsensitive); };
    QString name = base;
    for (int n = 2; taken(name); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        // The suffix counts towards the limit: a base of 31 units keeps 27 before " (2)" and 26
        // before " (10)".
        name = cut(base, kMaxSheetNameChars - suffix.size()).trimmed() + suffix;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(d_->book, name.toUtf8().constData());
    if (!sheet)
        throw WorkbookError("a sheet could not be added");
    names_ << name;
    return sheet;
}

lxw_format* XlsxBook::addFormat()
{
    if (!d_->book)
        throw WorkbookError("the workbook is already finished");
    return workbook_add_format(d_->book);
}

QByteArray XlsxBook::finish()
{
    if (!d_->book)
        throw WorkbookError("the workbook is already finished");
    const lxw_error closed = workbook_close(d_->book);
    // The library has freed the book even if closing failed, so the pointer is cleared before
    // check() can throw; otherwise the destructor would close it twice.
    d_->book = nullptr;
    check(closed);
    QFile file(d_->path);
    if (!file.open(QIODevice::ReadOnly))
        throw WorkbookError("the workbook could not be read back");
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        throw WorkbookError("the workbook is empty");
    return bytes;
}

QString XlsxSheet::text(int row, int col, const QString& value, lxw_format* format)
{
    const QString written = XlsxBook::cellText(value);
    check(worksheet_write_string(sheet_, lxw_row_t(row), lxw_col_t(col), written.toUtf8().constData(), format));
    return written;
}

void XlsxSheet::number(int row, int col, double value, lxw_format* format)
{
    check(worksheet_write_number(sheet_, lxw_row_t(row), lxw_col_t(col), value, format));
}

void XlsxSheet::columnWidth(int col, double width)
{
    check(worksheet_set_column(sheet_, lxw_col_t(col), lxw_col_t(col), width, nullptr));
}
