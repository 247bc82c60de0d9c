#pragma once

#include "core/Json.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <cmath>

// Reads a workbook back with an independent reader (the distribution's openpyxl),
// as a spreadsheet program would see it.
namespace xlsxtools {

// Per sheet: every written cell with its value, type ("s" text, "n" number) and
// style, and the widths of the columns A to T (null when not set).
inline const char* kReader = R"PY(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": book.sheetnames, "cells": {}, "widths": {}}
for ws in book.worksheets:
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is None:
                continue
            fill = c.fill.fgColor.rgb if c.fill and c.fill.fill_type == "solid" else ""
            font = c.font.color.rgb if c.font and c.font.color is not None else ""
            cells[c.coordinate] = {"v": c.value, "t": c.data_type, "fill": str(fill)[-6:],
                                   "font": str(font)[-6:], "bold": bool(c.font.b),
                                   "size": c.font.sz, "center": c.alignment.horizontal == "center"}
    out["cells"][ws.title] = cells
    out["widths"][ws.title] = {col: (ws.column_dimensions[col].width if col in ws.column_dimensions else None)
                               for col in "ABCDEFGHIJKLMNOPQRST"}
print(json.dumps(out))
)PY";

// The system interpreter, which has the distribution's openpyxl.
inline QString python3()
{
    const QString system = QStandardPaths::findExecutable(QStringLiteral("python3"), { QStringLiteral("/usr/bin") });
    return system.isEmpty() ? QStringLiteral("python3") : system;
}

// Writes the bytes to `path` and reads them back; a null document when the reader
// failed (`error` then holds its message).
inline Json readBack(const QByteArray& bytes, const QString& path, QString* error = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return Json();
    file.close();
    QProcess python;
    python.start(python3(), { QStringLiteral("-c"), QString::fromUtf8(kReader), path });
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(python.readAllStandardError());
        return Json();
    }
    return Json::parse(python.readAllStandardOutput().toStdString());
}

// The width a reader finds for a column set to `width` characters: the file
// format stores it with the cell padding of the default font.
inline double storedWidth(double width)
{
    return std::floor((std::floor(width * 7 + 0.5) + 5) / 7 * 256) / 256;
}

inline const Json& cell(const Json& book, const std::string& sheet, const std::string& at)
{
    static const Json none = Json::object();
    const Json& cells = book["cells"][sheet];
    return cells.contains(at) ? cells[at] : none;
}

} // namespace xlsxtools
