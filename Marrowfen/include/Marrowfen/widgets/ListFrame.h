#pragma once
// The rounded frame around a list of rows in a pane: the shading of every
// direct child whose "shaded" property is true (the primary colour at the
// frame's shading opacity), clipped to the corners, then a one-pixel outline
// in the separator colour along the inside of its edge.

#include <QWidget>

namespace Marrowfen {

class ListFrame : public QWidget {
public:
    // `shading` is the opacity of the shaded rows' background (0…1).
    explicit ListFrame(double cornerRadius, double shading = 0, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double cornerRadius_;
    double shading_;
};

}  // namespace Marrowfen
