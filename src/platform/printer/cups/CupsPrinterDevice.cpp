#include "CupsPrinterDevice.h"

#include "CupsSession_p.h"

#include "platform/core/Exceptions.h"
#include "platform/printer/DeviceWorker.h"
#include "platform/printer/PaperSizes.h"

#include <algorithm>

namespace plat {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// An IPP printer asked for landscape turns the content a quarter counter-clockwise: the landscape page's
// top lies along the paper's left edge, so its unprintable margins are the portrait ones turned that way.
constexpr int LandscapeTurn = 270;

// How long past its deadline a hand-over is waited for: a session notices its deadline within a wait
// slice or a connection attempt, then says how far it got.
constexpr auto Grace = 2s;

const char* QualityToIpp(int16_t quality)
{
    switch (quality) {
    case DMRES_DRAFT:
    case DMRES_LOW: return "3";
    case DMRES_HIGH: return "5";
    default: return "4";
    }
}

const char* SidesToIpp(int16_t duplex)
{
    switch (duplex) {
    case DMDUP_VERTICAL: return "two-sided-long-edge";
    case DMDUP_HORIZONTAL: return "two-sided-short-edge";
    default: return "one-sided";
    }
}

std::string Quoted(const std::string& device) { return "\"" + device + "\""; }

// CUPS has the whole job and prints it, or has printed it. A job held while its document is still coming
// in ("job-incoming") does not count: what CUPS got of the document is not all of it.
bool Held(const CupsJobStatus& status)
{
    using S = CupsJobStatus::State;
    switch (status.JobState) {
    case S::Pending:
    case S::Processing:
    case S::Stopped:
    case S::Completed: return true;
    case S::Held: return status.Reasons.find("job-incoming") == std::string::npos;
    default: return false;
    }
}

} // namespace

CupsPrinterDevice::CupsPrinterDevice(CupsTimeouts timeouts, std::string server)
    : m_timeouts(timeouts),
      // libcups keeps its server per thread: each worker thread is pointed at ours.
      m_worker(std::make_unique<DeviceWorker>([server] {
          if (!server.empty())
              cupsSetServer(server.c_str());
      }))
{
}

CupsPrinterDevice::~CupsPrinterDevice() = default;

template <class T, class Work>
std::optional<T> CupsPrinterDevice::Ask(std::chrono::milliseconds limit, bool followUp, Work work)
{
    const auto deadline = Clock::now() + limit;
    auto call = m_worker->Post<T>([deadline, followUp, work = std::move(work)](const CallControl& control) {
        CupsSession session(control, deadline, followUp);
        return work(session);
    });
    if (!call->WaitUntil(deadline, [this] { ProcessMessages(); })) {
        call->Control().RequestStop(CallStop::GaveUp);
        return std::nullopt;
    }
    return call->Result();
}

std::vector<PrinterDevice::PrinterDescription> CupsPrinterDevice::DriverPrinters()
{
    auto list = Ask<std::vector<CupsDestination>>(m_timeouts.List, false,
                                                  [](CupsSession& session) { return session.Destinations(); });
    std::vector<PrinterDescription> printers;
    for (const CupsDestination& d : list.value_or(std::vector<CupsDestination>{}))
        printers.push_back(PrinterDescription{d.Names, d.IsDefault});
    // Without a default of CUPS's own, the first printer serves: printing works on a machine whose single
    // printer was never made the default.
    if (!printers.empty() && std::none_of(printers.begin(), printers.end(), [](const auto& p) { return p.IsDefault; }))
        printers.front().IsDefault = true;
    return printers;
}

std::shared_ptr<const CupsPrinterDevice::Facts> CupsPrinterDevice::FactsOf(const PrinterNames& printer)
{
    auto it = m_facts.find(printer.Device);
    // A printer that did not answer is asked again after a while.
    if (it != m_facts.end() && (it->second->Answered || Clock::now() - it->second->ReadAt < 30s))
        return it->second;
    const std::string device = printer.Device;
    auto facts = Ask<Facts>(m_timeouts.Facts, false, [device](CupsSession& session) { return session.ReadFacts(device); });
    auto kept = std::make_shared<const Facts>(facts.value_or(Facts::Fallback()));
    m_facts[device] = kept;
    return kept;
}

