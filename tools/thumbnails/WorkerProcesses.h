#pragma once

#include "thumbnails/Thumbnail.h"

#include <string>
#include <vector>

namespace thumbs {

struct ThumbnailPlan {
    std::vector<ThumbnailEntry> entries;
    std::string bundleDir;  // where the effects find their textures
    std::string outDir;     // where the thumbnails go
    int processes = 1;
    bool timings = false;  // print each entry's wall time
};

// The upper bound of ThumbnailPlan::processes.
inline constexpr int kMaxProcesses = 16;

// Makes the thumbnail of every entry of the plan. The engine keeps one
// current image per process, so the entries are shared out between worker
// processes, each taking the next entry not yet taken and running it on its
// one thread; each worker has its own private home, so no settings or saved
// parameter values of a user take part. Reports every entry that failed and every worker that crashed (with
// the entry it was running) on stderr. True when every thumbnail was written.
// Call before the process has started any thread: the workers are forked.
bool makeThumbnails(const ThumbnailPlan& plan);

}  // namespace thumbs
