#include "foundation/ProcessEnvironment.h"

#include "foundation/Paths.h"

#include <cstdlib>

namespace fnd {

void prepareEnvironmentForThreads()
{
    setenv("XDG_DATA_HOME", (Paths::homeDirectory() + "/.local/share").c_str(), 0);
    setenv("XDG_RUNTIME_DIR", "", 0);
    setenv("G_TLS_GNUTLS_PRIORITY", kGLibTLSPriority, 1);
}

}  // namespace fnd
