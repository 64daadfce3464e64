#pragma once
// The Settings pane of the main window: five cards of switches and pickers
// over the settings in config.json, plus Open at Login (the login item, not
// a setting of the file). There is no Save button: every control assigns
// AppModel::config whole, with its one field replaced, and the model saves
// 0.4 s after the last change. Choosing what is already chosen writes
// nothing. The pane keeps no copy of the settings; it redraws from the
// model's observers.

#include "MarrowfenKit/TerminalApp.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;

// moc cannot read <concepts>, which the observable values include, and
// needs none of these to see the class.
#ifndef Q_MOC_RUN
#include "Platform/FileURL.h"
#include "Marrowfen/base/Observable.h"
#endif

namespace Marrowfen {

class AppModel;
class Card;
class ClampedLabel;
class FolderPicker;

// Whether a terminal application is installed; asked at every drawing.
using TerminalLookup = std::function<bool(MarrowfenKit::TerminalApp)>;

// The terminal picker's item: its title, followed by " (not installed)"
// when it is not installed.
QString terminalItemTitle(MarrowfenKit::TerminalApp app, bool installed);
// The terminals the picker offers, in order: the system's own first (also
// when none is installed, as Open Terminal Here falls back to it), then each
// other one that is installed. A terminal with no program on this system
// (iTerm) is never offered.
std::vector<MarrowfenKit::TerminalApp> offeredTerminals(const TerminalLookup& isInstalled);
// The picker's choice for the stored terminal: itself when offered, else the
// system's (what Open Terminal Here runs then).
MarrowfenKit::TerminalApp shownTerminal(MarrowfenKit::TerminalApp stored,
                                        const std::vector<MarrowfenKit::TerminalApp>& offered);

class SettingsView : public QWidget {
    Q_OBJECT

public:
    SettingsView(AppModel& model, FolderPicker& picker, TerminalLookup isInstalled, Platform::FileURL home,
                 QWidget* parent = nullptr);
    ~SettingsView() override;

    // Whether the terminal is installed, by the lookup given.
    bool isInstalled(MarrowfenKit::TerminalApp app) const;

    static constexpr int pickerMaximumWidth = 360;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void refreshTerminalTitles();
    template <class Edit>
    void edit(Edit&& change);

    AppModel& model_;
    TerminalLookup isInstalled_;
    Card* keys_;
    QCheckBox* cutPaste_;
    QCheckBox* showCutHUD_;
    QCheckBox* goToShortcut_;
    QLabel* keysCaption_;
    QCheckBox* renameNewFiles_;
    QComboBox* terminal_;
    QComboBox* pathStyle_;
    QCheckBox* openAtLogin_;
    ClampedLabel* lives_;
    Subscription watch_;
    Subscription bridgeWatch_;
    Subscription keysWatch_;
    Subscription loginWatch_;
};

}  // namespace Marrowfen
