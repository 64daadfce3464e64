#pragma once
// The main window's content: a sidebar of the four panes (Setup, Settings,
// Undo History, How to Use) with their badges, and a detail column with the
// selected pane above the notice bar. The notice bar shows a notice in two
// lines; a longer one has its whole text in the bar's tooltip, and "Show
// All" opens it whole in the bar (scrolling past twelve lines, selectable),
// where it stays until "Show Less", also once the notice has gone. The
// selection is AppModel::pane, so
// the tray menu and the Go menu can open the window on a pane and the
// sidebar follows. Each time the content comes on screen it stores the
// window opener, makes the application a regular one and refreshes the
// permission flags.

#include "Marrowfen/windows/AboutPanel.h"
#include "Marrowfen/Desktop/WindowOpener.h"
#include "Marrowfen/model/Pane.h"
#include "Marrowfen/windows/SettingsView.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QListWidget;
class QPlainTextEdit;
class QScrollArea;

// moc cannot read <concepts>, which the observable values include, and
// needs none of these to see the class.
#ifndef Q_MOC_RUN
#include "Platform/FileURL.h"
#include "Marrowfen/base/Observable.h"
#endif

namespace Marrowfen {

class AppModel;
class ClampedLabel;
class SymbolImage;
class FolderPicker;

// What the panes reach beyond the model and its layers.
struct MainViewServices {
    // Stored into the window opener on every showing.
    WindowOpener::Action openWindow;
    FolderPicker& folderPicker;
    TerminalLookup terminalInstalled;
    Platform::FileURL home;
    NetworkUse network;
    std::function<bool()> startKeyTap;
    std::function<void()> closeWindow;
    // Makes the footer of How to Use.
    std::function<QWidget*()> footer;
};

class MainView : public QWidget {
    Q_OBJECT

public:
    MainView(AppModel& model, MainViewServices services, QWidget* parent = nullptr);
    ~MainView() override;

    // The badge of a pane's sidebar row (0 is not drawn).
    int badgeCount(Pane pane) const;
    // Runs each time the content comes on screen; what the notice bar
    // shows then counts as seen (AppModel::noticeSeen).
    void onAppear();

    // The pane shown now, and the parts of the window.
    QWidget* paneView() const { return paneView_; }
    QListWidget* sidebar() const { return sidebar_; }
    QWidget* noticeBar() const { return noticeBar_; }
    // The notice's mark: the success check or the failure's warning,
    // hidden for plain information.
    SymbolImage* noticeMark() const { return noticeMark_; }
    // "Show All" / "Show Less", shown while the notice is longer than its
    // two lines; and the whole notice it opens.
    QAbstractButton* noticeShowAll() const { return noticeShowAll_; }
    QPlainTextEdit* noticeWhole() const { return noticeWhole_; }
    QScrollArea* scrollArea() const { return scroll_; }

    static constexpr int sidebarMinimumWidth = 170;
    static constexpr int sidebarIdealWidth = 190;
    static constexpr int paneMaximumWidth = 900;
    static constexpr int panePadding = 24;
    // The lines the opened notice shows before it scrolls.
    static constexpr int noticeOpenLines = 12;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPane(Pane pane);
    void refreshSelection();
    void refreshBadges();
    void refreshNotice();
    void setNoticeOpen(bool open);
    void refreshShowAll();
    void refreshNoticeSize();

    AppModel& model_;
    MainViewServices services_;
    QListWidget* sidebar_;
    QScrollArea* scroll_;
    QWidget* paneView_ = nullptr;
    QWidget* noticeBar_;
    SymbolImage* noticeMark_;
    ClampedLabel* noticeText_;
    QAbstractButton* noticeShowAll_;
    QPlainTextEdit* noticeWhole_;
    QString noticeShown_;  // the notice in the bar, cut to what it can hold
    bool noticeOpen_ = false;
    std::vector<Subscription> watches_;
};

}  // namespace Marrowfen
