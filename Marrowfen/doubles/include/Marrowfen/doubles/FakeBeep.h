#pragma once
// A beep for tests: counts the beeps.

#include "Marrowfen/Desktop/Beep.h"

namespace Marrowfen {

// Counts the beeps, for tests.
class FakeBeep final : public Beep {
public:
    void beep() override { ++count; }
    int count = 0;
};

}  // namespace Marrowfen
