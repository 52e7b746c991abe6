/*
 * Runs a worker program as a child process and exchanges framed commands and replies with it over
 * two pipes. Start spawns it with the command pipe on descriptor 3 and the reply pipe on 4. The
 * child gets stdout on /dev/null, default signal handling, and the parent's environment with the
 * given variables overridden. Send writes whole frames under m_sendLock, so several threads may
 * send. Receive reads one reply frame with a timeout, and any timeout, end of stream or bad header
 * kills the worker, keeping the first reason. Stop closes both pipes and reaps the child.
 */
#include "platform/twaindsm/sources/sane/WorkerProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace plat::sane {

bool CheckFrameHeader(std::uint32_t kind, std::uint32_t length)
{
    // Accepts only kinds from Reply::Ready to Reply::ScanDone in enum order, and lengths up to
    // MaxPayload, so Receive never resizes to an unbounded length.
    return kind >= static_cast<std::uint32_t>(Reply::Ready) && kind <= static_cast<std::uint32_t>(Reply::ScanDone) &&
           length <= MaxPayload;
}

// A healthy worker is asked to quit and given 500 ms before SIGKILL.
WorkerProcess::~WorkerProcess() { Stop(500); }

bool WorkerProcess::Start(const std::string& program, const std::vector<std::pair<std::string, std::string>>& env)
{
    // Any earlier worker is stopped at once without a quit command, and its failure is cleared.
    Stop(0);
    m_failure = WorkerFailure::None;
    int commands[2], replies[2];
    // O_CLOEXEC keeps these pipes out of other children; the dup2 actions below give the worker
    // copies without the flag.
    if (pipe2(commands, O_CLOEXEC) != 0) return m_failure = WorkerFailure::NotStarted, false;
    if (pipe2(replies, O_CLOEXEC) != 0) {
        close(commands[0]);
        close(commands[1]);
        return m_failure = WorkerFailure::NotStarted, false;
    }
    // Large pipes: a page flows through in big pieces.
    fcntl(replies[1], F_SETPIPE_SZ, 1 << 20);

    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string var(*e);
        bool replaced = false;
        // An inherited variable is dropped when its text starts with an override's name plus '='.
        // PATH=... goes for a PATH override, but PATHX=... stays; the overrides are appended
        // after.
        for (const auto& [name, value] : env) replaced = replaced || var.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced) vars.push_back(std::move(var));
    }
    for (const auto& [name, value] : env) vars.push_back(name + "=" + value);
    std::vector<char*> envp;
    // envp points into vars, which must outlive posix_spawn.
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, commands[0], 3);
    posix_spawn_file_actions_adddup2(&actions, replies[1], 4);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The window may ignore or block signals; the worker starts with the defaults.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // The child starts with an empty mask and every signal at its default; the flags make
    // posix_spawn apply both.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = -1;
    int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // Closing the parent's copies of the child's ends means the worker's exit gives end of file on
    // the reply pipe.
    close(commands[0]);
    close(replies[1]);
    if (rc != 0) {
        close(commands[1]);
        close(replies[0]);
        return m_failure = WorkerFailure::NotStarted, false;
    }
    m_pid = pid;
    m_replyFd = replies[0];
    // The command descriptor is published under the send lock because Send reads it from other
    // threads.
    std::lock_guard lock(m_sendLock);
    m_commandFd = commands[1];
    return true;
}

