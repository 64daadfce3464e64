#pragma once
// Update prompts for tests: records what the updater would show.

#include "Marrowfen/update/UpdatePrompts.h"

#include <functional>
#include <vector>

namespace Marrowfen {

// Records every prompt; offers get `nextAnswer`.
class RecordingUpdatePrompts final : public UpdatePrompts {
public:
    struct Shown {
        QString title, message;
        bool offered = false;
    };

    void inform(const QString& title, const QString& message) override { shown.push_back({title, message, false}); }
    Answer offer(const QString& title, const QString& message, const QString&, const QString&) override {
        shown.push_back({title, message, true});
        return nextAnswer;
    }
    void openPage(const std::string& url) override { opened.push_back(url); }

    std::vector<Shown> shown;
    std::vector<std::string> opened;
    Answer nextAnswer = Answer::decline;
};

}  // namespace Marrowfen
