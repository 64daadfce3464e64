#pragma once
// A folder picker for tests: answers with the folder a test sets.

#include "Marrowfen/Desktop/FolderPicker.h"

namespace Marrowfen {

// Gives `answer` and logs each run's texts.
class FakeFolderPicker final : public FolderPicker {
public:
    std::optional<std::vector<Platform::FileURL>> chooseFolders(QWidget*, const std::string& prompt,
                                                                const std::string& message) override {
        ++runs;
        lastPrompt = prompt;
        lastMessage = message;
        return answer;
    }
    std::optional<std::vector<Platform::FileURL>> answer;
    int runs = 0;
    std::string lastPrompt;
    std::string lastMessage;
};

}  // namespace Marrowfen
