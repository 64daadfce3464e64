#include "TestRegistry.h"

#include "Marrowfen/widgets/AppIcon.h"

#include <QImage>
#include <QPixmap>
#include <QtTest>

using namespace Marrowfen;

namespace {

QImage picture(const char* path) {
    return QImage(QString::fromLatin1(path)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage drawn(const QIcon& icon, int side, QIcon::Mode mode = QIcon::Normal) {
    return icon.pixmap(side, side, mode).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

class AppIconTests : public QObject {
    Q_OBJECT

private slots:
    // Each size is drawn from the smallest picture that covers it, never
    // larger than the largest one; the two pictures come back as they are.
    void sizesComeFromThePictures() {
        const QIcon icon = applicationIcon();
        QCOMPARE(icon.availableSizes(), (QList<QSize>{QSize(48, 48), QSize(256, 256)}));
        QCOMPARE(drawn(icon, 48), picture(":/icons/marrowfen-48.png"));
        QCOMPARE(drawn(icon, 256), picture(":/icons/marrowfen-256.png"));
        for (const auto& [asked, given] : {std::pair{16, 16}, {100, 100}, {512, 256}}) {
            QCOMPARE(drawn(icon, asked).size(), QSize(given, given));
        }
        // A disabled icon is drawn differently, at the same size.
        const QImage disabled = drawn(icon, 48, QIcon::Disabled);
        QCOMPARE(disabled.size(), QSize(48, 48));
        QVERIFY(disabled != drawn(icon, 48));
    }
};

HALVANE_TEST_CLASS(AppIconTests)
#include "AppIconTests.moc"
