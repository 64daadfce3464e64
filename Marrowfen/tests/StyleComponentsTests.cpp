/*
 * Checks the shared widgets of the windows (cards, pane headers, key caps and symbols) by their
 * geometry, their text and the pixels they draw. Two helpers support the pixel checks: one renders
 * a widget onto a transparent image, the other counts the pixels a symbol leaves visible. Tests of
 * geometry show the widget first or give it a size, since positions mean little before the layout
 * has run. The last test saves screenshots and then checks the same widgets in code, so that a
 * saved picture is backed by assertions.
 */
#include "TestRegistry.h"

#include "Marrowfen/widgets/Card.h"
#include "Marrowfen/widgets/KeyCap.h"
#include "Marrowfen/widgets/PaneHeader.h"
#include "Marrowfen/widgets/Style.h"
#include "Marrowfen/widgets/Symbols.h"

#include "Screenshot.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>

using namespace Marrowfen;

namespace {

// The image is one pixel per logical unit, so tests can use widget coordinates as pixel positions.
QImage render(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared before anything is blended onto it.
    image.fill(Qt::transparent);
    // DrawChildren is passed without DrawWindowBackground, so the window's own background is left
    // out. With it, the alpha values the card tests read would be those of an opaque window.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Counts each pixel with any alpha at all, faint edge pixels included.
int visiblePixels(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) ++count;
    return count;
}

}  // namespace

class StyleComponentsTests : public QObject {
    Q_OBJECT

private slots:
    void cardHeaderHoldsSymbolOnlyWhenGiven() {
        const QColor green = Style::colour(Style::Colour::green);
        Card plain(QStringLiteral("<b>Title</b>"), std::nullopt, green);
        QCOMPARE(plain.symbol(), std::nullopt);
        QVERIFY(plain.findChildren<SymbolImage*>().isEmpty());
        auto* title = plain.findChild<QLabel*>(QStringLiteral("cardTitle"));
        QVERIFY(title != nullptr);
        // The title contains markup on purpose: as plain text its tags stay visible as typed, so
        // text from outside cannot change the formatting.
        QCOMPARE(title->textFormat(), Qt::PlainText);
        QCOMPARE(title->text(), QStringLiteral("<b>Title</b>"));

        Card withSymbol(QStringLiteral("Send To"), QStringLiteral("paperplane"), green);
        const auto images = withSymbol.findChildren<SymbolImage*>();
        QCOMPARE(images.size(), 1);
        QCOMPARE(images.first()->property("symbol").toString(), QStringLiteral("paperplane"));
        QCOMPARE(images.first()->colour(), green);
        withSymbol.resize(300, 80);
        withSymbol.show();
        QVERIFY(QTest::qWaitForWindowExposed(&withSymbol));
        // The symbol sits before the title, 8 pixels apart.
        auto* cardTitle = withSymbol.findChild<QLabel*>(QStringLiteral("cardTitle"));
        // QRect::right() is the last column inside the rectangle, hence the extra 1. A symbol
        // whose last column is 25 and a title starting at 34 give 34 - 25 - 1 = 8.
        QCOMPARE(cardTitle->x() - images.first()->geometry().right() - 1, Card::headerSpacing);
        QCOMPARE(images.first()->x(), Card::padding);
    }

    void cardSpansItsColumnWithNarrowContentAtTheLeft() {
        QWidget column;
        auto* layout = new QVBoxLayout(&column);
        auto* card = new Card(QStringLiteral("Card"), std::nullopt, Style::colour(Style::Colour::accent));
        auto* narrow = new QLabel(QStringLiteral("x"));
        // The fixed policy keeps the label from growing, so the card cannot owe its width to its
        // content.
        narrow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        card->addContent(narrow);
        layout->addWidget(card);
        column.resize(600, 200);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        // The card has to fill what the layout's side margins leave of the 600 pixels.
        QCOMPARE(card->width(),
                 column.contentsRect().width() - layout->contentsMargins().left() - layout->contentsMargins().right());
        QCOMPARE(narrow->x(), Card::padding);
    }

