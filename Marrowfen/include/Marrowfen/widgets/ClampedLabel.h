#pragma once
// Plain text cut to a number of lines: the text wraps at the label's width
// and stops after `maxLines`, the last line ending in "…" when more would
// follow. A one-line label may instead be shortened in the middle, keeping
// the beginning and the end visible (long paths). The full text stays the
// label's text and its accessible name; only what the lines can show is
// laid out (elidedForDisplay), however long the text.

#include <QString>
#include <QStringList>
#include <QWidget>

namespace Marrowfen {

class ClampedLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    enum class Elide { end, middle };

    ClampedLabel(const QString& text, int maxLines, QWidget* parent = nullptr, Elide elide = Elide::end);

    QString text() const { return text_; }
    void setText(const QString& text);
    int maxLines() const { return maxLines_; }
    void setColour(const QColor& colour);
    // The lines drawn at the current width.
    QStringList lines() const { return linesFor(width()); }
    QStringList linesFor(int width) const;
    // Whether the lines at `width` show less than the whole text.
    bool isCutAt(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString text_;
    int maxLines_;
    QString shown_;  // text_ cut to what maxLines_ lines can show
    Elide elide_;
    QColor colour_;
};

}  // namespace Marrowfen
