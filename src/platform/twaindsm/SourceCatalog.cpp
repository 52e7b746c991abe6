/*
 * Finds source files by walking folders and asks each for its identity, and for its devices when
 * wanted. When the listing helper beside the manager library is executable, RunHelper spawns it
 * and reads fixed-size records from a pipe, bounding silence with timeouts and a stop token.
 * ListInHelper restarts it past any file it died or hung on, and AddEntries turns the parsed
 * records into catalog entries. Without the helper, each file is loaded into this process instead.
 */
#include "SourceCatalog.h"

#include "ListingRecord_p.h"
#include "scanner/TwainStrings.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn so the helper inherits this process's environment.
extern char** environ;

namespace plat::dsm {

namespace fs = std::filesystem;

namespace {

// A source that has not answered its identity within this time is taken to hang; the helper is ended.
constexpr int kSourceTimeoutMs = 5000;
// Finding a source's devices may wait on the network; our SANE source bounds its own search below this.
constexpr int kDevicesTimeoutMs = 30000;
// How often a running listing looks whether it was asked to stop.
constexpr int kStopCheckMs = 100;

bool IsSourceFile(const fs::directory_entry& entry)
{
    std::error_code ec;
    if (!entry.is_regular_file(ec))
        return false;
    const std::string name = entry.path().filename().string();
    // The size test excludes a file named just ".ds"; the suffix match is case-sensitive.
    return name.size() > 3 && name.compare(name.size() - 3, 3, ".ds") == 0;
}

void AddFolder(const fs::path& folder, std::vector<std::string>& files)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return;
    std::vector<std::string> found;
    // Unreadable subfolders are skipped; any other iteration error ends the walk, keeping what was
    // found so far.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        if (IsSourceFile(*it))
            found.push_back(it->path().string());
    }
    std::sort(found.begin(), found.end());
    // A path already added from an earlier folder is not added again, so folder order decides
    // position; the string comparison is exact.
    for (auto& f : found) {
        if (std::find(files.begin(), files.end(), f) == files.end())
            files.push_back(std::move(f));
    }
}

// Runs the helper on files[first..] and collects the records it wrote before it ended.
struct HelperRun {
    std::vector<ListingRecord> Records;
    bool CleanExit = false;
    bool Stopped = false;
};

HelperRun RunHelper(const std::string& helper, const std::vector<std::string>& files, std::size_t first,
                    bool devices, const std::stop_token& stop)
{
    HelperRun run;
    int pipeFds[2];
    // O_CLOEXEC keeps both pipe ends out of the child; the dup2 onto fd 1 gives the child its own
    // stdout copy of the write end.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    std::vector<std::string> args{helper};
    if (devices)
        args.emplace_back("--devices");
    for (std::size_t i = first; i < files.size(); ++i)
        args.push_back(files[i]);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, helper.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed, or read would never see end-of-file after the helper
    // exits.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return run;
    }

    std::vector<unsigned char> buffer;
    bool timedOut = false;
    int silentMs = 0;
    for (;;) {
        if (stop.stop_requested()) {
            run.Stopped = true;
            break;
        }
        // While a source lists its devices the helper may rightly stay silent longer.
        const std::size_t complete = buffer.size() / kListingRecordSize;
        // A last complete record that is a Source or Device means a device list is still open. For
        // example, 2 records whose last is a Source gives the 30 s bound; no records at all gives
        // 5 s.
        const bool listingDevices =
            devices && complete > 0 &&
            buffer[(complete - 1) * kListingRecordSize] != static_cast<unsigned char>(ListingKind::DevicesEnd);
        const int bound = listingDevices ? kDevicesTimeoutMs : kSourceTimeoutMs;
        if (silentMs >= bound) {
            timedOut = true;
            break;
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        // The slice never passes the bound: with silentMs at 4950 against 5000 it waits 50 ms.
        const int slice = std::min(kStopCheckMs, bound - silentMs);
        const auto before = std::chrono::steady_clock::now();
        const int ready = poll(&p, 1, slice);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            // The larger of slice and measured time is added, so a poll that returns early never
            // under-counts silence.
            silentMs += std::max<int>(slice, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                  std::chrono::steady_clock::now() - before)
                                                                  .count()));
            continue;
        }
        unsigned char chunk[4096];
        const ssize_t n = read(pipeFds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // End-of-file, when the helper closed its stdout, or a read error ends reading.
        if (n <= 0)
            break;
        silentMs = 0;
        buffer.insert(buffer.end(), chunk, chunk + n);
    }
    close(pipeFds[0]);
    if (timedOut || run.Stopped)
        kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.CleanExit = !timedOut && !run.Stopped && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Indexes in the output count from files[first], so the parse bound is the remaining count and
    // each index is shifted back to a position in files.
    run.Records = ParseListing(buffer.data(), buffer.size(), files.size() - first);
    for (auto& r : run.Records)
        r.Index += static_cast<std::uint32_t>(first);
    return run;
}