    void cardTintFillsAndOutlinesInsideItsEdge() {
        for (Style::Colour tint : {Style::Colour::accent, Style::Colour::green, Style::Colour::orange}) {
            const QColor colour = Style::colour(tint);
            Card card(QStringLiteral("Card"), QStringLiteral("folder"), colour);
            card.resize(240, 80);
            // The card is rendered without being shown; QWidget::render() lays out a hidden widget
            // before drawing it.
            const QImage image = render(card);
            // Row 75 lies below the content and above the outline, so it shows the bare fill. Row
            // 79 is the last of the 80.
            const QRgb fill = image.pixel(120, 75);
            const QRgb edge = image.pixel(120, 79);
            // Fill at 7 %, and the outline at 18 % over it in the last row
            // of the card, not outside it.
            QVERIFY2(std::abs(qAlpha(fill) - 18) <= 2, qPrintable(QString::number(qAlpha(fill))));
            // The fill alone gives 0.07 × 255, about 18. The outline over it gives 1 - 0.93 × 0.82
            // = 0.237, which is about 60 of 255.
            QVERIFY2(std::abs(qAlpha(edge) - 60) <= 4, qPrintable(QString::number(qAlpha(edge))));
            const QColor seen = QColor::fromRgba(edge);
            // The hue is read back from a faint blend whose channels were rounded, so a few
            // degrees of difference are allowed.
            QVERIFY(std::abs(seen.hue() - colour.hue()) <= 3);
            // The rounded corner leaves the very corner empty.
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        }
    }

    void longSubtitleIsCutToThreeLinesAndTheTitleNever() {
        const QString longText = QStringLiteral(
                                     "Halvane adds keyboard cut and paste, a go-to panel, folder sizes "
                                     "and batch rename to the file manager. ")
                                     .repeated(4);
        PaneHeader header(QStringLiteral("A title that is long enough to wrap onto a second line here"), longText);
        // The height follows from the width, so it is asked for at the same 320 pixels the header
        // is given.
        header.resize(320, header.heightForWidth(320));
        const QStringList lines = header.subtitleLines();
        QCOMPARE(lines.size(), PaneHeader::subtitleMaxLines);
        // U+2026 is the ellipsis that marks the cut.
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
        const int titleHeight = header.findChild<QLabel*>(QStringLiteral("paneTitle"))->heightForWidth(320);
        // More than one line's spacing means that the title has wrapped and was not cut to a
        // single line.
        QVERIFY(titleHeight > QFontMetrics(Style::font(Style::TextStyle::largeTitle)).lineSpacing());

        // Text that fits comes back unchanged and without an ellipsis; empty text gives no lines,
        // not one empty line.
        QCOMPARE(clampedLines(QStringLiteral("Short."), Style::font(Style::TextStyle::body), 320, 3),
                 QStringList{QStringLiteral("Short.")});
        QVERIFY(clampedLines(QString(), Style::font(Style::TextStyle::body), 320, 3).isEmpty());
    }

    void keyCapShowsItsTextPaddedAsPlainText() {
        KeyCap cap(QStringLiteral("<i>Ctrl+X</i>"));
        QCOMPARE(cap.textFormat(), Qt::PlainText);
        const int textWidth = QFontMetrics(cap.font()).horizontalAdvance(cap.text());
        // The hint must hold the text, tags included, and the padding on both sides; the next
        // check allows at most 2 pixels beyond that.
        QVERIFY(cap.sizeHint().width() >= textWidth + 2 * KeyCap::horizontalPadding);
        QVERIFY(cap.sizeHint().width() <= textWidth + 2 * KeyCap::horizontalPadding + 2);
    }

    void everySymbolDrawsAndUnknownNamesGetAPlaceholder() {
        const auto names = Symbols::names();
        QVERIFY(std::is_sorted(names.begin(), names.end()));
        // Finds equal neighbours only, so it proves the names unique just because the list was
        // found to be sorted.
        QVERIFY(std::adjacent_find(names.begin(), names.end()) == names.end());
        for (std::string_view name : names) {
            // A 24 by 24 picture has 576 pixels; more than 20 visible ones rule out an empty
            // picture or a stray dot.
            QVERIFY2(visiblePixels(Symbols::pixmap(name, Qt::black, 24)) > 20, name.data());
        }
        // The panels' own symbols are all drawn, none falls back.
        for (const char* name : {"folder", "folder.fill", "doc", "exclamationmark.triangle.fill", "scissors",
                                 "xmark.circle.fill", "internaldrive"}) {
            // Counting pixels would not notice a missing name, because the placeholder passes that
            // check too. has() tells the two apart.
            QVERIFY2(Symbols::has(name), name);
        }
        QVERIFY(!Symbols::has("no.such.symbol"));
        QVERIFY(visiblePixels(Symbols::pixmap("no.such.symbol", Qt::black, 24)) > 20);
        // Drawn in the colour asked for.
        const QImage red = Symbols::pixmap("folder.fill", Qt::red, 24).toImage();
        // The point (12, 14) lies inside the filled folder, away from its blended edges, so the
        // colour is exact there.
        QCOMPARE(QColor::fromRgba(red.pixel(12, 14)).rgb(), QColor(Qt::red).rgb());
    }

