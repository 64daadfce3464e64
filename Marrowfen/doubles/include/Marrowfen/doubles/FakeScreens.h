#pragma once
// Screens for tests: the frames and the pointer position a test sets.

#include "Marrowfen/Desktop/Screens.h"

namespace Marrowfen {

// Screens and a pointer set by the test. The primary (the first screen)
// sits at Qt's origin. They blend windows unless the test says not.
class FakeScreens final : public Screens {
public:
    std::vector<Screen> list;
    std::optional<ScreenPoint> pointerAt;
    bool blending = true;

    std::vector<Screen> screens() const override { return list; }
    std::optional<ScreenPoint> pointer() const override { return pointerAt; }
    DesktopFrame frame() const override;
    bool blendsWindows() const override { return blending; }
};

}  // namespace Marrowfen
