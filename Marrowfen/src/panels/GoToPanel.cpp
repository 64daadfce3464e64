#include "Marrowfen/panels/GoToPanel.h"

#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/Desktop/Screens.h"
#include "Marrowfen/panels/GoToView.h"
#include "Marrowfen/panels/Placement.h"
#include "Marrowfen/widgets/Style.h"
#include "MarrowfenKit/PathInput.h"
#include "MarrowfenKit/PathStyle.h"
#include "Platform/FileSystem.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include <unistd.h>

namespace Marrowfen {

using Platform::FileURL;

GoToPanel::KeyPanel::KeyPanel(GoToPanel& owner)
    : RoundedWindow(Qt::Tool | Qt::WindowStaysOnTopHint, Style::panelCornerRadius), owner_(owner) {
    setObjectName(QStringLiteral("goToPanel"));
}

bool GoToPanel::KeyPanel::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        activeSinceShow_ = true;
    } else if (event->type() == QEvent::WindowDeactivate && activeSinceShow_) {
        // The panel lost the keyboard to another window: it closes.
        activeSinceShow_ = false;
        const bool handled = RoundedWindow::event(event);
        owner_.close();
        return handled;
    }
    return RoundedWindow::event(event);
}

void GoToPanel::KeyPanel::showEvent(QShowEvent* event) {
    activeSinceShow_ = false;
    RoundedWindow::showEvent(event);
}

void GoToPanel::KeyPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        owner_.close();
        return;
    }
    RoundedWindow::keyPressEvent(event);
}

GoToPanel::GoToPanel(Layers& layers, const Screens& screens, std::string home, Executor& reading)
    : layers_(layers),
      screens_(screens),
      home_(std::move(home)),
      reading_(reading),
      state_(home_, layers.scheduler, reading) {}

GoToPanel::~GoToPanel() = default;

void GoToPanel::build() {
    panel_ = std::make_unique<KeyPanel>(*this);
    auto* layout = new QVBoxLayout(panel_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The window follows the view's height; its top-left corner stays.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    view_ = new GoToView(state_, {[this] { go(); }, [this] { close(); }});
    layout->addWidget(view_);
}

void GoToPanel::place() {
    const std::optional<Screen> main = screens_.main();
    const ScreenRect screen = main ? main->visibleFrame : ScreenRect{};
    std::optional<ScreenRect> window;
    if (const auto frame = layers_.finder.finderWindowFrame()) {
        window = ScreenRect{frame->x, frame->y, frame->width, frame->height};
    }
    panel_->move(screens_.frame().topLeftToQt(Placement::goToPanelTopLeft(screen, window)));
}

void GoToPanel::show(std::optional<FileURL> base) {
    const std::uint64_t thisShow = ++showCount_;
    state_.reset(base);
    if (!panel_) build();
    panel_->setBlending(screens_.blendsWindows() ? WindowBlending::blended : WindowBlending::opaque);
    place();
    open_ = true;
    layers_.activation.activate();
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
    view_->field()->setFocus(Qt::ActiveWindowFocusReason);
    if (!base) {
        layers_.finder.frontFinderFolder(this, [this, thisShow](std::optional<FileURL> folder) {
            // An answer for an earlier show never fills in a later one.
            if (thisShow != showCount_) return;
            state_.apply(folder.value_or(FileURL(home_)));
        });
    }
}

std::string GoToPanel::missingItemMessage(const FileURL& url, const std::string& home) {
    return "There's no \u201C" + url.lastPathComponent() + "\u201D at " +
           MarrowfenKit::tildePath(url.deletingLastPathComponent().path(), home) + ".";
}

GoToPanel::Found GoToPanel::look(const FileURL& url) {
    return {Platform::FileSystem::exists(url), Platform::FileSystem::isDirectory(url)};
}

void GoToPanel::go() {
    const std::optional<FileURL> url = MarrowfenKit::PathInput::resolve(state_.text(), state_.base(), home_);
    if (!url) return;
    // The item is looked at on the reading executor: a hung mount leaves the
    // panel answering. The answer counts only while this showing is open and
    // the text is still the one it was asked for; a newer Go replaces it.
    going_.cancel();
    going_ = runThen(
        reading_, this, [url = *url] { return look(url); },
        [this, url = *url, text = state_.text(), thisShow = showCount_](Found found) {
            if (!open_ || thisShow != showCount_ || state_.text() != text) return;
            goTo(url, found);
        });
}

void GoToPanel::goTo(const FileURL& url, Found found) {
    if (!found.exists) {
        state_.setError(missingItemMessage(url, home_));
        layers_.beep.beep();
        return;
    }
    const bool plainFolder = found.folder;
    // Hidden, not closed: the file manager takes over the front. The
    // showing ends first, so the loss of the keyboard that hiding brings
    // hands nothing back.
    open_ = false;
    if (panel_) panel_->hide();
    if (!plainFolder) {
        // Files are shown selected in their folder, never opened.
        layers_.workspace.reveal({url});
        return;
    }
    // The look just made on the reading executor found the folder; the
    // bridge goes by it.
    layers_.finder.showInFinder(url, FolderLook::folder, this, [this, folder = url](bool shown) {
        if (shown) return;
        // The item may have changed since: only a folder is opened.
        runThen(
            reading_, this, [folder] { return look(folder); },
            [this, folder](Found now) {
                if (now.folder) {
                    layers_.workspace.open(folder);
                } else if (now.exists) {
                    layers_.workspace.reveal({folder});
                }
            });
    });
}

void GoToPanel::close() {
    going_.cancel();
    if (!open_) return;
    open_ = false;
    if (panel_) panel_->hide();
    handBackActivation();
}

void GoToPanel::handBackActivation() {
    const std::optional<RunningApp> app = layers_.runningApps.frontmost();
    if (!app || app->pid == ::getpid()) return;
    layers_.runningApps.activate(*app);
}

}  // namespace Marrowfen
