#include "foundation/Error.h"

namespace fnd {

std::string Error::localizedDescription() const
{
    const Value& text = userInfo[kLocalizedDescriptionKey];
    if (text.isString() && !text.string().empty())
        return text.string();
    return "The operation couldn't be completed. (" + domain + " error " + std::to_string(code) + ".)";
}

}  // namespace fnd
