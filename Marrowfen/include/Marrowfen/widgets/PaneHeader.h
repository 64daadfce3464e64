#pragma once
// The large title and short explanation at the top of a pane of the main
// window: the title bold in the large-title style, never cut; 4 pixels
// below, the subtitle in the body style and the secondary colour, wrapped at
// the pane's width and cut to at most three lines (the third ending in "…"
// when more would follow). Both are shown as given (plain text).

#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;

namespace Marrowfen {

// The lines `text` wraps to at `width` pixels in `font`, at most `maxLines`;
// when the text needs more, the last line is elided with "…". A text far
// longer than the lines can hold is cut in the middle first
// (elidedForDisplay), so that its length costs nothing.
QStringList clampedLines(const QString& text, const QFont& font, int width, int maxLines);

class PaneHeader : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString title READ title)
    Q_PROPERTY(QString subtitle READ subtitle)

public:
    PaneHeader(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    QString title() const;
    QString subtitle() const { return subtitle_; }
    // The subtitle's lines as drawn at the current width.
    QStringList subtitleLines() const;

    static constexpr int subtitleMaxLines = 3;
    static constexpr int spacing = 4;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int titleHeight() const;

    QLabel* title_;
    QString subtitle_;
    QFont subtitleFont_;
};

}  // namespace Marrowfen
