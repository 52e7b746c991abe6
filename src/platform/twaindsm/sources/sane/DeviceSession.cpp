/*
 * Runs every device job on one session thread, so callers never block on the scanner. Post queues
 * a job under m_lock and wakes Run, which takes jobs in order until m_stopping is set. Open and
 * ScanPage each post one job that talks to the worker through Exchange; Open publishes its result
 * under the same lock for WaitOpen, Opened and Options. Close sets m_stopping, drops queued jobs
 * and asks the worker to quit. If the thread does not finish in time, Close kills the worker by
 * pid, then joins. ListDevices stands apart and uses a worker of its own.
 */
#include "platform/twaindsm/sources/sane/DeviceSession.h"

#include <algorithm>
#include <chrono>
#include <csignal>

namespace plat::sane {

DeviceSession::DeviceSession(WorkerConfig config) : m_config(std::move(config))
{
    // The thread starts in the body, after every member is built, because Run reads m_lock, m_jobs
    // and m_worker at once.
    m_thread = std::thread([this] { Run(); });
}

// Close returns at once when the thread is no longer joinable, so the destructor after an explicit
// Close does nothing more.
DeviceSession::~DeviceSession() { Close(); }

void DeviceSession::Post(std::function<void()> job)
{
    std::lock_guard lock(m_lock);
    // Once Close has begun, a posted job is dropped without running, so a page job's done callback
    // is never called.
    if (m_stopping) return;
    m_jobs.push_back(std::move(job));
    m_changed.notify_all();
}

void DeviceSession::Run()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_lock);
            // Wakes on a new job or on Close. m_stopping wins over anything still queued.
            m_changed.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping) break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Runs outside the lock, so Post, WaitOpen, Opened and Options stay usable while a job
        // waits on the device.
        job();
    }
    // The worker was started from this thread and is ended from it (it dies with its starting thread).
    m_worker.Stop(m_config.quitGraceMs);
    // -1 tells Close there is no process left to kill.
    m_pid = -1;
    std::lock_guard lock(m_lock);
    // Set only after the worker has been stopped; Close and WaitOpen both wait on it.
    m_finished = true;
    m_changed.notify_all();
}

// Sends one command and reads one reply, and returns true only when the reply has the kind expect.
// A send or receive failure kills a worker still running and records its failure. A Status reply
// records the device's status. Any other kind is a protocol breach and kills the worker.
bool DeviceSession::Exchange(Command command, std::span<const std::uint8_t> payload, Reply expect,
                             std::vector<std::uint8_t>& reply, int timeoutMs, JobResult& result)
{
    Reply kind;
    if (!m_worker.Send(command, payload) || !m_worker.Receive(kind, reply, timeoutMs)) {
        if (m_worker.Running()) m_worker.Kill(WorkerFailure::Crashed);
        // Keeps the worker's own recorded reason when it has one, and names Crashed otherwise.
        result.failure = m_worker.Failure() != WorkerFailure::None ? m_worker.Failure() : WorkerFailure::Crashed;
        return false;
    }
    if (kind == expect) return true;
    StatusReply status;
    if (kind == Reply::Status && DecodeStatus(reply, status)) {
        // A Status reply in place of the expected kind is still a failure, so Good is turned into
        // IoError to keep result.Ok() false.
        result.status = status.status == Status::Good ? Status::IoError : status.status;
        return false;
    }
    m_worker.Kill(WorkerFailure::Protocol);
    result.failure = WorkerFailure::Protocol;
    return false;
}

