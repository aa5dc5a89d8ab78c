#include "thumbnails/WorkerProcesses.h"

#include "thumbnails/ReferenceScene.h"

#include "PostProcess/PostProcess.h"
#include "PostProcess/PostProcessWorkers.h"

#include "foundation/Bundle.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace thumbs {

namespace {

// Shared between the parent and its workers (an anonymous shared mapping).
struct Board {
    std::atomic<int> next{0};                 // the next entry to take
    std::atomic<int> running[kMaxProcesses];  // the entry each worker is on, -1 when none
};
static_assert(std::atomic<int>::is_always_lock_free, "the board is shared between processes");

// A worker's private home, removed when the worker is done.
class PrivateHome {
public:
    PrivateHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "make_thumbnails-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~PrivateHome()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The body of one worker process: the number of entries that failed.
int runWorker(const ThumbnailPlan& plan, Board& board, int slot)
{
    const PrivateHome home;
    if (home.path().empty()) {
        std::fprintf(stderr, "make_thumbnails: cannot make a temporary home folder\n");
        return 1;
    }
    setenv("KESTROVA_HOME", home.path().c_str(), 1);
    fnd::Bundle::main().setResourceRoots({plan.bundleDir});
    // Each worker runs an effect's bands itself, in order: the workers
    // already keep the machine busy, and an effect that draws random
    // numbers gets them in the same order whoever splits it into bands.
    PostProcessWorkers::shared().setThreadCount(1);

    const gfx::ImageRef scene = makeReferenceScene(kSceneWidth, kSceneHeight);
    int failures = 0;
    for (;;) {
        const int k = board.next.fetch_add(1);
        if (k >= int(plan.entries.size()))
            break;
        const ThumbnailEntry& entry = plan.entries[size_t(k)];
        board.running[slot].store(k);
        const auto start = std::chrono::steady_clock::now();
        const auto failure = makeThumbnail(entry, scene, plan.outDir + "/" + entry.fileName);
        board.running[slot].store(-1);
        if (failure) {
            std::fprintf(stderr, "make_thumbnails: \"%s\" failed: %s\n", entry.name.c_str(), failure->c_str());
            ++failures;
        } else if (plan.timings) {
            std::printf("%8.1f ms  %s\n", millisecondsSince(start), entry.name.c_str());
            std::fflush(stdout);
        }
    }
    PostProcess::global_clean();
    return failures;
}

// Waits for the worker and says whether it made all its entries.
bool workerSucceeded(pid_t pid, int slot, const ThumbnailPlan& plan, const Board& board)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        std::perror("make_thumbnails: waiting for a worker");
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    const int k = board.running[slot].load();
    const std::string during =
        k >= 0 ? "while making \"" + plan.entries[size_t(k)].name + "\"" : "after its last entry";
    if (WIFSIGNALED(status))
        std::fprintf(stderr, "make_thumbnails: a worker was killed by signal %d %s\n", WTERMSIG(status),
                     during.c_str());
    else if (k >= 0 || WEXITSTATUS(status) != 1)
        std::fprintf(stderr, "make_thumbnails: a worker stopped with status %d %s\n", WEXITSTATUS(status),
                     during.c_str());
    return false;
}

}  // namespace

bool makeThumbnails(const ThumbnailPlan& plan)
{
    if (plan.entries.empty())
        return true;
    const int processes = std::clamp(plan.processes, 1, std::min(kMaxProcesses, int(plan.entries.size())));
    void* shared = mmap(nullptr, sizeof(Board), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        std::perror("make_thumbnails: sharing the work");
        return false;
    }
    Board* board = new (shared) Board;
    for (std::atomic<int>& running : board->running)
        running.store(-1);

    std::fflush(stdout);
    std::fflush(stderr);
    std::vector<pid_t> workers;
    bool ok = true;
    for (int slot = 0; slot < processes; ++slot) {
        const pid_t pid = fork();
        if (pid == 0)
            std::exit(runWorker(plan, *board, slot) == 0 ? 0 : 1);
        if (pid < 0) {
            std::perror("make_thumbnails: starting a worker");
            ok = false;
            break;
        }
        workers.push_back(pid);
    }
    for (size_t slot = 0; slot < workers.size(); ++slot)
        ok = workerSucceeded(workers[slot], int(slot), plan, *board) && ok;
    board->~Board();
    munmap(shared, sizeof(Board));
    return ok;
}

}  // namespace thumbs
