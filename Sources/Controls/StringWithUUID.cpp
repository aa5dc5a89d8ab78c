#include "Controls/StringWithUUID.h"

#include "foundation/UUID.h"

std::string stringWithUUID() { return fnd::newUUIDString(); }
