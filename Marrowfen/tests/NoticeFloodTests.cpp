// What floods of commands cost the UI: a notice built from a text of many
// megabytes is laid out only as far as it shows, and reveals of many new
// items go out as one call per folder.

#include "TestRegistry.h"

#include "Marrowfen/doubles/FakeWorkspace.h"
#include "Marrowfen/doubles/ManualScheduler.h"
#include "Marrowfen/widgets/ClampedLabel.h"
#include "Marrowfen/widgets/DisplayText.h"
#include "Marrowfen/widgets/PaneHeader.h"
#include "Marrowfen/work/RevealBatch.h"
#include "Marrowfen/Desktop/Scheduler.h"
#include "Marrowfen/Desktop/Workspace.h"

#include <QtTest>

#include <string>
#include <vector>

using namespace Marrowfen;
using Platform::FileURL;

class NoticeFloodTests : public QObject {
    Q_OBJECT

private slots:
    void longTextsAreCutInTheMiddleBeforeLayout() {
        QCOMPARE(elidedForDisplay(QStringLiteral("short"), 10), QStringLiteral("short"));
        QCOMPARE(elidedForDisplay(QStringLiteral("abcdefghij"), 5), QStringLiteral("ab…ij"));
        // A pair (an emoji) is never split: the cut moves to its edge.
        const QString pairs = QString::fromUtf8("😀😀😀😀😀😀");
        for (qsizetype n = 3; n < 12; ++n) {
            const QString cut = elidedForDisplay(pairs, n);
            QVERIFY(cut.size() <= n);
            QVERIFY(!cut.front().isLowSurrogate() && !cut.back().isHighSurrogate());
            for (qsizetype i = 0; i + 1 < cut.size(); ++i) {
                QVERIFY(!(cut.at(i).isHighSurrogate() && !cut.at(i + 1).isLowSurrogate()));
            }
        }
        // UTF-8 is cut before it is converted, at a character's start.
        const std::string path = "/" + std::string(16 << 20, 'a') + "/ünïcode end";
        const QString shown = displayText(path, 2000);
        QCOMPARE(shown.size(), qsizetype(2000));
        QVERIFY(shown.startsWith(QStringLiteral("/aaa")));
        QVERIFY(shown.endsWith(QString::fromUtf8("/ünïcode end")));
        QCOMPARE(displayText("éé", 10), QString::fromUtf8("éé"));
    }

    void aNoticeOfSixteenMebibytesLaysOutOnlyWhatShows() {
        const QString path = QStringLiteral("Copied: /") + QString(16 << 20, QLatin1Char('x'));
        ClampedLabel label(path, 2);
        label.resize(560, 40);
        QCOMPARE(label.text().size(), path.size());  // the label's text stays whole
        const QStringList lines = label.lines();
        QCOMPARE(lines.size(), 2);
        for (const QString& line : lines) QVERIFY(line.size() < 1000);
        QVERIFY(label.heightForWidth(560) > 0);
        QVERIFY(label.sizeHint().width() <= 561);
        QCOMPARE(clampedLines(path, label.font(), 300, 3).size(), 3);
    }

    // The first reveal goes out at once; those right behind it are
    // gathered into one call per folder.
    void revealsOfAFloodGoOutOncePerFolder() {
        ManualScheduler clock;
        FakeWorkspace workspace;
        RevealBatch reveals(workspace, clock);
        const FileURL a("/f/a.txt"), b("/f/b.txt"), c("/g/c.txt");

        reveals.reveal({a});
        QCOMPARE(workspace.revealed, (std::vector<std::vector<FileURL>>{{a}}));
        for (int i = 0; i < 3000; ++i) {
            reveals.reveal({FileURL("/f/new " + std::to_string(i))});
            reveals.reveal({c});
            clock.advance(Duration(1));
        }
        reveals.reveal({b});
        // Never more than `longest` behind the first gathered reveal.
        QCOMPARE(workspace.revealed.size(), std::size_t(3));
        QCOMPARE(workspace.revealed[1].size(), std::size_t(RevealBatch::longest.count()));
        QCOMPARE(workspace.revealed[2], std::vector<FileURL>{c});
        clock.advance(RevealBatch::quiet);
        QCOMPARE(workspace.revealed.size(), std::size_t(5));
        QCOMPARE(workspace.revealed[4], std::vector<FileURL>{c});
        QCOMPARE(workspace.revealed[3].back(), b);
        QCOMPARE(reveals.waitingCount(), std::size_t(0));

        // After a quiet spell the next reveal goes out at once again.
        clock.advance(RevealBatch::quiet);
        reveals.reveal({a});
        QCOMPARE(workspace.revealed.size(), std::size_t(6));
    }
};

HALVANE_TEST_CLASS(NoticeFloodTests)
#include "NoticeFloodTests.moc"
