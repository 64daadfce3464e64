#pragma once
// A key or shortcut ("Ctrl+X", "Esc") drawn like a key of the keyboard, for
// naming shortcuts in running text: medium-weight fixed-width text in the
// callout size, 6 pixels of room at the sides and 2 above and below, on a
// rounded (radius 5) fill of the text colour at 8 % with an inside outline
// at 15 %. Shown as given (plain text). Callers may give it a minimum width;
// the text then stays centred.

#include <QLabel>

namespace Marrowfen {

class KeyCap : public QLabel {
    Q_OBJECT

public:
    explicit KeyCap(const QString& text, QWidget* parent = nullptr);

    static constexpr double cornerRadius = 5;
    static constexpr int horizontalPadding = 6;
    static constexpr int verticalPadding = 2;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace Marrowfen
