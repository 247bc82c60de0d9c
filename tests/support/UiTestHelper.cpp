#include "support/UiTestHelper.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace uitest {

bool renderToPng(QWidget* widget, const QString& path, qreal pixelRatio)
{
    if (!widget)
        return false;
    if (!widget->isVisible())
        widget->show();
    widget->ensurePolished();
    processEvents();
    const QSize size = widget->size();
    QImage image(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        widget->render(&painter);
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, "PNG");
}

QString screenshotDir()
{
    const QString fromEnv = qEnvironmentVariable("VK_SCREENSHOT_DIR");
    const QString dir = fromEnv.isEmpty() ? QDir::tempPath() + QStringLiteral("/vk-screens") : fromEnv;
    QDir().mkpath(dir);
    return dir;
}

void processEvents()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

} // namespace uitest
