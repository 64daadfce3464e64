#pragma once
// A pasteboard for tests: the clipboard in memory, with changes made elsewhere.

#include "Marrowfen/Desktop/Pasteboard.h"

namespace Marrowfen {

// In memory. outsideChange() plays another program's write. Whether this
// application may write, and whether the desktop takes its writes, are set
// by the test; confirmWrite() answers at once.
class FakePasteboard final : public Pasteboard {
public:
    std::int64_t changeCount() const override { return count_; }
    void writeText(const std::string& text) override;
    std::optional<std::string> text() const override { return text_; }
    void writeFileURLs(const std::vector<Platform::FileURL>& urls) override;
    std::vector<Platform::FileURL> fileURLs() const override { return urls_; }
    std::vector<Platform::FileURL> markedCut() const override;
    bool mayWrite() const override { return writable; }
    void confirmWrite(QObject* context, std::function<void(bool)> done) override;

    // Another program replaced the contents (with text, when given).
    void outsideChange(std::optional<std::string> text = std::nullopt);
    // Another program put these file URLs on the pasteboard.
    void outsideFileURLs(std::vector<Platform::FileURL> urls);
    // A file manager cut these items: file URLs marked as a cut.
    void outsideCut(std::vector<Platform::FileURL> urls);

    int writeCount = 0;       // writes made through this object
    bool writable = true;     // what mayWrite() says
    bool takesWrites = true;  // whether the desktop keeps what is written (else the contents stay)

private:
    // Another program's write, told to the observers.
    enum class Mark { none, cut };
    void replacedElsewhere(std::optional<std::string> text, std::vector<Platform::FileURL> urls, Mark mark);

    std::int64_t count_ = 0;
    std::optional<std::string> text_;
    std::vector<Platform::FileURL> urls_;
    bool cutMarked_ = false;
};

}  // namespace Marrowfen
