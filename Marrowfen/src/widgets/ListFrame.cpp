/*
 * Paints the backdrop of a list: a shade behind each direct child whose "shaded" property is true,
 * then a thin rounded outline around the whole frame.
 */
#include "Marrowfen/widgets/ListFrame.h"

#include "Marrowfen/widgets/Style.h"

#include <QPainter>
#include <QPainterPath>

namespace Marrowfen {

ListFrame::ListFrame(double cornerRadius, double shading, QWidget* parent)
    : QWidget(parent), cornerRadius_(cornerRadius), shading_(shading) {}

void ListFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
    painter.save();
    // The clip keeps a shaded child at the top or bottom from showing outside the rounded corners;
    // the restore below drops it before the outline is drawn.
    painter.setClipPath(shape);
    const QColor shade = Style::colour(Style::Colour::primary, shading_);
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->property("shaded").toBool()) painter.fillRect(child->geometry(), shade);
    }
    painter.restore();
    Style::paintRoundedPanel(painter, QRectF(rect()), cornerRadius_, Qt::transparent,
                             Style::colour(Style::Colour::separator));
}

}  // namespace Marrowfen
