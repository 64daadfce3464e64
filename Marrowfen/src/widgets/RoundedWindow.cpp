/*
 * Gives a frameless top-level window rounded corners in two ways. The opaque form cuts the window
 * with a mask and fills it with the material colour; in the other form there is no mask and
 * nothing is painted here. The mask follows the window's size, so a resize cuts it again.
 */
#include "Marrowfen/widgets/RoundedWindow.h"

#include "Marrowfen/widgets/Style.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace Marrowfen {

QRegion roundedRegion(const QRect& rect, double radius) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect), radius, radius);
    // The region is built from whole-pixel points, so its edge is stepped, not smoothed.
    return QRegion(shape.toFillPolygon().toPolygon(), Qt::WindingFill);
}

RoundedWindow::RoundedWindow(Qt::WindowFlags flags, double cornerRadius)
    : QWidget(nullptr, flags | Qt::FramelessWindowHint), cornerRadius_(cornerRadius) {
    // Translucent in both forms: the opaque form paints every pixel its
    // mask leaves.
    setAttribute(Qt::WA_TranslucentBackground);
}

void RoundedWindow::setBlending(WindowBlending blending) {
    if (blending == blending_) return;
    blending_ = blending;
    cutToShape();
    update();
}

void RoundedWindow::cutToShape() {
    if (blending_ == WindowBlending::opaque) {
        setMask(roundedRegion(rect(), cornerRadius_));
    } else {
        clearMask();
    }
}

void RoundedWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (blending_ == WindowBlending::opaque) cutToShape();
}

void RoundedWindow::paintEvent(QPaintEvent*) {
    if (blending_ != WindowBlending::opaque) return;
    QPainter painter(this);
    painter.fillRect(rect(), Style::colour(Style::Colour::material));
}

}  // namespace Marrowfen
