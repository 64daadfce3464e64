#pragma once
// Swapping the content a pane rebuilds: the old widget leaves the layout and
// the widget tree at once, and is deleted only once the event that led here
// (perhaps a click inside it) is over.

class QBoxLayout;
class QWidget;

namespace Marrowfen {

// Takes `shown` (when not null) out of `layout`, adds `replacement` at the
// layout's end and makes it the one shown.
void replaceContent(QBoxLayout& layout, QWidget*& shown, QWidget* replacement);

}  // namespace Marrowfen