    // The icons on buttons, rendered as Qt renders them: the same picture
    // every time, transparent around the symbol, the symbol in its one
    // colour, and the disabled form the same symbol faded.
    void buttonIconsAreCleanAndFadeWhenDisabled() {
        // The three channels are far apart, so a swap of red and blue would miss the tolerance of
        // 12 below by a wide margin.
        const QColor colour(20, 90, 200);
        for (const char* name : {"plus.rectangle.on.folder", "plus", "minus", "arrow.uturn.backward",
                                 "xmark.circle.fill", "gearshape", "doc", "folder.fill"}) {
            const QIcon icon = Symbols::icon(name, colour);
            for (qreal ratio : {1.0, 2.0}) {
                for (int size : {16, 18, 24}) {
                    // Leave memory of that size full of an opaque colour, as
                    // a pixmap never filled would show it.
                    {
                        // Sized in device pixels, like the icon to come: 18 at ratio 2 gives 36 a
                        // side. The inner block frees it before the icon is drawn, so its memory
                        // can be handed out again.
                        QPixmap junk(QSize(size, size) * ratio);
                        junk.fill(Qt::magenta);
                    }
                    const QImage normal =
                        icon.pixmap(QSize(size, size), ratio).toImage().convertToFormat(QImage::Format_ARGB32);
                    // Asked for a second time with the same arguments, so that leftovers in
                    // unfilled memory would show as a difference between the two.
                    const QImage again =
                        icon.pixmap(QSize(size, size), ratio).toImage().convertToFormat(QImage::Format_ARGB32);
                    // The bound checked below leaves a fully opaque pixel at most 255 × 0.4 + 2 =
                    // 104 of alpha in this form; the 2 allows for rounding.
                    const QImage disabled = icon.pixmap(QSize(size, size), ratio, QIcon::Disabled)
                                                .toImage()
                                                .convertToFormat(QImage::Format_ARGB32);
                    const QString where =
                        QStringLiteral("%1 at %2 × %3").arg(QString::fromLatin1(name)).arg(size).arg(ratio);
                    QVERIFY2(normal == again, qPrintable(where));
                    QCOMPARE(normal.size(), QSize(size, size) * ratio);
                    const int last = normal.width() - 1;
                    for (const QPoint corner : {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)}) {
                        QVERIFY2(qAlpha(normal.pixel(corner)) == 0, qPrintable(where));
                        QVERIFY2(qAlpha(disabled.pixel(corner)) == 0, qPrintable(where));
                    }
                    int drawn = 0;
                    for (int y = 0; y < normal.height(); ++y) {
                        for (int x = 0; x < normal.width(); ++x) {
                            const QRgb pixel = normal.pixel(x, y);
                            // Fainter pixels are left out because their colour is too coarse once
                            // alpha is divided out: at alpha 10 one step of a stored channel is
                            // worth about 25, at 128 only 2.
                            if (qAlpha(pixel) >= 128) {
                                ++drawn;
                                QVERIFY2(std::abs(qRed(pixel) - colour.red()) <= 12 &&
                                             std::abs(qGreen(pixel) - colour.green()) <= 12 &&
                                             std::abs(qBlue(pixel) - colour.blue()) <= 12,
                                         qPrintable(where));
                            }
                            // Faded: never more opaque than 40 % of the normal.
                            QVERIFY2(qAlpha(disabled.pixel(x, y)) <= qAlpha(pixel) * 0.4 + 2, qPrintable(where));
                        }
                    }
                    // Without a pixel of at least half opacity the colour check would have passed
                    // by testing nothing.
                    QVERIFY2(drawn > 0, qPrintable(where));
                }
            }
        }
    }

    void screenshots() {
        QWidget cards;
        cards.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&cards);
        layout->setSpacing(12);
        layout->setContentsMargins(20, 20, 20, 20);
        // Used twice: to build the cards and, by index, to check them afterwards. The last row has
        // no symbol, so the picture shows both kinds of header.
        const struct {
            Style::Colour tint;
            const char* title;
            std::optional<QString> symbol;
        } rows[] = {
            {Style::Colour::accent, "Keyboard", QStringLiteral("keyboard")},
            {Style::Colour::green, "Accessibility is on", QStringLiteral("checkmark.circle.fill")},
            {Style::Colour::orange, "Control of the file manager is missing",
             QStringLiteral("exclamationmark.triangle.fill")},
            {Style::Colour::secondary, "No changes yet", std::nullopt},
        };
        for (const auto& row : rows) {
            auto* card = new Card(QString::fromUtf8(row.title), row.symbol, Style::colour(row.tint));
            card->addContent(Style::label(QStringLiteral("Content of the card, left-aligned."), Style::TextStyle::body,
                                          Style::Colour::secondary));
            // Adding the card to the layout makes `cards` its parent, which deletes it when the
            // test ends.
            layout->addWidget(card);
        }
        cards.resize(460, cards.sizeHint().height());
        QVERIFY(!TestSupport::saveScreenshot(cards, QStringLiteral("style-cards")).isEmpty());
        // What the photograph shows: the four cards one under the other, each
        // as wide as the window's content and showing its title.
        const auto shownCards = cards.findChildren<Card*>();
        // findChildren() returns the cards in the order they were added, which the comparison with
        // rows[i] relies on.
        QCOMPARE(shownCards.size(), qsizetype(std::size(rows)));
        for (qsizetype i = 0; i < shownCards.size(); ++i) {
            const Card* card = shownCards[i];
            QVERIFY(card->isVisible());
            // right() is the last column inside the card, so it has to be smaller than the width,
            // not equal to it.
            QVERIFY(card->width() > 0 && card->geometry().right() < cards.width());
            if (i > 0) QVERIFY(card->geometry().top() > shownCards[i - 1]->geometry().bottom());
            QCOMPARE(card->title(), QString::fromUtf8(rows[i].title));
        }

        QWidget pane;
        pane.setAutoFillBackground(true);
        auto* paneLayout = new QVBoxLayout(&pane);
        paneLayout->setContentsMargins(20, 20, 20, 20);
        paneLayout->addWidget(new PaneHeader(
            QStringLiteral("Settings"),
            QStringLiteral("Choose how cut and paste behaves in the file manager, which terminal opens a folder, "
                           "how paths are copied, and where Send To can put things. Every change is saved at "
                           "once and applies to the next command; nothing here touches your files until you "
                           "use a command, and every change can be undone from the history.")));
        auto* caps = new QHBoxLayout;
        for (const char* key : {"Ctrl+X", "Ctrl+V", "Ctrl+C", "Esc", "Tab", "↑↓"})
            caps->addWidget(new KeyCap(QString::fromUtf8(key)));
        // Takes up the spare width, so the caps stay together at the left instead of spreading
        // over the row.
        caps->addStretch();
        paneLayout->addLayout(caps);
        paneLayout->addStretch();
        pane.resize(440, 200);
        QVERIFY(!TestSupport::saveScreenshot(pane, QStringLiteral("style-header-and-keycaps")).isEmpty());
        // The long explanation wraps inside the pane; the six key caps sit on
        // one row, left to right, inside it too.
        for (const QLabel* label : pane.findChildren<QLabel*>()) {
            // The labels may sit inside other widgets, so the last column of each is converted to
            // the pane's coordinates before it is compared.
            QVERIFY(label->mapTo(&pane, QPoint(label->width() - 1, 0)).x() < pane.width());
        }
        const auto keyCaps = pane.findChildren<KeyCap*>();
        QCOMPARE(keyCaps.size(), qsizetype(6));
        for (qsizetype i = 1; i < keyCaps.size(); ++i) {
            // The caps share one parent, so their positions can be compared directly. Starting at
            // 1 gives each cap a left neighbour.
            QCOMPARE(keyCaps[i]->y(), keyCaps[0]->y());
            QVERIFY(keyCaps[i]->x() > keyCaps[i - 1]->geometry().right());
        }
        // The loop has shown that each cap starts to the right of the one before, so checking the
        // last one covers the whole row.
        QVERIFY(keyCaps.back()->geometry().right() < pane.width());
    }
};

HALVANE_TEST_CLASS(StyleComponentsTests)
#include "StyleComponentsTests.moc"