void DeviceSession::Open(const std::string& device)
{
    // The device name is captured by value, because the job runs later on the session thread.
    Post([this, device] {
        JobResult result;
        std::vector<std::uint8_t> reply;
        std::vector<OptionInfo> options;
        if (!m_worker.Start(m_config.program, m_config.env)) {
            result.failure = WorkerFailure::NotStarted;
        } else {
            // Published in an atomic, so that Close on another thread can kill the process while
            // this thread is stuck in the backend.
            m_pid = m_worker.Pid();
            Reply kind;
            // The worker must announce Ready within startTimeoutMs before any command is sent to
            // it.
            if (!m_worker.Receive(kind, reply, m_config.startTimeoutMs) || kind != Reply::Ready) {
                if (m_worker.Running()) m_worker.Kill(WorkerFailure::Protocol);
                result.failure = m_worker.Failure();
            } else if (Exchange(Command::Open, {reinterpret_cast<const std::uint8_t*>(device.data()), device.size()},
                                Reply::Options, reply, m_config.startTimeoutMs, result) &&
                       !DecodeOptions(reply, options)) {
                // The device opened but its option list cannot be decoded, so the worker's stream
                // is treated as broken.
                m_worker.Kill(WorkerFailure::Protocol);
                result.failure = WorkerFailure::Protocol;
            }
        }
        std::lock_guard lock(m_lock);
        // Set on failure too, so that WaitOpen returns; only m_opened tells whether the open
        // succeeded.
        m_openDone = true;
        m_opened = result.Ok();
        m_openResult = result;
        m_options = std::move(options);
        m_changed.notify_all();
    });
}

bool DeviceSession::WaitOpen(int ms)
{
    std::unique_lock lock(m_lock);
    // True only when the open job has ended. The result is false on timeout, and false when the
    // thread finished without running the job because Close dropped it.
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_openDone || m_finished; }) &&
           m_openDone;
}

bool DeviceSession::Opened(JobResult* result) const
{
    std::lock_guard lock(m_lock);
    // result may be null when only success matters.
    if (result) *result = m_openResult;
    return m_opened;
}

std::vector<OptionInfo> DeviceSession::Options() const
{
    std::lock_guard lock(m_lock);
    return m_options;
}

void DeviceSession::ScanPage(PageJob job)
{
    // The job is moved into the queued closure, which is mutable so that RunPage can take it by
    // reference.
    Post([this, job = std::move(job)]() mutable { RunPage(job); });
}

// Order of steps: check the open, send each option, publish the final options, size the picture,
// send Scan, then receive the page. Every exit goes through finish, so each call hands exactly one
// outcome to job.done.
void DeviceSession::RunPage(PageJob& job)
{
    PageOutcome outcome;
    JobResult opened;
    std::vector<OptionInfo> options;
    {
        std::lock_guard lock(m_lock);
        // Copied under the lock; the rest of the page works on these local copies.
        opened = m_openResult;
        options = m_options;
    }
    // A placeholder picture without resolution, so the early exits still have one to pass to
    // job.done.
    ScanAssembler picture(job.allocate, 0, 0);
    auto finish = [&] { job.done(outcome, picture, options); };
    if (!m_worker.Running() || !opened.Ok()) {
        // A failed open that carries a device status reports that status. Otherwise the worker
        // counts as lost, and Crashed is named when no failure is recorded.
        outcome.kind = opened.status != Status::Good ? PageOutcome::Kind::DeviceStatus : PageOutcome::Kind::WorkerLost;
        outcome.status = opened.status;
        outcome.failure = opened.failure != WorkerFailure::None ? opened.failure : m_worker.Failure();
        if (outcome.failure == WorkerFailure::None) outcome.failure = WorkerFailure::Crashed;
        return finish();
    }
    // Each option once per page; the device's answer to one can change what the next should be.
    std::vector<std::string> done;
    // done is passed so that NextOption can leave out options already sent this page. The loop
    // runs until NextOption returns nothing.
    while (auto value = NextOption(options, job.settings, done)) {
        done.push_back(value->name);
        JobResult result;
        std::vector<std::uint8_t> reply;
        auto payload = EncodeOptionValue(*value);
        // SetOption is answered first by a Status reply; the Options reply that follows is read
        // below.
        if (!Exchange(Command::SetOption, payload, Reply::Status, reply, m_config.startTimeoutMs, result)) {
            outcome.kind = PageOutcome::Kind::WorkerLost;
            outcome.failure = result.failure;
            return finish();
        }
        // The device may refuse a value (the current one stays); the next reply has its options.
        Reply kind;
        std::vector<OptionInfo> fresh;
        // A missing, wrong or undecodable option list means the stream can no longer be followed,
        // so the worker is killed.
        if (!m_worker.Receive(kind, reply, m_config.startTimeoutMs) || kind != Reply::Options ||
            !DecodeOptions(reply, fresh)) {
            if (m_worker.Running()) m_worker.Kill(WorkerFailure::Protocol);
            outcome.kind = PageOutcome::Kind::WorkerLost;
            outcome.failure = m_worker.Failure();
            return finish();
        }
        // Later options are chosen against the device's answer, not against the list seen before.
        options = std::move(fresh);
    }
    {
        std::lock_guard lock(m_lock);
        // Published so that Options() shows what the device actually accepted for this page.
        m_options = options;
    }
    // Rebuilt now that the device has settled its resolution options.
    picture = ScanAssembler(job.allocate, CurrentDpi(options), CurrentDpi(options, true));
    // If the scan command cannot be sent, the worker is killed and the page ends as lost.
    if (!m_worker.Send(Command::Scan)) {
        m_worker.Kill(WorkerFailure::Crashed);
        outcome.kind = PageOutcome::Kind::WorkerLost;
        outcome.failure = m_worker.Failure();
        return finish();
    }
    // progress is called on this thread as data arrives. The silence between two replies is
    // bounded by scanTimeoutMs.
    outcome = ReceivePage(m_worker, picture, m_config.scanTimeoutMs, job.progress);
    // A worker that sent a lie is in the middle of a page we no longer follow: it goes.
    if (outcome.kind == PageOutcome::Kind::BadData) m_worker.Kill(WorkerFailure::Protocol);
    finish();
}

