/*
 * Pins the exact texts that RenameTexts builds from plain numbers, flags and strings: padded
 * samples, stepper labels, singular and plural counts, and the caption for a space. No window or
 * model is involved. The sample cases are data driven, so Qt runs digitsSample once for each row
 * that digitsSample_data adds.
 */
#include "TestRegistry.h"

#include "Marrowfen/model/RenameTexts.h"

#include <QtTest>

#include <limits>

using namespace Marrowfen;

namespace {

// Converts from UTF-8, since QCOMPARE wants both sides to have the same type.
QString text(const std::string& value) {
    return QString::fromStdString(value);
}

}  // namespace

class RenameTextsTests : public QObject {
    Q_OBJECT

private slots:
    // Qt finds this by the _data suffix. The column names and types must match the QFETCH calls in
    // digitsSample.
    void digitsSample_data() {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("digits");
        QTest::addColumn<QString>("sample");
        // The width is a minimum: 7 at width 3 gains two zeros, while 123 at width 2 keeps its
        // three digits.
        QTest::newRow("padded") << qint64(7) << qint64(3) << "007";
        QTest::newRow("longer than the width") << qint64(123) << qint64(2) << "123";
        QTest::newRow("default") << qint64(1) << qint64(2) << "01";
        QTest::newRow("zero digits pad to one") << qint64(5) << qint64(0) << "5";
        QTest::newRow("twelve digits pad to nine") << qint64(1) << qint64(12) << "000000001";
        // A width of 2^62 has to be cut to nine before the padding is built, or a string of that
        // length would be asked for.
        QTest::newRow("huge width allocates nothing") << qint64(1) << (qint64(1) << 62) << "000000001";
        QTest::newRow("smallest width") << qint64(1) << std::numeric_limits<qint64>::min() << "1";
        // The minus sign doesn't count towards the width: -3 at width 2 is the sign and then 03.
        QTest::newRow("negative start") << qint64(-3) << qint64(2) << "-03";
    }
    void digitsSample() {
        QFETCH(qint64, start);
        QFETCH(qint64, digits);
        QFETCH(QString, sample);
        QCOMPARE(QString::fromStdString(RenameTexts::digitsSample(start, digits)), sample);
    }

    void labelsAndCounts() {
        QCOMPARE(text(RenameTexts::digitsLabel(1, 2)), QStringLiteral("Digits 2 (01)"));
        // The label names the width as given, 12, though its sample stops at nine digits.
        QCOMPARE(text(RenameTexts::digitsLabel(1, 12)), QStringLiteral("Digits 12 (000000001)"));
        QCOMPARE(text(RenameTexts::startLabel(-3)), QStringLiteral("Start at -3"));
        QCOMPARE(text(RenameTexts::stepLabel(5)), QStringLiteral("Step 5"));
        QCOMPARE(text(RenameTexts::replaceFieldTitle(true)), QStringLiteral("Replace with ($1, $2 for groups)"));
        QCOMPARE(text(RenameTexts::replaceFieldTitle(false)), QStringLiteral("Replace with"));
        QCOMPARE(text(RenameTexts::itemCount(0)), QStringLiteral("0 items"));
        QCOMPARE(text(RenameTexts::itemCount(1)), QStringLiteral("1 item"));
        QCOMPARE(text(RenameTexts::changeCount(0)), QStringLiteral("Nothing to rename yet."));
        QCOMPARE(text(RenameTexts::changeCount(1)), QStringLiteral("1 file will be renamed."));
        QCOMPARE(text(RenameTexts::changeCount(3)), QStringLiteral("3 files will be renamed."));
        // Noun and verb both follow the count.
        QCOMPARE(text(RenameTexts::problemCount(1)), QStringLiteral("1 name has a problem"));
        QCOMPARE(text(RenameTexts::problemCount(2)), QStringLiteral("2 names have problems"));
        // The count is left out for 0 and 1, so the title stays plain until several files are
        // meant.
        QCOMPARE(text(RenameTexts::renameButtonTitle(0)), QStringLiteral("Rename"));
        QCOMPARE(text(RenameTexts::renameButtonTitle(1)), QStringLiteral("Rename"));
        QCOMPARE(text(RenameTexts::renameButtonTitle(3)), QStringLiteral("Rename 3 Files"));
        QCOMPARE(text(RenameTexts::undoTitle(1)), QStringLiteral("Rename 1 Item"));
        QCOMPARE(text(RenameTexts::undoTitle(2)), QStringLiteral("Rename 2 Items"));
        QCOMPARE(text(RenameTexts::renamedMessage(1)), QStringLiteral("Renamed 1 item."));
        QCOMPARE(text(RenameTexts::renamedMessage(2)), QStringLiteral("Renamed 2 items."));
    }

    void separatorCaptionOnlyForOneSpace() {
        QCOMPARE(text(RenameTexts::separatorCaption(" ")), QStringLiteral("(a space)"));
        // Two spaces and a tab get no caption either, so the rule is exactly one space and not
        // blank text in general.
        for (const char* other : {"", "  ", "-", "\t"})
            QCOMPARE(text(RenameTexts::separatorCaption(other)), QStringLiteral(""));
    }
};

HALVANE_TEST_CLASS(RenameTextsTests)
#include "RenameTextsTests.moc"
