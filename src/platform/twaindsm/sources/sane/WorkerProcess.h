#pragma once
// The worker process seen from the source: started with its two pipes, spoken to in frames, waited for
// with a bound on every reply, and killed and reaped when it hangs, crashes or is no longer needed.
// Nothing of a worker outlives this object: no process, no zombie, no descriptor.

#include "platform/twaindsm/sources/sane/WorkerProtocol.h"

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace plat::sane {

enum class WorkerFailure {
    None,
    NotStarted,   // the program could not be started
    Hung,         // no reply within the bound: killed
    Crashed,      // the process ended on its own (a signal, an exit) in the middle of the talk
    Protocol,     // it sent something that is not a frame of ours: killed
};

// Where replies come from: the worker's pipe, or a recorded stream in the fuzz target.
class ReplySource {
public:
    virtual ~ReplySource() = default;
    // The next frame. False when none came within timeoutMs, or the stream broke; Failure() says why.
    virtual bool Receive(Reply& kind, std::vector<std::uint8_t>& payload, int timeoutMs) = 0;
    virtual WorkerFailure Failure() const = 0;
};

// A frame header is good when its kind is one of ours and its payload within bounds.
bool CheckFrameHeader(std::uint32_t kind, std::uint32_t length);

class WorkerProcess final : public ReplySource {
public:
    WorkerProcess() = default;
    ~WorkerProcess() override;
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;

    // Starts program with the caller's environment, plus the given variables replacing theirs.
    bool Start(const std::string& program, const std::vector<std::pair<std::string, std::string>>& env);
    bool Running() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }

    // May be called from any thread (a cancel comes from the window while a scan thread reads).
    bool Send(Command kind, std::span<const std::uint8_t> payload = {});
    bool Receive(Reply& kind, std::vector<std::uint8_t>& payload, int timeoutMs) override;
    WorkerFailure Failure() const override { return m_failure; }

    // Asks the worker to quit, gives it graceMs, then kills it; always reaps it.
    void Stop(int graceMs);
    void Kill(WorkerFailure why);

private:
    bool ReadExact(void* buffer, std::size_t n, int timeoutMs);
    void Reap(int graceMs);

    pid_t m_pid = -1;
    int m_commandFd = -1;
    int m_replyFd = -1;
    std::mutex m_sendLock;
    WorkerFailure m_failure = WorkerFailure::None;
};

}  // namespace plat::sane