// Sent directly rather than posted, because the session thread is busy in the very page that must
// stop.
void DeviceSession::Cancel() { m_worker.Send(Command::Cancel); }

void DeviceSession::EndBatch()
{
    // Posted, so the cancel reaches the worker only after any page job queued before it has ended.
    Post([this] { m_worker.Send(Command::Cancel); });
}

void DeviceSession::Close()
{
    {
        std::lock_guard lock(m_lock);
        // A second Close, or the destructor after one, finds the thread already joined and
        // returns.
        if (!m_thread.joinable()) return;
        m_stopping = true;
        // Queued jobs are dropped unrun; only the job in progress goes on.
        m_jobs.clear();
        m_changed.notify_all();
    }
    // A page being read ends at once: the worker quits between two reads.
    m_worker.Send(Command::Quit);
    {
        std::unique_lock lock(m_lock);
        // Waits quitGraceMs plus 500 ms, because Run itself may spend up to quitGraceMs in Stop
        // before setting m_finished.
        if (!m_changed.wait_for(lock, std::chrono::milliseconds(m_config.quitGraceMs + 500),
                                [this] { return m_finished; })) {
            // Stuck in the backend: the thread sees the pipe close once the worker is gone.
            pid_t pid = m_pid;
            // Killing the worker closes its pipe, which ends the blocked receive so that Run can
            // finish and the join below returns.
            if (pid > 0) kill(pid, SIGKILL);
        }
    }
    m_thread.join();
}

// Uses its own worker, separate from any session. A single deadline covers both the Ready wait and
// the device list, set to the lesser of startTimeoutMs and listTimeoutMs (20000 ms with the
// defaults).
bool DeviceSession::ListDevices(const WorkerConfig& config, std::vector<DeviceInfo>& devices)
{
    WorkerProcess worker;
    if (!worker.Start(config.program, config.env)) return false;
    const int bound = std::min(config.startTimeoutMs, config.listTimeoutMs);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(bound);
    auto left = [deadline] {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // At least 1 ms, so an expired deadline still gives Receive a positive timeout rather than
        // zero or a negative value.
        return static_cast<int>(std::max<std::int64_t>(ms.count(), 1));
    };
    Reply kind;
    std::vector<std::uint8_t> reply;
    bool ok = worker.Receive(kind, reply, left()) && kind == Reply::Ready && worker.Send(Command::List) &&
              worker.Receive(kind, reply, left()) && kind == Reply::Devices && DecodeDevices(reply, devices);
    // The worker is stopped on every path, whether the listing succeeded or not.
    worker.Stop(config.quitGraceMs);
    return ok;
}

}  // namespace plat::sane