bool WorkerProcess::Send(Command kind, std::span<const std::uint8_t> payload)
{
    std::lock_guard lock(m_sendLock);
    if (m_commandFd < 0) return false;
    auto header = FrameHeader(static_cast<std::uint32_t>(kind), static_cast<std::uint32_t>(payload.size()));
    // Header and payload share one buffer, and the lock keeps two threads' frames from
    // interleaving.
    std::vector<std::uint8_t> frame(header);
    frame.insert(frame.end(), payload.begin(), payload.end());
    const std::uint8_t* p = frame.data();
    std::size_t left = frame.size();
    while (left > 0) {
        // MSG_NOSIGNAL has no counterpart for pipes: a dead worker's pipe gives EPIPE once SIGPIPE is
        // blocked for this thread, which the window's process may not do; write() with a broken pipe
        // would end the window. So write only when the worker can still read.
        pollfd pf{m_commandFd, POLLOUT, 0};
        // Waits up to one second for room. A timeout, error or hangup returns false without
        // killing the worker.
        if (poll(&pf, 1, 1000) <= 0 || (pf.revents & (POLLERR | POLLHUP))) return false;
        sigset_t pipeOnly, old;
        sigemptyset(&pipeOnly);
        sigaddset(&pipeOnly, SIGPIPE);
        // SIGPIPE is blocked only for this thread and only around the write, leaving the process's
        // own handling unchanged.
        pthread_sigmask(SIG_BLOCK, &pipeOnly, &old);
        ssize_t put = write(m_commandFd, p, left);
        int err = errno;
        // A SIGPIPE raised by this write is pending for this thread: take it before unblocking.
        if (put < 0 && err == EPIPE) {
            timespec zero{0, 0};
            sigtimedwait(&pipeOnly, nullptr, &zero);
        }
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        // A write cut short by a signal is retried, and a partial write advances and loops.
        if (put < 0 && err == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        left -= static_cast<std::size_t>(put);
    }
    return true;
}

bool WorkerProcess::ReadExact(void* buffer, std::size_t n, int timeoutMs)
{
    auto* p = static_cast<std::uint8_t*>(buffer);
    while (n > 0) {
        pollfd pf{m_replyFd, POLLIN, 0};
        // The timeout applies to each wait rather than the whole read, so a slow but steady worker
        // is not cut off.
        int ready = poll(&pf, 1, timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            Kill(WorkerFailure::Hung);
            return false;
        }
        ssize_t got = read(m_replyFd, p, n);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) {
            // The worker ended (or closed its end): whatever it was doing, it did not finish.
            Kill(WorkerFailure::Crashed);
            return false;
        }
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

bool WorkerProcess::Receive(Reply& kind, std::vector<std::uint8_t>& payload, int timeoutMs)
{
    // With no reply pipe, no frame can come. NotStarted is recorded only when no other failure
    // already is.
    if (m_replyFd < 0) {
        if (m_failure == WorkerFailure::None) m_failure = WorkerFailure::NotStarted;
        return false;
    }
    std::uint32_t header[2];
    if (!ReadExact(header, sizeof header, timeoutMs)) return false;
    if (!CheckFrameHeader(header[0], header[1])) {
        // After a bad header the stream is out of step, so the worker is killed rather than having
        // bytes skipped.
        Kill(WorkerFailure::Protocol);
        return false;
    }
    kind = static_cast<Reply>(header[0]);
    payload.resize(header[1]);
    return ReadExact(payload.data(), payload.size(), timeoutMs);
}

void WorkerProcess::Reap(int graceMs)
{
    if (m_pid <= 0) return;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    for (;;) {
        int status = 0;
        pid_t done = waitpid(m_pid, &status, WNOHANG);
        // Polls every 2 ms until the child is reaped or already gone (ECHILD). Past the grace
        // period it is sent SIGKILL and waited for without limit, so the child is always reaped.
        if (done == m_pid || (done < 0 && errno == ECHILD)) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(m_pid, SIGKILL);
            while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    m_pid = -1;
}

void WorkerProcess::Stop(int graceMs)
{
    // Quit goes only to a live, healthy worker with a grace period; closing the command pipe then
    // gives it end of file.
    if (m_pid > 0 && graceMs > 0 && m_failure == WorkerFailure::None) Send(Command::Quit);
    {
        std::lock_guard lock(m_sendLock);
        if (m_commandFd >= 0) close(m_commandFd);
        m_commandFd = -1;
    }
    Reap(graceMs);
    if (m_replyFd >= 0) close(m_replyFd);
    m_replyFd = -1;
}

void WorkerProcess::Kill(WorkerFailure why)
{
    // Only the first failure is kept. Kill calls Stop(0), which sends no quit command.
    if (m_failure == WorkerFailure::None) m_failure = why;
    if (m_pid > 0) kill(m_pid, SIGKILL);
    Stop(0);
}

}  // namespace plat::sane
