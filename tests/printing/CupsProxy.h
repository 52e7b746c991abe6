#pragma once
// A stand-in between the device and the rig's CUPS server (or a printer that never answers), owned by the
// test: it forwards every byte between the device and cupsd until told to misbehave the way a flaky
// network or server does, holding the document back, losing the answer to it, or answering nothing at all.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace cupsproxy {

enum class Mode {
    Forward,             // a healthy server
    StallDocument,       // a document's upload is held back: CUPS never gets it
    MuteAfterDocument,   // CUPS gets the whole document, its answer never reaches the device
    HangAfterDocument,   // as MuteAfterDocument, and every connection made afterwards goes unanswered
    Silent,              // every connection is accepted and never answered
};

class Proxy {
public:
    // upstream: cupsd's socket path or "host:port"; empty for a listener that only ever is Silent. port 0
    // takes a free port; a fixed port is shared with other listeners on it (SO_REUSEPORT).
    explicit Proxy(std::string upstream, int port = 0, Mode mode = Mode::Forward)
        : m_upstream(std::move(upstream)), m_mode(mode)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listen, 64) != 0) {
            ::close(m_listen);
            m_listen = -1;
            return;
        }
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        if (::pipe2(m_wake, O_CLOEXEC) != 0)
            return;
        m_thread = std::thread([this] { Run(); });
    }

    ~Proxy()
    {
        if (m_thread.joinable()) {
            char c = 0;
            [[maybe_unused]] auto n = ::write(m_wake[1], &c, 1);
            m_thread.join();
        }
        for (Pair& p : m_pairs)
            Close(p);
        for (int fd : {m_listen, m_wake[0], m_wake[1]})
            if (fd >= 0)
                ::close(fd);
    }

    bool Listening() const { return m_listen >= 0 && m_thread.joinable(); }
    // What a device is pointed at (its CUPS server).
    std::string Server() const { return "localhost:" + std::to_string(m_port); }
    void SetMode(Mode mode) { m_mode = mode; }
    // A document's upload has begun / ended on some connection.
    bool DocumentStarted() const { return m_documentStarted; }
    bool DocumentEnded() const { return m_documentEnded; }

private:
    struct Pair {
        int Client = -1;
        int Upstream = -1;
        bool Chunked = false;     // the client sends a document
        bool Stalled = false;     // the client's bytes are held back
        bool Muted = false;       // the server's answers are dropped
        std::string Tail;         // the client's last bytes, for markers split between reads
    };

    int ConnectUpstream() const
    {
        if (m_upstream.empty())
            return -1;
        if (m_upstream[0] == '/') {
            int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un u{};
            u.sun_family = AF_UNIX;
            std::strncpy(u.sun_path, m_upstream.c_str(), sizeof u.sun_path - 1);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&u), sizeof u) != 0) {
                ::close(fd);
                return -1;
            }
            return fd;
        }
        size_t colon = m_upstream.rfind(':');
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(std::stoi(m_upstream.substr(colon + 1))));
        ::inet_pton(AF_INET, m_upstream.substr(0, colon) == "localhost" ? "127.0.0.1" : m_upstream.substr(0, colon).c_str(),
                    &a.sin_addr);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    static void Close(Pair& p)
    {
        for (int* fd : {&p.Client, &p.Upstream})
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
    }

    static bool SendAll(int fd, const char* data, size_t n)
    {
        while (n > 0) {
            ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
            if (w <= 0)
                return false;
            data += w;
            n -= static_cast<size_t>(w);
        }
        return true;
    }

    // Client bytes: looks for the start and the end of a document's upload, then forwards unless held.
    bool FromClient(Pair& p, const char* data, size_t n)
    {
        std::string seen = p.Tail + std::string(data, n);
        p.Tail = seen.substr(seen.size() > 64 ? seen.size() - 64 : 0);
        const Mode mode = m_mode;
        if (!p.Chunked && seen.find("Transfer-Encoding: chunked") != std::string::npos) {
            p.Chunked = true;
            m_documentStarted = true;
            if (mode == Mode::StallDocument) {
                p.Stalled = true;   // cupsd never sees the document's request
                return true;
            }
        }
        bool ended = p.Chunked && seen.find("\r\n0\r\n\r\n") != std::string::npos;
        if (!SendAll(p.Upstream, data, n))
            return false;
        if (ended) {
            m_documentEnded = true;
            if (mode == Mode::MuteAfterDocument || mode == Mode::HangAfterDocument)
                p.Muted = true;
            if (mode == Mode::HangAfterDocument)
                m_mode = Mode::Silent;
        }
        return true;
    }

    void Run()
    {
        char buffer[65536];
        for (;;) {
            std::vector<pollfd> fds{{m_wake[0], POLLIN, 0}, {m_listen, POLLIN, 0}};
            for (const Pair& p : m_pairs) {
                fds.push_back({p.Stalled || p.Upstream < 0 ? -1 : p.Client, POLLIN, 0});
                fds.push_back({p.Upstream, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), -1) < 0)
                continue;
            if (fds[0].revents)
                return;
            if (fds[1].revents & POLLIN) {
                Pair p;
                p.Client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                if (p.Client >= 0) {
                    if (m_mode != Mode::Silent)
                        p.Upstream = ConnectUpstream();   // a silent connection is read by nobody
                    m_pairs.push_back(p);
                }
            }
            const size_t pairs = fds.size() / 2 - 1;
            for (size_t i = 0; i < pairs && i < m_pairs.size(); ++i) {
                Pair& p = m_pairs[i];
                const pollfd& client = fds[2 + 2 * i];
                const pollfd& upstream = fds[3 + 2 * i];
                bool ok = true;
                if (client.fd >= 0 && (client.revents & (POLLIN | POLLHUP | POLLERR))) {
                    ssize_t n = ::recv(p.Client, buffer, sizeof buffer, 0);
                    ok = n > 0 && FromClient(p, buffer, static_cast<size_t>(n));
                }
                if (ok && upstream.fd >= 0 && (upstream.revents & (POLLIN | POLLHUP | POLLERR))) {
                    ssize_t n = ::recv(p.Upstream, buffer, sizeof buffer, 0);
                    ok = n > 0 && (p.Muted || SendAll(p.Client, buffer, static_cast<size_t>(n)));
                }
                if (!ok)
                    Close(p);
            }
            std::erase_if(m_pairs, [](const Pair& p) { return p.Client < 0; });
        }
    }

    std::string m_upstream;
    std::atomic<Mode> m_mode;
    std::atomic<bool> m_documentStarted{false}, m_documentEnded{false};
    int m_listen = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    std::vector<Pair> m_pairs;   // the proxy thread's own
    std::thread m_thread;
};

} // namespace cupsproxy
