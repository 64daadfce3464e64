/*
 * Checks the system alert by driving a real message box, and the fake alert by reading back what
 * it recorded. A call to run() on the system presenter does not return until the box is answered,
 * so each test first queues what to do with the box and then calls run(). The queued step executes
 * inside that blocked call, and the returned number says which button was taken. The fake needs no
 * event loop, because it answers straight away.
 */
#include "TestRegistry.h"
#include "Screenshot.h"

#include "Marrowfen/Desktop/AlertPresenter.h"
#include "Marrowfen/doubles/FakeAlertPresenter.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace Marrowfen;

namespace {

// Runs `act` on the alert once it is up.
void whenShown(std::function<void(QMessageBox&)> act) {
    // Has to be called before run(), since nothing after run() executes while the box is open.
    // `act` is captured by value because the timer outlives this call.
    QTimer::singleShot(10, [act] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            act(*box);
        } else {
            // No box is up yet, so look again in another 10 ms; a slow start delays the step and
            // does not lose it.
            whenShown(act);
        }
    });
}

}  // namespace

class AlertPresenterTests : public QObject {
    Q_OBJECT

private slots:
    void returnPicksTheFirstButton() {
        SystemAlertPresenter alerts;
        whenShown([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
        QCOMPARE(alerts.run({"Replace it?", "", {"Replace", "Keep Both", "Cancel"}, Alert::Style::warning}), 0);
    }

    void theClickedButtonsIndexComesBack() {
        SystemAlertPresenter alerts;
        whenShown([](QMessageBox& box) {
            for (QAbstractButton* button : box.buttons()) {
                // The button is found by its text, as the platform's style may lay buttons out in
                // another order than the one passed in.
                if (button->text() == "Cancel") button->click();
            }
        });
        // Counted from 0 in the order given: Replace is 0, Keep Both 1, Cancel 2.
        QCOMPARE(alerts.run({"Replace it?", "", {"Replace", "Keep Both", "Cancel"}, Alert::Style::warning}), 2);
    }

    // Texts are plain: a name like <b>x</b> shows as typed.
    void textsArePlain() {
        SystemAlertPresenter alerts;
        QStringList shownTexts;
        QString picture;
        whenShown([&](QMessageBox& box) {
            for (QLabel* label : box.findChildren<QLabel*>()) {
                // Labels without text are passed over, since only labels that show text have a
                // format to check.
                if (!label->text().isEmpty()) {
                    shownTexts << label->text();
                    QCOMPARE(label->textFormat(), Qt::PlainText);
                }
            }
            picture = TestSupport::saveScreenshot(box, QStringLiteral("alert-plain-text"));
            QTest::keyClick(&box, Qt::Key_Return);
        });
        alerts.run({"Couldn't move “<b>x</b>”.", "“<b>x</b>” isn't there any more.", {"OK"}, Alert::Style::critical});
        // Checked after run() returns, because the lists are filled while the box is up.
        QVERIFY(shownTexts.contains(QStringLiteral("Couldn't move “<b>x</b>”.")));
        QVERIFY(shownTexts.contains(QStringLiteral("“<b>x</b>” isn't there any more.")));
        QVERIFY(!picture.isEmpty());
    }

    void fakeRecordsAndAnswersInOrder() {
        FakeAlertPresenter fake;
        fake.answers = {1};
        QCOMPARE(fake.run({"a", "", {"x", "y"}, Alert::Style::informational}), 1);
        // The one scripted answer went to the first call; with none left, run() gives 0.
        QCOMPARE(fake.run({"b", "", {}, Alert::Style::informational}), 0);
        QCOMPARE(fake.shown.size(), std::size_t(2));
        QCOMPARE(fake.shown[1].message, std::string("b"));
    }
};

HALVANE_TEST_CLASS(AlertPresenterTests)
#include "AlertPresenterTests.moc"
