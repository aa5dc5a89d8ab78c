#include "facebook/core/FCGraphObjectProtocol.h"

#include <algorithm>

bool FCProtocol::conformsTo(const FCProtocol& other) const
{
    return this == &other ||
        std::any_of(adoptedProtocols.begin(), adoptedProtocols.end(),
                    [&](const FCProtocol* adopted) { return adopted->conformsTo(other); });
}

const FCProtocol& FCBaseObjectProtocol()
{
    static const FCProtocol protocol{"NSObject", {"isEqual:", "hash", "description"}, {"debugDescription"}, {}};
    return protocol;
}

const FCProtocol& FCGraphObjectProtocol()
{
    static const FCProtocol protocol{
        "FCGraphObject",
        {"count", "objectForKey:", "keyEnumerator", "removeObjectForKey:", "setObject:forKey:"},
        {},
        {&FCBaseObjectProtocol()}};
    return protocol;
}
