// vantric-copy making one copy of a 200 x 200 mm colour page at 300 dpi from SANE's test scanner on the
// print rig's IPP printer, next to the shell pipeline a user would otherwise type (scanimage to a PNG, then
// lp of it to the same queue), in the same run, rounds taken in turn. Both are timed from their start to
// the moment the printer holds the document (the rig's printer has recorded the job), and the peak memory
// of their processes is taken (vantric-copy's own; the larger of scanimage's and lp's). The time at which
// the command returned is given too (lp returns once CUPS has the file, before it is converted). Each
// round starts once the queue is idle again.
//
//   bench_copy [rounds]      (default 5; the rig must run)

#include "../RigCopy.h"

using namespace rigcopy;

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (!fs::is_directory(RigJobs())) {
        std::fprintf(stderr, "the print rig does not run: scripts/print-rig.sh start\n");
        return 1;
    }
    const Scanner scanner;
    std::vector<Round> ours, theirs;
    for (int i = 0; i < 2 * rounds + 1; ++i) {
        const bool warmUp = i == 0;
        const bool copy = i % 2 == 1 || warmUp;
        const std::string user = "bench-copy-" + std::to_string(getpid()) + "-" + std::to_string(i);
        std::vector<std::string> runEnv = scanner.Env();
        runEnv.push_back("CUPS_USER=" + user);
        if (!QueueIdle()) {
            std::fprintf(stderr, "the rig's queue stays busy\n");
            return 1;
        }
        Round r;
        const auto start = Clock::now();
        const Step s = copy ? Spawn({VANTRIC_COPY, "--source", "test:0", "--printer", "Vantric_IPP"}, runEnv)
                            : Pipeline(scanner, runEnv);
        if (!s.ok) {
            std::fprintf(stderr, copy ? "vantric-copy failed\n" : "the pipeline failed\n");
            return 1;
        }
        r.peakKb = s.peakKb;
        r.returned = Seconds(Clock::now() - start);
        if (!PrinterHolds(user)) {
            std::fprintf(stderr, "the printer never received the job of %s\n", user.c_str());
            return 1;
        }
        r.seconds = Seconds(Clock::now() - start);
        if (!warmUp)
            (copy ? ours : theirs).push_back(r);
    }
    std::printf("200 x 200 mm at 300 dpi in colour: 2362 x 2362 pixels, %.1f MB raw; %d rounds each\n", RawMb,
                rounds);
    Report("vantric-copy", ours);
    Report("scanimage to PNG, then lp", theirs);
    return 0;
}
