#pragma once
// The printers of CUPS: the destinations CUPS knows (queues and printers found on the network), their
// settings and metrics read from the printer, and documents sent as PDF with the settings as IPP job
// attributes (copies, collation, colour mode, quality, sides, media, orientation).
//
// Every exchange with CUPS or a printer runs on the device's own worker threads and is waited for a
// bounded time, raising OnProcessMessages meanwhile: a printer that does not answer can slow printing,
// never freeze the window. The threads end with the device.
//
// What a job became is reported as it is: a document CUPS confirmed, or whose confirmation was lost but
// which CUPS holds, is sent; one that never reached CUPS whole is not; when CUPS cannot say, the error
// tells the user to check the printer. Abort during the hand-over takes the job back from CUPS.

#include "PdfPrinterDevice.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace plat {

class DeviceWorker;
class CupsSession;

struct CupsTimeouts {
    std::chrono::milliseconds List{5000};          // reading the destinations
    std::chrono::milliseconds Facts{4000};         // reading a printer's defaults and media
    std::chrono::milliseconds Reach{2500};         // the reachability question
    std::chrono::milliseconds Send{120000};        // handing a document over
    std::chrono::milliseconds ReachCached{3000};   // how long an answer to the reachability question holds
    std::chrono::milliseconds JobCheck{3000};      // asking about, or taking back, a job whose hand-over failed
};

// The state of a job as CUPS reports it.
struct CupsJobStatus {
    enum class State : uint8_t { Unknown, Pending, Held, Processing, Stopped, Canceled, Aborted, Completed };
    State JobState = State::Unknown;
    std::string Reasons;   // job-state-reasons, comma-separated
    int KOctets = 0;       // job-k-octets: the size of the document CUPS holds, in kilobytes
};

class CupsPrinterDevice : public PdfPrinterDevice {
public:
    // server: the CUPS server to use ("host:port" or a socket path) instead of the system's; empty for the
    // system's.
    explicit CupsPrinterDevice(CupsTimeouts timeouts = {}, std::string server = {});
    // Stops what the worker threads are doing and joins them.
    ~CupsPrinterDevice() override;

    // The job number CUPS gave the last document it holds (0 before any).
    int LastJobId() const { return m_lastJobId; }
    // Asks CUPS about a job (Unknown when it does not answer in time).
    CupsJobStatus QueryJob(int jobId);

    // The IPP job attributes a document with this block would be sent with, as name=value pairs, for a
    // printer supporting everything (what the printer does not support is left out when sending).
    static std::map<std::string, std::string> JobAttributes(const DevMode& mode,
                                                            const std::vector<PrinterOrientation>& sheets);

    struct Facts;

protected:
    std::vector<PrinterDescription> DriverPrinters() override;
    DevMode DriverDefaults(const PrinterNames& printer) override;
    DeviceMetrics DriverMetrics(const PrinterNames& printer, const DevMode& mode) override;
    bool DriverReachable(const PrinterNames& printer) override;
    int DriverCapabilities(const PrinterNames& printer, int capability) override;
    void SendDocument(const Job& job, const std::string& pdf) override;

private:
    std::shared_ptr<const Facts> FactsOf(const PrinterNames& printer);
    // Runs work in a session on a worker thread, bounded by limit, the window kept alive; none when the time
    // is up. A follow-up session is not cut short by the call being stopped (see CupsSession).
    template <class T, class Work>
    std::optional<T> Ask(std::chrono::milliseconds limit, bool followUp, Work work);
    // What CUPS holds of a job after asking for it to be withdrawn.
    CupsJobStatus Withdraw(int jobId);

    CupsTimeouts m_timeouts;
    std::map<std::string, std::shared_ptr<const Facts>> m_facts;
    struct Reach {
        bool Reachable = false;
        std::chrono::steady_clock::time_point At;
    };
    std::map<std::string, Reach> m_reach;
    int m_lastJobId = 0;
    // Last: its threads are joined before anything else of the device goes.
    std::unique_ptr<DeviceWorker> m_worker;
};

} // namespace plat
