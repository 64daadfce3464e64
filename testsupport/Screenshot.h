#pragma once
// Renders Qt widgets offscreen to PNG files in the build tree, so that a
// window can be looked at after a test run:
//     <build>/screenshots/<name>.png
// Popups (an opened menu, a tooltip) are separate windows; pass them along and
// they are drawn at their place relative to the window, the picture growing
// to hold them.

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <initializer_list>

namespace TestSupport {

inline QString screenshotFolder() {
    return QStringLiteral(HALVANE_BINARY_DIR "/screenshots");
}

// Shows `window` when it is hidden, lays it out, renders it with `popups` and
// saves the picture. Returns the file's path, or an empty text when it could
// not be written.
inline QString saveScreenshot(QWidget& window, const QString& name, std::initializer_list<QWidget*> popups = {}) {
    if (!window.isVisible()) window.show();
    QApplication::processEvents();

    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    QRect canvas(QPoint(0, 0), window.size());
    for (QWidget* popup : popups) {
        canvas |= QRect(popup->mapToGlobal(QPoint(0, 0)) - origin, popup->size());
    }

    QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawPixmap(-canvas.topLeft(), window.grab());
    for (QWidget* popup : popups) {
        painter.drawPixmap(popup->mapToGlobal(QPoint(0, 0)) - origin - canvas.topLeft(), popup->grab());
    }
    painter.end();

    if (!QDir().mkpath(screenshotFolder())) return {};
    const QString path = screenshotFolder() + u'/' + name + QStringLiteral(".png");
    return image.save(path, "PNG") ? path : QString();
}

}  // namespace TestSupport