DevMode CupsPrinterDevice::DriverDefaults(const PrinterNames& printer) { return FactsOf(printer)->Defaults; }

DeviceMetrics CupsPrinterDevice::DriverMetrics(const PrinterNames& printer, const DevMode& mode)
{
    const std::shared_ptr<const Facts> f = FactsOf(printer);
    Facts::Paper paper = f->DefaultPaper;
    auto offered = std::find_if(f->Papers.begin(), f->Papers.end(), [&](const auto& p) { return p.Dm == mode.dmPaperSize; });
    if (offered != f->Papers.end()) {
        paper = *offered;
    } else if (auto known = PaperByDmPaper(mode.dmPaperSize)) {
        // A paper the printer does not list: its size, with the margins of the printer's usual paper.
        paper.Dm = known->DmPaper;
        paper.Width = (known->WidthMicrons + 5) / 10;
        paper.Length = (known->HeightMicrons + 5) / 10;
    }
    const int ppi = f->Ppi;
    auto px = [ppi](int hundredths) { return MicronsToPixels(static_cast<long long>(hundredths) * 10, ppi); };
    DeviceMetrics m;
    m.PhysicalWidth = px(paper.Width);
    m.PhysicalHeight = px(paper.Length);
    m.PhysicalOffsetX = px(paper.Left);
    m.PhysicalOffsetY = px(paper.Top);
    m.HorzRes = std::max(m.PhysicalWidth - m.PhysicalOffsetX - px(paper.Right), 1);
    m.VertRes = std::max(m.PhysicalHeight - m.PhysicalOffsetY - px(paper.Bottom), 1);
    m.LogPixelsX = ppi;
    m.LogPixelsY = ppi;
    return mode.dmOrientation == DMORIENT_LANDSCAPE ? TurnMetrics(m, LandscapeTurn) : m;
}

bool CupsPrinterDevice::DriverReachable(const PrinterNames& printer)
{
    auto now = Clock::now();
    auto it = m_reach.find(printer.Device);
    if (it != m_reach.end() && now - it->second.At < m_timeouts.ReachCached)
        return it->second.Reachable;
    const std::string device = printer.Device;
    bool reachable = Ask<bool>(m_timeouts.Reach, false, [device](CupsSession& session) {
                         return session.AskReachable(device);
                     }).value_or(false);
    m_reach[device] = Reach{reachable, Clock::now()};
    return reachable;
}

int CupsPrinterDevice::DriverCapabilities(const PrinterNames& printer, int capability)
{
    if (capability == DC_ORIENTATION)
        return LandscapeTurn;
    return FactsOf(printer)->TwoSided ? 1 : 0;
}

std::map<std::string, std::string> CupsPrinterDevice::JobAttributes(const DevMode& mode,
                                                                    const std::vector<PrinterOrientation>& sheets)
{
    std::map<std::string, std::string> a;
    // A count below one (the copies edit can hold 0 or a negative number for a moment) prints once.
    a["copies"] = std::to_string(std::max<int>(mode.dmCopies, 1));
    if (mode.dmFields & DM_COLLATE)
        a["multiple-document-handling"] = mode.dmCollate == DMCOLLATE_TRUE ? "separate-documents-collated-copies"
                                                                          : "separate-documents-uncollated-copies";
    if (mode.dmFields & DM_COLOR)
        a["print-color-mode"] = mode.dmColor == DMCOLOR_MONOCHROME ? "monochrome" : "color";
    if (mode.dmFields & DM_PRINTQUALITY)
        a["print-quality"] = QualityToIpp(mode.dmPrintQuality);
    if (mode.dmFields & DM_DUPLEX)
        a["sides"] = SidesToIpp(mode.dmDuplex);
    if (mode.dmFields & DM_PAPERSIZE)
        if (auto paper = PaperByDmPaper(mode.dmPaperSize))
            a["media"] = std::string(paper->MediaName);
    // One orientation for the job when its sheets agree; mixed sheets are each laid as their page says.
    if (!sheets.empty() && std::all_of(sheets.begin(), sheets.end(), [&](auto o) { return o == sheets.front(); }))
        a["orientation-requested"] = sheets.front() == PrinterOrientation::Landscape ? "4" : "3";
    return a;
}

