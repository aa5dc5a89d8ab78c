#include "foundation/Log.h"

#include <cstdio>

// The process entry. It grows into the editor as the screens land; for now it
// reports which build is running.
int main()
{
    std::printf("Kestrova 1.0\n");
    fnd::log("the editor's screens are not built yet");
    return 0;
}
