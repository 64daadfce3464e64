#pragma once
// The content of the batch-rename window ("rename", titled "Batch Rename"):
// the options pane on the left and the file list pane on the right, side by
// side in a splitter, both over the application's one rename model. It shows
// the files and rule the model holds when it is made; making it resets
// nothing. Command-Return (Ctrl+Return or Ctrl+Enter) presses Rename while
// Rename is enabled.

#include <QSplitter>

namespace Marrowfen {

class AppModel;
class OpenPanel;
class RenameFileListPane;
class RenameModel;
class RenameOptionsPane;

class RenameView final : public QSplitter {
    Q_OBJECT

public:
    // The window's content over `app` and its rename model, adding files
    // with `openPanel`.
    RenameView(AppModel& app, RenameModel& rename, OpenPanel& openPanel, QWidget* parent = nullptr);

    // The window's title, default size and minimum size.
    static constexpr const char* windowTitle = "Batch Rename";
    static constexpr int defaultWidth = 980, defaultHeight = 640;
    static constexpr int minimumWidth = 820, minimumHeight = 520;

    RenameOptionsPane* options() const { return options_; }
    RenameFileListPane* fileList() const { return fileList_; }

private:
    RenameOptionsPane* options_;
    RenameFileListPane* fileList_;
};

}  // namespace Marrowfen