CupsJobStatus CupsPrinterDevice::Withdraw(int jobId)
{
    return Ask<CupsJobStatus>(m_timeouts.JobCheck, true, [jobId](CupsSession& session) {
               return session.Withdraw(jobId);
           }).value_or(CupsJobStatus{});
}

void CupsPrinterDevice::SendDocument(const Job& job, const std::string& pdf)
{
    const std::string device = job.Printer.Device;
    const CupsSubmission submission{device, job.Title, JobAttributes(job.Mode, job.Sheets),
                                    std::make_shared<const std::string>(pdf)};
    auto progress = std::make_shared<CupsSendProgress>();
    const auto deadline = Clock::now() + m_timeouts.Send;
    auto call = m_worker->Post<CupsSendResult>([submission, progress, deadline](const CallControl& control) {
        return CupsSession(control, deadline).Submit(submission, *progress);
    });
    const auto pump = [this] { ProcessMessages(); };
    // The session keeps to the deadline itself and says how far it got; the grace covers one that could
    // not, and Abort (through the pump) ends the wait at once.
    bool finished = call->WaitUntil(deadline + Grace, pump, [this] { return SendCancelled(); });
    const bool aborted = SendCancelled();
    if (!finished) {
        call->Control().RequestStop(aborted ? CallStop::Aborted : CallStop::GaveUp);
        finished = call->WaitUntil(Clock::now() + Grace, pump);
    }
    CupsSendResult result;
    if (finished) {
        result = call->Result();
    } else {
        result.JobId = progress->JobId.load(std::memory_order_acquire);
        result.HandedOver = progress->HandedOver.load(std::memory_order_acquire);
    }

    if (aborted) {
        // What CUPS holds of the document is taken back; a job with part of its document never prints.
        if (result.JobId <= 0)
            throw EPrinter::Cancelled();
        const CupsJobStatus after = Withdraw(result.JobId);
        const bool unknown = after.JobState == CupsJobStatus::State::Unknown;
        if (!result.HandedOver || (!unknown && !Held(after)))
            throw EPrinter::Cancelled();
        if (unknown)
            throw EPrinter("Impression annulée, mais l'imprimante " + Quoted(device) +
                           " ne répond plus : vérifiez si le document a été imprimé");
        m_lastJobId = result.JobId;
        throw EPrinter::CancelledTooLate();
    }
    if (result.Confirmed) {
        m_lastJobId = result.JobId;
        m_reach.erase(device);
        return;
    }
    if (!result.HandedOver) {
        // Part of a document must not wait at CUPS for the rest.
        if (result.JobId > 0)
            Withdraw(result.JobId);
        if (!result.Refusal.empty())
            throw EPrinter("L'imprimante " + Quoted(device) + " a refusé le document : " + result.Refusal);
        throw EPrinter("L'imprimante " + Quoted(device) + " ne répond pas : le document n'a pas été imprimé");
    }

    // The whole document was sent but its confirmation did not come back: CUPS says what became of it.
    const int jobId = result.JobId;
    const CupsJobStatus status = Ask<CupsJobStatus>(m_timeouts.JobCheck, true, [jobId](CupsSession& session) {
                                     return session.QueryJob(jobId);
                                 }).value_or(CupsJobStatus{});
    if (Held(status)) {
        m_lastJobId = jobId;
        m_reach.erase(device);
        return;
    }
    switch (status.JobState) {
    case CupsJobStatus::State::Unknown:
        throw EPrinter("L'imprimante " + Quoted(device) +
                       " ne répond plus : impossible de savoir si le document a été imprimé, vérifiez l'imprimante");
    case CupsJobStatus::State::Held:
        // The document did not arrive whole: the rest must not come in late and print.
        Withdraw(jobId);
        throw EPrinter("L'imprimante " + Quoted(device) + " ne répond pas : le document n'a pas été imprimé");
    default:
        throw EPrinter("L'imprimante " + Quoted(device) + " n'a pas imprimé le document : le travail a été " +
                       (status.JobState == CupsJobStatus::State::Canceled ? "annulé" : "abandonné"));
    }
}

CupsJobStatus CupsPrinterDevice::QueryJob(int jobId)
{
    return Ask<CupsJobStatus>(m_timeouts.JobCheck, false, [jobId](CupsSession& session) {
               return session.QueryJob(jobId);
           }).value_or(CupsJobStatus{});
}

} // namespace plat
