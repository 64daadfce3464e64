#pragma once
// The window of the maker's other applications, and the footer that leads
// to it.
//
// KindredView hosts the library's list view at a fixed 440 × 400, with the
// application's configuration: its own entry ("halvane") and its identifier
// are never listed, links carry the campaign source "halvane", every entry
// may be listed (the application is sold directly) and the list may use the
// network. Links open with the desktop's URL handler (Workspace); symbols
// come from the application's symbol table.
//
// KindredWindow makes the window on first show (a top-level window with a
// close button only, centred, hidden rather than deleted when closed) and
// on every show switches to the regular activation policy, activates the
// application and brings the window forward. UI thread only.

#include "KindredKit/KindredList.h"
#include "KindredKit/KindredListView.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>

namespace Marrowfen {

class AppActivation;
class Workspace;

class KindredView final : public QWidget {
    Q_OBJECT

public:
    // The content's fixed size.
    static constexpr QSize contentSize{440, 400};

    // The configuration handed to the library.
    static KindredKit::KindredConfig config();

    // Makes the list of a new view. The standard one uses the library's
    // loader for the application's identifier, starting from the memory copy.
    using ListFactory = std::function<std::unique_ptr<KindredKit::KindredList>(const KindredKit::KindredConfig&)>;
    static std::unique_ptr<KindredKit::KindredList> standardList(const KindredKit::KindredConfig& config);

    // A view whose list `factory` makes (tests: a fake transport and a
    // temporary cache); an empty factory is the standard one.
    explicit KindredView(Workspace& workspace, const ListFactory& factory = {}, QWidget* parent = nullptr);

    KindredKit::KindredListView& listView() { return *list_; }

private:
    KindredKit::KindredListView* list_;
};

// The window of the list, owned by the application (or a test).
class KindredWindow {
public:
    KindredWindow(AppActivation& activation, Workspace& workspace, KindredView::ListFactory factory = {});
    ~KindredWindow();
    KindredWindow(const KindredWindow&) = delete;
    KindredWindow& operator=(const KindredWindow&) = delete;

    // Shows the window, making it on first use.
    void show();
    // The window, while it exists (null before the first show).
    QWidget* window() const { return window_.data(); }

private:
    AppActivation& activation_;
    Workspace& workspace_;
    KindredView::ListFactory factory_;
    QPointer<QWidget> window_;
};

// One line for the end of a pane: "Halvane is made by Brindlemoor, who also
// make other small Mac apps." and a small "More Mac Apps…" button that runs
// `showWindow` (the application's: its KindredWindow's show).
// Both texts are the library's (KindredListView::madeBy and menuTitle), in
// its language.
class KindredFooter final : public QWidget {
    Q_OBJECT

public:
    explicit KindredFooter(std::function<void()> showWindow, QWidget* parent = nullptr);
};

}  // namespace Marrowfen
