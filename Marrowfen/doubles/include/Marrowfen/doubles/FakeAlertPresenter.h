#pragma once
// An alert presenter for tests: records the alerts, answers as told.

#include "Marrowfen/Desktop/AlertPresenter.h"

namespace Marrowfen {

// Records the alerts and answers from `answers` in order (0 when it runs out).
class FakeAlertPresenter final : public AlertPresenter {
public:
    int run(const Alert& alert) override;

    std::vector<Alert> shown;
    std::vector<int> answers;
};

}  // namespace Marrowfen
