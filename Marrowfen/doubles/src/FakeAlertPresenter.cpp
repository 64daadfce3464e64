/*
 * Records each alert and returns the answer scripted at the same position, or 0 past the end.
 */
#include "Marrowfen/doubles/FakeAlertPresenter.h"

namespace Marrowfen {

int FakeAlertPresenter::run(const Alert& alert) {
    shown.push_back(alert);
    const std::size_t index = shown.size() - 1;
    return index < answers.size() ? answers[index] : 0;
}

}  // namespace Marrowfen
