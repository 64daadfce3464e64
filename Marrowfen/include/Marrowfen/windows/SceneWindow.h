#pragma once
// The application's two regular windows, "main" and "rename": a titled
// window with a minimum and a default size, its content centred, and the
// application's menu bar.

#include "Plinthwork/MenuBarModel.h"

#include <QMainWindow>
#include <QSize>
#include <QString>

#include <string>

namespace Marrowfen {

struct SceneLayout {
    std::string id;     // "main", "rename"
    QString title;      // "Halvane", "Batch Rename"
    QSize minimumSize;  // of the content
    QSize defaultSize;

    // The titles and sizes of the two windows.
    static SceneLayout main();
    static SceneLayout rename();
};

class SceneWindow final : public QMainWindow {
    Q_OBJECT

public:
    // Takes `content` (made by the window's factory) as its central widget.
    SceneWindow(SceneLayout scene, QWidget* content);

    const SceneLayout& scene() const { return scene_; }
    QWidget* content() const { return content_; }

    // Renders the model into this window's menu bar.
    void setMenus(const Plinthwork::MenuBarModel& menus);

    // Shows the window (the first time at its default size, or smaller
    // where the screen is, centred inside the visible area of the screen
    // under the pointer) and brings it forward.
    void present();

private:
    SceneLayout scene_;
    QWidget* content_;
    bool presented_ = false;
};

}  // namespace Marrowfen
