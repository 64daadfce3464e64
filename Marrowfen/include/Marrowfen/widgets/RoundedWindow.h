#pragma once
// A frameless top-level window whose content draws itself as a rounded
// panel: the floating panels and the go-to panel.
//
// Where the screens blend windows with what lies behind them (Wayland, X11
// with a compositing manager) the window is translucent: its corners show
// what is behind it and the rounded edge is smooth. Where they do not (X11
// with a plain window manager), a translucent window's transparent pixels
// come out black; there the window takes its opaque form: it is cut to the
// rounded shape (a mask of whole pixels) and painted with the panel colour
// beneath its content, so the content's smooth edge blends with that colour,
// never with black.

#include <QRegion>
#include <QWidget>

namespace Marrowfen {

enum class WindowBlending { blended, opaque };

// The pixels of `rect` inside a rounded rectangle with corners of `radius`.
QRegion roundedRegion(const QRect& rect, double radius);

class RoundedWindow : public QWidget {
    Q_OBJECT

public:
    // A frameless top-level window with `flags` added, translucent, its
    // corners rounded with `cornerRadius` (that of its content's panel).
    RoundedWindow(Qt::WindowFlags flags, double cornerRadius);

    // Takes the form for how the screens blend windows now: call before the
    // window is shown.
    void setBlending(WindowBlending blending);
    WindowBlending blending() const { return blending_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void cutToShape();

    double cornerRadius_;
    WindowBlending blending_ = WindowBlending::blended;
};

}  // namespace Marrowfen
