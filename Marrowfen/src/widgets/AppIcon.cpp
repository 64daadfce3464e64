#include "Marrowfen/widgets/AppIcon.h"

#include <QApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <vector>

namespace Marrowfen {

namespace {

// The icon's square pictures, smallest first, each read the first time a
// size needs it: the start shows only the small one, in the tray.
class PictureEngine final : public QIconEngine {
public:
    struct Picture {
        QString path;  // a PNG
        int side;
        QPixmap pixmap;  // null until read
    };

    explicit PictureEngine(std::vector<Picture> pictures) : pictures_(std::move(pictures)) {}

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min({size.width(), size.height(), pictures_.back().side});
        return {side, side};
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const Picture& picture : pictures_) sizes.append(QSize(picture.side, picture.side));
        return sizes;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    // `size` is in device pixels. Never larger than the largest picture.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        const QSize fitted = actualSize(size, mode, state);
        if (fitted.isEmpty()) return {};
        QPixmap result = read(pictureFor(fitted.width()));
        if (result.size() != fitted) result = result.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (mode != QIcon::Normal && QApplication::style() != nullptr) {
            QStyleOption option;
            option.palette = QApplication::palette();
            result = QApplication::style()->generatedIconPixmap(mode, result, &option);
        }
        result.setDevicePixelRatio(scale);
        return result;
    }
    QIconEngine* clone() const override { return new PictureEngine(pictures_); }
    QString key() const override { return QStringLiteral("marrowfen-pictures"); }

private:
    // The smallest picture at least `side` across, else the largest.
    Picture& pictureFor(int side) {
        for (Picture& picture : pictures_) {
            if (picture.side >= side) return picture;
        }
        return pictures_.back();
    }
    // Read as PNG and nothing else: a reader left to find the format itself
    // loads every image plugin first.
    static const QPixmap& read(Picture& picture) {
        if (picture.pixmap.isNull()) {
            QImageReader reader(picture.path, "png");
            reader.setAutoDetectImageFormat(false);
            picture.pixmap = QPixmap::fromImage(reader.read());
        }
        return picture.pixmap;
    }

    std::vector<Picture> pictures_;
};

}  // namespace

QIcon applicationIcon() {
    // The pictures packaging/icons holds, built in as Qt resources.
    return QIcon(new PictureEngine({{QStringLiteral(":/icons/marrowfen-48.png"), 48, {}},
                                    {QStringLiteral(":/icons/marrowfen-256.png"), 256, {}}}));
}

}  // namespace Marrowfen
