#pragma once
// One scanner in use: its worker process, and the thread that talks to it so that no call of the window
// waits on the device. Jobs (open, scan a page) run one after the other on that thread; a cancel can
// come from any thread. Closing ends the worker within a bound and joins the thread.

#include "platform/twaindsm/sources/sane/PageReceiver.h"
#include "platform/twaindsm/sources/sane/ScanSettings.h"
#include "platform/twaindsm/sources/sane/WorkerProcess.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace plat::sane {

struct WorkerConfig {
    std::string program;                                        // the worker's path
    std::vector<std::pair<std::string, std::string>> env;      // SANE_CONFIG_DIR and the like
    int startTimeoutMs = 30000;   // sane_init and sane_open (USB and network probing)
    // The whole search for devices (the network's scanners answer within seconds); below the bound our
    // manager gives a source listing its devices, so a slow network costs the list only its scanners.
    int listTimeoutMs = 20000;
    int scanTimeoutMs = 90000;    // silence while scanning (a lamp warming up)
    int quitGraceMs = 2000;
};

// The end of a job: Good, a SANE status, or the worker lost.
struct JobResult {
    Status status = Status::Good;
    WorkerFailure failure = WorkerFailure::None;
    bool Ok() const { return status == Status::Good && failure == WorkerFailure::None; }
};

class DeviceSession {
public:
    explicit DeviceSession(WorkerConfig config);
    ~DeviceSession();
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    // Starts a worker and opens the device, on the session's thread.
    void Open(const std::string& device);
    // Waits at most ms for the open; true once it has ended (well or not).
    bool WaitOpen(int ms);
    bool Opened(JobResult* result = nullptr) const;
    std::vector<OptionInfo> Options() const;

    struct PageJob {
        ScanSettings settings;
        ScanAssembler::Allocate allocate;
        // Called on the session's thread.
        std::function<void(std::int64_t, std::int64_t)> progress;
        std::function<void(const PageOutcome&, const ScanAssembler&, const std::vector<OptionInfo>&)> done;
    };
    // Sets the device's options from the settings, scans one page and hands it to job.done.
    void ScanPage(PageJob job);
    // Stops the page being scanned (it ends as cancelled). Any thread.
    void Cancel();
    // Ends the backend's batch after the last page (the feeder stops).
    void EndBatch();
    // Ends the worker (asking first, then killing) and joins the thread.
    void Close();

    // Lists the devices SANE can reach, with a worker of its own.
    static bool ListDevices(const WorkerConfig& config, std::vector<DeviceInfo>& devices);

private:
    void Post(std::function<void()> job);
    void Run();
    bool Exchange(Command command, std::span<const std::uint8_t> payload, Reply expect, std::vector<std::uint8_t>& reply,
                  int timeoutMs, JobResult& result);
    void RunPage(PageJob& job);

    WorkerConfig m_config;
    WorkerProcess m_worker;
    std::atomic<pid_t> m_pid{-1};

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    bool m_finished = false;
    bool m_openDone = false;
    bool m_opened = false;
    JobResult m_openResult;
    std::vector<OptionInfo> m_options;
    std::thread m_thread;
};

}  // namespace plat::sane
