/*
 * Makes a random UUID as 36 upper-case characters, NUL-terminated while buffered.
 */
#include "Platform/Uuid.h"

#include <uuid/uuid.h>

namespace Platform {

std::string newUUIDString() {
    uuid_t id;
    uuid_generate_random(id);
    char text[37];
    uuid_unparse_upper(id, text);
    return text;
}

}  // namespace Platform
