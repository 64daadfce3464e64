/*
 * Checks how a PopUpMenu description becomes a QMenu and how the user's pick comes back as an
 * index into that description. One test builds the menu without showing it and reads its actions.
 * The other opens it, which blocks inside the menu's own event loop until the menu closes, so the
 * keys have to come from a timer started beforehand.
 */
#include "TestRegistry.h"

#include "Marrowfen/Desktop/MenuPresenter.h"
#include "TempDir.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

using namespace Marrowfen;

class MenuPresenterTests : public QObject {
    Q_OBJECT

private slots:
    void buildsItemsSeparatorsAndSmallFileIcons() {
        TestSupport::TempDir dir;
        auto file = dir.file("A & B.txt");
        PopUpMenu menu{
            "My Templates",
            {PopUpMenuItem{PopUpMenuItem::Kind::item, "A & B.txt", PopUpMenuIcon{file, ItemIcon::lookUp(file.path())},
                           true},
             PopUpMenuItem{PopUpMenuItem::Kind::item, "<b>off</b>", std::nullopt, false}, PopUpMenuItem::separator(),
             PopUpMenuItem{PopUpMenuItem::Kind::item, "Open", std::nullopt, true}}};
        auto qmenu = QtMenuPresenter::build(menu);
        auto actions = qmenu->actions();
        QCOMPARE(actions.size(), 4);
        QCOMPARE(actions[0]->text(), QString("A && B.txt"));  // the "&" shows, it names no mnemonic
        // The data of an action is its position in the item list, and separators count: "Open" is
        // the third choosable item but carries 3, because the separator takes 2.
        QCOMPARE(actions[0]->data().toULongLong(), 0ull);
        QVERIFY(!actions[0]->icon().isNull());
        QCOMPARE(actions[0]->icon().availableSizes().value(0), QSize(16, 16));
        QCOMPARE(actions[1]->text(), QString("<b>off</b>"));
        QVERIFY(!actions[1]->isEnabled());
        QVERIFY(actions[1]->icon().isNull());
        QVERIFY(actions[2]->isSeparator());
        QCOMPARE(actions[3]->data().toULongLong(), 3ull);
    }

    void popUpAnswersTheChosenIndexOrNothing() {
        QtMenuPresenter presenter;
        PopUpMenu menu{"M",
                       {PopUpMenuItem{PopUpMenuItem::Kind::item, "one", std::nullopt, true},
                        PopUpMenuItem{PopUpMenuItem::Kind::item, "two", std::nullopt, true}}};
        // Acts on the menu once it is open, from inside its event loop.
        auto choose = [](int index) {
            // The timer has no parent and must outlive this lambda, which returns before the menu
            // opens. It frees itself with deleteLater, since it is still running its own slot at
            // that point.
            auto* poll = new QTimer;
            QObject::connect(poll, &QTimer::timeout, [poll, index] {
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    auto* open = qobject_cast<QMenu*>(widget);
                    if (open == nullptr || !open->isVisible()) continue;
                    poll->stop();
                    poll->deleteLater();
                    if (index >= 0) {
                        // Return triggers whichever action is active, so the wanted one is made
                        // active first.
                        open->setActiveAction(open->actions().at(index));
                        QTest::keyClick(open, Qt::Key_Return);
                    } else {
                        QTest::keyClick(open, Qt::Key_Escape);
                    }
                    return;
                }
            });
            poll->start(1);
        };
        choose(1);
        QCOMPARE(presenter.popUp(menu), std::optional<std::size_t>(1));
        choose(-1);
        QCOMPARE(presenter.popUp(menu), std::nullopt);
    }
};

HALVANE_TEST_CLASS(MenuPresenterTests)
#include "MenuPresenterTests.moc"
