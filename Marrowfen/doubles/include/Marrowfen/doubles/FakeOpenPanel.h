#pragma once
// An open panel for tests: answers with the items a test sets.

#include "Marrowfen/Desktop/OpenPanel.h"

namespace Marrowfen {

// Gives `answer` and counts the runs, for tests.
class FakeOpenPanel final : public OpenPanel {
public:
    std::optional<std::vector<Platform::FileURL>> chooseItems(QWidget*, const char* prompt) override {
        ++runs;
        lastPrompt = prompt;
        return answer;
    }
    std::optional<std::vector<Platform::FileURL>> answer;
    int runs = 0;
    const char* lastPrompt = nullptr;
};

}  // namespace Marrowfen
