#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>
#include <vector>

// Reads a PDF back with poppler's command-line tools, as a reader would see it.
namespace pdftools {

inline QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Writes the bytes to a file in `dir` and returns its path.
inline QString store(const QTemporaryDir& dir, const QByteArray& bytes, const QString& name = QStringLiteral("doc.pdf"))
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

struct Info {
    int pages = 0;
    QString title;
    QString author;
    std::vector<QSizeF> pageSizes; // points
};

inline std::optional<Info> info(const QString& path)
{
    const QString first = run(QStringLiteral("pdfinfo"), { path });
    if (first.isEmpty())
        return std::nullopt;
    Info out;
    static const QRegularExpression field(QStringLiteral("^(\\w+):\\s*(.*)$"), QRegularExpression::MultilineOption);
    for (auto it = field.globalMatch(first); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(1) == QLatin1String("Pages"))
            out.pages = m.captured(2).trimmed().toInt();
        else if (m.captured(1) == QLatin1String("Title"))
            out.title = m.captured(2).trimmed();
        else if (m.captured(1) == QLatin1String("Author"))
            out.author = m.captured(2).trimmed();
    }
    const QString sizes = run(QStringLiteral("pdfinfo"),
        { QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QString::number(out.pages), path });
    static const QRegularExpression page(QStringLiteral("Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    for (auto it = page.globalMatch(sizes); it.hasNext();) {
        const auto m = it.next();
        out.pageSizes.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return out;
}

inline QString text(const QString& path)
{
    return run(QStringLiteral("pdftotext"), { QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-") });
}

// The fonts of the document, one line each as pdffonts writes them.
inline QStringList fonts(const QString& path)
{
    QStringList lines = run(QStringLiteral("pdffonts"), { path }).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.mid(2);
}

// The images of the document as stored (pdfimages, lossless PNG), in page order.
inline QStringList images(const QString& path, const QString& outputBase)
{
    run(QStringLiteral("pdfimages"), { QStringLiteral("-png"), path, outputBase });
    QStringList files;
    for (int i = 0; QFile::exists(outputBase + QStringLiteral("-%1.png").arg(i, 3, 10, QLatin1Char('0'))); ++i)
        files << outputBase + QStringLiteral("-%1.png").arg(i, 3, 10, QLatin1Char('0'));
    return files;
}

// One word of the text layer with its box in points (origin at the page's top left).
struct Word {
    int page = 0; // from 1
    QString text;
    QRectF box;
};

// Every word of the document with its page and position (pdftotext -bbox).
inline std::vector<Word> words(const QString& path)
{
    const QString html = run(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), QStringLiteral("-enc"),
                                                             QStringLiteral("UTF-8"), path, QStringLiteral("-") });
    std::vector<Word> out;
    static const QRegularExpression tag(QStringLiteral(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    int page = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        text.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"));
        text.replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&amp;"), QLatin1String("&"));
        out.push_back({ page, text,
            QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())) });
    }
    return out;
}

// The text of one page (from 1).
inline QString pageText(const QString& path, int page)
{
    return run(QStringLiteral("pdftotext"), { QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                QString::number(page), QStringLiteral("-enc"),
                                                QStringLiteral("UTF-8"), path, QStringLiteral("-") });
}

// Renders one page to a PNG next to the PDF and returns its path ("" on failure).
inline QString pagePng(const QString& path, int page, const QString& outputBase, int dpi = 50)
{
    run(QStringLiteral("pdftoppm"),
        { QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page),
            QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"), path, outputBase });
    const QString png = outputBase + QStringLiteral(".png");
    return QFile::exists(png) ? png : QString();
}

} // namespace pdftools
