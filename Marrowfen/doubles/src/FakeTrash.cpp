/*
 * Records trashed URLs; a path listed in `failing` throws instead and is not recorded.
 */
#include "Marrowfen/doubles/FakeTrash.h"

namespace Marrowfen {

void FakeTrash::trash(const Platform::FileURL& url) {
    if (failing.count(url.path()) != 0) {
        throw TrashError("It couldn't be moved to the Trash.");
    }
    trashed.push_back(url);
}

}  // namespace Marrowfen
