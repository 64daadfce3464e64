#pragma once
// A titled, tinted, rounded container for a group of controls or text: the
// building block of the rename window and the panes of the main window.
//
//     auto* card = new Card(tr("Find"), QStringLiteral("magnifyingglass"), Style::colour(Style::Colour::accent));
//     card->contentLayout()->addWidget(findField);
//
// The header holds the symbol (when given) in the tint and the title in the
// headline style; below it, 10 pixels apart, the content. The card spans
// the width of its column with its content at the left, and is drawn as a
// rounded rectangle (radius 12) filled with the tint at 7 % and outlined
// inside its edge with the tint at 18 %. It holds no state and takes no
// input of its own.

#include <QColor>
#include <QFrame>
#include <QString>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace Marrowfen {

class SymbolImage;

class Card : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString title READ title)
    Q_PROPERTY(QColor tint READ tint)

public:
    // `symbol` names a symbol of the Symbols table; none leaves the title
    // alone in the header. The title is shown as given (plain text).
    Card(const QString& title, const std::optional<QString>& symbol, const QColor& tint, QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);
    std::optional<QString> symbol() const;
    // Changes the symbol of a card made with one.
    void setSymbol(const QString& symbol);
    QColor tint() const { return tint_; }

    // The content: add widgets or layouts here, top to bottom.
    QVBoxLayout* contentLayout() const { return content_; }
    // Adds one widget to the content.
    void addContent(QWidget* widget);

    static constexpr double cornerRadius = 12;
    static constexpr int padding = 14;
    static constexpr int spacing = 10;
    static constexpr int headerSpacing = 8;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor tint_;
    QLabel* title_;
    SymbolImage* symbol_ = nullptr;
    QVBoxLayout* content_;
};

}  // namespace Marrowfen
