#pragma once
// Moving items to the desktop's Trash (the freedesktop.org Trash).

#include "Platform/FileURL.h"

#include <stdexcept>

namespace Marrowfen {

// Why an item could not be trashed; what() is the text for the user, a
// sentence about "it" that follows the item's name ("“a.txt”: It isn't
// there any more.").
class TrashError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Trash {
public:
    virtual ~Trash() = default;
    // Moves the item to the Trash. Throws TrashError when it cannot.
    virtual void trash(const Platform::FileURL& url) = 0;
};

// QFile::moveToTrash. A path that Qt's name conversion would change is
// refused (it could name another file).
class SystemTrash final : public Trash {
public:
    void trash(const Platform::FileURL& url) override;
};

}  // namespace Marrowfen
