#pragma once

// The engine's worker threads: one job at a time is split into numbered
// pieces ("bands") that the workers and the calling thread take in
// increasing order until none is left.

#include <functional>

class PostProcessWorkers {
public:
    // The process-wide pool. Its threads start on first use and live until exit.
    static PostProcessWorkers& shared();

    // The number of threads a job runs on, the caller included: the value of
    // setThreadCount, else $KESTROVA_THREADS when it is a positive number,
    // else the machine's hardware threads.
    int threadCount() const;
    // 0 goes back to the default.
    void setThreadCount(int count);

    // Calls body(band) once for every band in [0, bands) and returns when all
    // calls have returned. Bands are handed out in increasing order, so a
    // band is started only after every lower one was. When another job is
    // running (two effects running at once), the caller runs its bands
    // alone rather than wait. When a band throws, no further band starts
    // and run throws the first exception once every running band is done.
    void run(int bands, const std::function<void(int band)>& body);

    PostProcessWorkers(const PostProcessWorkers&) = delete;
    PostProcessWorkers& operator=(const PostProcessWorkers&) = delete;

private:
    PostProcessWorkers();
    ~PostProcessWorkers();
    struct Impl;
    Impl* m_impl;  // never freed: the pool lives as long as the process
};
