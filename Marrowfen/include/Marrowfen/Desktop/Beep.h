#pragma once
// The system beep: the one sound the application makes, for refused input
// (an unknown path in the go-to panel, a paste with nothing left to move).

namespace Marrowfen {

class Beep {
public:
    virtual ~Beep() = default;
    virtual void beep() = 0;
};

// QApplication::beep().
class SystemBeep final : public Beep {
public:
    void beep() override;
};

}  // namespace Marrowfen