// Entries of records in file order: a file's devices when it gave any, else the file's own identity.
void AddEntries(const std::vector<ListingRecord>& records, const std::vector<std::string>& files,
                std::vector<CatalogEntry>& entries)
{
    // Records after a Source and before the next Source belong to it; DevicesEnd records add
    // nothing.
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].Kind != ListingKind::Source)
            continue;
        const std::string& path = files[records[i].Index];
        std::size_t devices = 0;
        for (std::size_t j = i + 1; j < records.size() && records[j].Kind != ListingKind::Source; ++j) {
            if (records[j].Kind == ListingKind::Device) {
                entries.push_back({path, records[j].Identity});
                ++devices;
            }
        }
        // A file that gave devices is not listed under its own identity as well.
        if (devices == 0)
            entries.push_back({path, records[i].Identity});
    }
}

} // namespace

SourceCatalog::SourceCatalog(std::string managerDir, std::vector<std::string> extraFolders)
    : m_managerDir(std::move(managerDir)), m_extraFolders(std::move(extraFolders))
{
}

std::vector<std::string> SourceCatalog::FindFiles() const
{
    std::vector<std::string> files;
    if (!m_managerDir.empty())
        AddFolder(fs::path(m_managerDir) / "twain", files);
    for (const auto& folder : m_extraFolders)
        AddFolder(folder, files);
    return files;
}

std::vector<CatalogEntry> SourceCatalog::List(Depth depth, std::stop_token stop) const
{
    const std::vector<std::string> files = FindFiles();
    if (files.empty())
        return {};
    // The helper's path is taken from the manager folder even when that folder is empty.
    const std::string helper = (fs::path(m_managerDir) / ListingHelper).string();
    if (access(helper.c_str(), X_OK) == 0)
        return ListInHelper(files, helper, depth, stop);
    // The stop token does not reach this path; each file is loaded into this process and stays
    // loaded.
    return ListInProcess(files, depth);
}

std::vector<CatalogEntry> SourceCatalog::ListInHelper(const std::vector<std::string>& files,
                                                      const std::string& helper, Depth depth,
                                                      const std::stop_token& stop) const
{
    const bool devices = depth == Depth::Devices;
    std::vector<CatalogEntry> entries;
    std::size_t first = 0;
    // Each pass either ends the loop or moves first forward, since a rebased index is at least
    // first, so the loop ends. Records of every pass are kept.
    while (first < files.size()) {
        HelperRun run = RunHelper(helper, files, first, devices, stop);
        AddEntries(run.Records, files, entries);
        if (run.CleanExit || run.Stopped)
            break;
        // The helper died or hung on the file it was working on: the one after the last file it finished,
        // or the last one it named when that file's device list was cut short (what it gave is kept).
        if (run.Records.empty())
            first += 1;
        else if (devices && run.Records.back().Kind != ListingKind::DevicesEnd)
            first = run.Records.back().Index + 1;
        else
            first = run.Records.back().Index + 2;
    }
    return entries;
}

std::vector<CatalogEntry> SourceCatalog::ListInProcess(const std::vector<std::string>& files, Depth depth) const
{
    std::vector<CatalogEntry> entries;
    for (const auto& file : files) {
        TW_IDENTITY identity{};
        DSENTRYPROC entry = nullptr;
        if (!AskIdentity(file.c_str(), identity, &entry))
            continue;
        std::size_t devices = 0;
        if (depth == Depth::Devices) {
            AskDevices(entry, [&](const TW_IDENTITY& device) {
                entries.push_back({file, device});
                ++devices;
            });
        }
        if (devices == 0)
            entries.push_back({file, identity});
    }
    return entries;
}

std::string SourceCatalog::ManagerDirectory()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&SourceCatalog::ManagerDirectory), &info) == 0 || !info.dli_fname)
        return {};
    std::error_code ec;
    fs::path path = fs::canonical(info.dli_fname, ec);
    if (ec)
        path = info.dli_fname;
    return path.parent_path().string();
}

} // namespace plat::dsm
