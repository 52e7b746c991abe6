/*
 * Runs each exchange with CUPS or a printer for one call on a worker thread, bounded by a Budget
 * built from the call's control, its deadline and whether it is a follow-up. Every method first
 * connects to the CUPS server, and most then look up the named destination and connect to it. Each
 * Connection installs a timeout callback that checks the Budget, so a wait ends within a WaitSlice
 * of the deadline or of a stop. ReadFacts starts from Facts::Fallback and overwrites only what the
 * printer answers. Submit creates a job, streams the PDF and publishes the job number and
 * hand-over in CupsSendProgress as soon as each is known, so the waiting thread can read them even
 * when it stops waiting for the result.
 */
#include "CupsSession_p.h"

#include "platform/printer/PaperSizes.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace plat {

using Clock = std::chrono::steady_clock;

// The limits every wait and connection attempt of a session checks: the call's stop request and
// the deadline.
struct CupsSession::Budget {
    const CallControl* Control = nullptr;
    Clock::time_point Deadline;
    bool FollowUp = false;

    // Closing ends every session at once. Any other stop ends only a session that is not a
    // follow-up, so a follow-up (asking about or withdrawing a job) still reaches CUPS after the
    // call gave up or was aborted.
    bool Over() const
    {
        const CallStop stop = Control->Stop();
        if (stop == CallStop::Closing || (!FollowUp && stop != CallStop::None))
            return true;
        return Clock::now() >= Deadline;
    }

    int RemainingMillis() const
    {
        // Clamped to 0 to 600000 so the cast to int cannot overflow: a deadline 2 s away gives
        // 2000, one already past gives 0.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Clock::now()).count();
        return static_cast<int>(std::clamp<long long>(left, 0, 600000));
    }
};

namespace {

using Budget = CupsSession::Budget;

// How often a connection's waits look at the budget (libcups calls back after each such slice of silence).
constexpr double WaitSlice = 0.25;
// The longest connection attempt: a stop is seen between attempts.
constexpr int ConnectSlice = 1500;

// The libcups timeout callback: 0 abandons the wait, 1 waits another slice.
int KeepWaiting(http_t*, void* budget) { return static_cast<const Budget*>(budget)->Over() ? 0 : 1; }

// A connection whose waits end when its budget is over.
class Connection {
public:
    Connection() = default;
    // The budget is copied to the heap so the address handed to libcups stays valid when the
    // Connection is moved.
    Connection(http_t* http, const Budget& budget) : m_http(http), m_budget(std::make_unique<Budget>(budget))
    {
        if (m_http)
            httpSetTimeout(m_http, WaitSlice, KeepWaiting, m_budget.get());
    }
    ~Connection()
    {
        if (m_http)
            httpClose(m_http);
    }
    // The moved-from connection keeps no handle, so only one destructor closes it.
    Connection(Connection&& other) noexcept
        : m_http(std::exchange(other.m_http, nullptr)), m_budget(std::move(other.m_budget))
    {
    }
    Connection& operator=(Connection&&) = delete;

    http_t* get() const { return m_http; }
    explicit operator bool() const { return m_http != nullptr; }

    // Why the last exchange failed: CUPS's own answer, or nothing when it did not answer (the budget ran
    // out, the call was stopped, the connection broke).
    std::string Refusal() const
    {
        if (!m_http || m_budget->Over() || httpError(m_http) != 0)
            return {};
        const char* text = cupsLastErrorString();
        // "?" when CUPS answered without text, so a non-empty refusal always means CUPS answered.
        return text && *text ? text : "?";
    }

private:
    http_t* m_http = nullptr;
    std::unique_ptr<Budget> m_budget;   // the timeout callback's data: stays where it is while the connection lives
};

// Connects in attempts of at most ConnectSlice. An attempt that fails before its time is up (refused,
// unknown host) is not repeated.
template <class Attempt>
Connection ConnectWithin(const Budget& budget, Attempt attempt)
{
    for (;;) {
        if (budget.Over())
            return {};
        // Each attempt gets between 1 ms and ConnectSlice: with 4000 ms left it gets 1500, with
        // 300 left it gets 300.
        const int msec = std::clamp(budget.RemainingMillis(), 1, ConnectSlice);
        const auto start = Clock::now();
        if (http_t* http = attempt(msec))
            return Connection(http, budget);
        // Failing before four fifths of its time (1200 ms of 1500) means the host refused or is
        // unknown, not that it was slow, so trying again would not help.
        if (Clock::now() - start < std::chrono::milliseconds(msec * 4 / 5))
            return {};
    }
}

Connection ConnectServer(const Budget& budget)
{
    return ConnectWithin(budget, [](int msec) {
        return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, msec, nullptr);
    });
}

Connection ConnectDest(cups_dest_t* dest, unsigned flags, const Budget& budget, char* resource, size_t size)
{
    return ConnectWithin(budget, [&](int msec) {
        // resource receives the path on the destination that later requests are sent to.
        return cupsConnectDest(dest, flags, msec, nullptr, resource, size, nullptr, nullptr);
    });
}

struct DestFree {
    // Frees the single destination cupsGetNamedDest returns.
    void operator()(cups_dest_t* d) const { cupsFreeDests(1, d); }
};
struct InfoFree {
    void operator()(cups_dinfo_t* i) const { cupsFreeDestInfo(i); }
};
struct IppFree {
    void operator()(ipp_t* i) const { ippDelete(i); }
};
using DestPtr = std::unique_ptr<cups_dest_t, DestFree>;
using InfoPtr = std::unique_ptr<cups_dinfo_t, InfoFree>;
using IppPtr = std::unique_ptr<ipp_t, IppFree>;

// Owns the option array; cupsAddOption may reallocate it and returns the new count, both kept
// here.
class Options {
public:
    ~Options() { cupsFreeOptions(m_count, m_options); }
    void Add(const std::string& name, const std::string& value)
    {
        m_count = cupsAddOption(name.c_str(), value.c_str(), m_count, &m_options);
    }
    int Count() const { return m_count; }
    cups_option_t* Get() const { return m_options; }

private:
    int m_count = 0;
    cups_option_t* m_options = nullptr;
};

// "name" or "name/instance" as CUPS lists them.
std::string DeviceName(const cups_dest_t& d)
{
    std::string name = d.name ? d.name : "";
    if (d.instance && *d.instance)
        name += std::string("/") + d.instance;
    return name;
}

DestPtr NamedDest(const Connection& server, const std::string& device)
{
    // Split at the first slash into queue and instance; with no slash the instance is passed as
    // null.
    std::string name = device, instance;
    if (size_t slash = device.find('/'); slash != std::string::npos) {
        name = device.substr(0, slash);
        instance = device.substr(slash + 1);
    }
    return DestPtr(cupsGetNamedDest(server.get(), name.c_str(), instance.empty() ? nullptr : instance.c_str()));
}

std::string Option(const cups_dest_t& d, const char* name)
{
    const char* v = cupsGetOption(name, d.num_options, d.options);
    return v ? v : "";
}

std::string AttributeText(ipp_attribute_t* a)
{
    if (!a)
        return {};
    // Longer values are cut to fit the buffer.
    char buffer[1024];
    ippAttributeString(a, buffer, sizeof buffer);
    return buffer;
}

int16_t SidesFromIpp(const std::string& sides)
{
    if (sides == "two-sided-long-edge")
        return DMDUP_VERTICAL;
    if (sides == "two-sided-short-edge")
        return DMDUP_HORIZONTAL;
    return DMDUP_SIMPLEX;
}

CupsPrinterDevice::Facts::Paper PaperOf(const cups_size_t& size, int16_t dm)
{
    // cups_size_t gives width, length and margins in hundredths of a millimetre, kept as they are.
    return CupsPrinterDevice::Facts::Paper{dm, size.width, size.length, size.left, size.top, size.right, size.bottom};
}

std::string JobUri(int jobId) { return "ipp://localhost/jobs/" + std::to_string(jobId); }

CupsJobStatus JobStatusOf(const ipp_t* response)
{
    CupsJobStatus s;
    // ippFindAttribute takes a non-const message; the response is only read.
    ipp_t* r = const_cast<ipp_t*>(response);
    if (ipp_attribute_t* a = ippFindAttribute(r, "job-state", IPP_TAG_ENUM)) {
        // A state outside these values leaves the status Unknown.
        switch (ippGetInteger(a, 0)) {
        case IPP_JSTATE_PENDING: s.JobState = CupsJobStatus::State::Pending; break;
        case IPP_JSTATE_HELD: s.JobState = CupsJobStatus::State::Held; break;
        case IPP_JSTATE_PROCESSING: s.JobState = CupsJobStatus::State::Processing; break;
        case IPP_JSTATE_STOPPED: s.JobState = CupsJobStatus::State::Stopped; break;
        case IPP_JSTATE_CANCELED: s.JobState = CupsJobStatus::State::Canceled; break;
        case IPP_JSTATE_ABORTED: s.JobState = CupsJobStatus::State::Aborted; break;
        case IPP_JSTATE_COMPLETED: s.JobState = CupsJobStatus::State::Completed; break;
        default: break;
        }
    }
    s.Reasons = AttributeText(ippFindAttribute(r, "job-state-reasons", IPP_TAG_ZERO));
    if (ipp_attribute_t* a = ippFindAttribute(r, "job-k-octets", IPP_TAG_INTEGER))
        s.KOctets = ippGetInteger(a, 0);
    return s;
}

CupsJobStatus AskJob(const Connection& server, int jobId)
{
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, JobUri(jobId).c_str());
    IppPtr response(cupsDoRequest(server.get(), request, "/jobs/"));
    // A status above successful-ok-conflicting is an error; an error or no response gives Unknown.
    if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING)
        return {};
    return JobStatusOf(response.get());
}

} // namespace

CupsPrinterDevice::Facts CupsPrinterDevice::Facts::Fallback()
{
    Facts f;
    // Every field the block carries is marked present, so the defaults read later all count as
    // set.
    f.Defaults.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX |
                          DM_COLLATE | DM_DITHERTYPE;
    // A4 with a sixth of an inch all round, at 300 pixels per inch: what most printers manage.
    f.DefaultPaper = Paper{DMPAPER_A4, 21000, 29700, 423, 423, 423, 423};
    // Answered stays false in the fallback, so FactsOf asks again once this time is 30 s old.
    f.ReadAt = Clock::now();
    return f;
}

CupsSession::CupsSession(const CallControl& control, Clock::time_point deadline, bool followUp)
    : m_control(control), m_deadline(deadline), m_followUp(followUp)
{
}

std::vector<CupsDestination> CupsSession::Destinations()
{
    Connection server = ConnectServer(Budget{&m_control, m_deadline, m_followUp});
    if (!server)
        return {};
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(server.get(), &dests);
    std::vector<CupsDestination> list;
    for (int i = 0; i < n; ++i) {
        CupsDestination d;
        d.Names.Device = DeviceName(dests[i]);
        d.Names.Driver = Option(dests[i], "printer-make-and-model");
        d.Names.Port = Option(dests[i], "device-uri");
        d.IsDefault = dests[i].is_default != 0;
        list.push_back(std::move(d));
    }
    // Freed only after the names were copied into strings.
    cupsFreeDests(n, dests);
    return list;
}

CupsPrinterDevice::Facts CupsSession::ReadFacts(const std::string& device)
{
    using Facts = CupsPrinterDevice::Facts;
    const Budget budget{&m_control, m_deadline, m_followUp};
    Facts f = Facts::Fallback();
    Connection server = ConnectServer(budget);
    DestPtr dest = server ? NamedDest(server, device) : nullptr;
    if (!dest)
        return f;
    Connection http = ConnectDest(dest.get(), CUPS_DEST_FLAGS_NONE, budget, nullptr, 0);
    InfoPtr info(http ? cupsCopyDestInfo(http.get(), dest.get()) : nullptr);
    if (!info)
        return f;
    // From here on the printer answered; anything it leaves out keeps the fallback value.
    f.Answered = true;

    if (ipp_attribute_t* res = cupsFindDestDefault(http.get(), dest.get(), info.get(), "printer-resolution")) {
        ipp_res_t units;
        int y = 0;
        int x = ippGetResolution(res, 0, &y, &units);
        // The smaller of the two resolutions; a value per centimetre becomes per inch: 118 per cm
        // gives 118 × 2.54 + 0.5 = 300.22, so 300.
        int ppi = std::min(x, y);
        if (units == IPP_RES_PER_CM)
            ppi = static_cast<int>(ppi * 2.54 + 0.5);
        // An answer outside 72 to 2400 keeps the fallback resolution.
        if (ppi >= 72 && ppi <= 2400)
            f.Ppi = ppi;
    }

    cups_size_t size;
    if (cupsGetDestMediaDefault(http.get(), dest.get(), info.get(), 0, &size)) {
        // PaperBySize takes microns, ten per hundredth of a millimetre; a size not in the table
        // gives paper code 0.
        auto paper = PaperBySize(size.width * 10, size.length * 10);
        f.DefaultPaper = PaperOf(size, paper ? paper->DmPaper : int16_t{0});
    }
    // Only these papers are looked for; one the printer does not offer is left out of Papers.
    for (int16_t dm : {DMPAPER_LETTER, DMPAPER_TABLOID, DMPAPER_LEDGER, DMPAPER_LEGAL, DMPAPER_EXECUTIVE, DMPAPER_A3,
                       DMPAPER_A4, DMPAPER_A5, DMPAPER_B4, DMPAPER_B5, DMPAPER_ENV_9, DMPAPER_ENV_10, DMPAPER_ENV_11,
                       DMPAPER_ENV_12, DMPAPER_ENV_14, DMPAPER_ENV_C5, DMPAPER_A6}) {
        auto paper = PaperByDmPaper(dm);
        std::string name(paper->MediaName);
        if (cupsGetDestMediaByName(http.get(), dest.get(), info.get(), name.c_str(), CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
            auto p = PaperOf(size, dm);
            // Length and width are swapped and the margins turned with them: the new left is the
            // old top, top the old right, right the old bottom and bottom the old left.
            if (dm == DMPAPER_LEDGER) {   // the same sheet lying down: its size as the table has it
                std::swap(p.Width, p.Length);
                p = Facts::Paper{dm, p.Width, p.Length, p.Top, p.Right, p.Bottom, p.Left};
            }
            f.Papers.push_back(p);
        }
    }

    // Defaults: the destination's own options first (lpoptions), then the printer's.
    auto setting = [&](const char* name) {
        std::string v = Option(*dest, name);
        if (v.empty())
            v = AttributeText(cupsFindDestDefault(http.get(), dest.get(), info.get(), name));
        return v;
    };
    DevMode& m = f.Defaults;
    // Only the destination's own media option is read here; without one, or one not in the table,
    // the printer's default paper serves when the table knows its size.
    std::string media = Option(*dest, "media");
    if (auto paper = media.empty() ? std::nullopt : PaperByMediaName(media))
        m.dmPaperSize = paper->DmPaper;
    else if (f.DefaultPaper.Dm)
        m.dmPaperSize = f.DefaultPaper.Dm;
    std::string color = setting("print-color-mode");
    // Any value containing "monochrome" gives monochrome; anything else, an empty value included,
    // gives colour.
    m.dmColor = color.find("monochrome") != std::string::npos ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
    m.dmDuplex = SidesFromIpp(setting("sides"));
    std::string quality = setting("print-quality");
    // Both the keywords and the IPP enum values as text are accepted; anything else is medium.
    m.dmPrintQuality = quality == "draft" || quality == "3" ? DMRES_DRAFT
                       : quality == "high" || quality == "5" ? DMRES_HIGH
                                                             : DMRES_MEDIUM;
    std::string copies = setting("copies");
    // A value that is not a number reads as 0 and is raised to 1; the result lies in 1 to 9999.
    m.dmCopies = static_cast<int16_t>(std::clamp(copies.empty() ? 1 : std::atoi(copies.c_str()), 1, 9999));
    std::string handling = setting("multiple-document-handling");
    std::string collate = Option(*dest, "collate");
    // Collated when either the handling attribute or the destination's collate option says so.
    m.dmCollate = handling == "separate-documents-collated-copies" || collate == "true" ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
    // Two-sided counts as offered when long-edge duplex is supported; short-edge alone is not
    // checked.
    f.TwoSided = cupsCheckDestSupported(http.get(), dest.get(), info.get(), "sides", "two-sided-long-edge") != 0;
    return f;
}

bool CupsSession::AskReachable(const std::string& device)
{
    const Budget budget{&m_control, m_deadline, m_followUp};
    Connection server = ConnectServer(budget);
    DestPtr dest = server ? NamedDest(server, device) : nullptr;
    if (!dest)
        return false;
    // Connects with those flags and asks for the printer's attributes at uriOverride or, when that
    // is empty, at an ipp URI built from the connection's host, port and resource.
    auto ask = [&](unsigned flags, const std::string& uriOverride, bool needAccepting) {
        char resource[1024] = "";
        Connection http = ConnectDest(dest.get(), flags, budget, resource, sizeof resource);
        if (!http)
            return false;
        std::string uri = uriOverride;
        if (uri.empty()) {
            char assembled[1024];
            httpAssembleURI(HTTP_URI_CODING_ALL, assembled, sizeof assembled, "ipp", nullptr,
                            httpGetHostname(http.get(), nullptr, 0), httpAddrPort(httpGetAddress(http.get())), resource);
            uri = assembled;
        }
        ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
        static const char* const wanted[] = {"printer-is-accepting-jobs", "printer-state"};
        ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
        IppPtr response(cupsDoRequest(http.get(), request, *resource ? resource : "/"));
        if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING)
            return false;
        if (!needAccepting)
            return true;
        ipp_attribute_t* accepting = ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
        // A printer that leaves the accepting attribute out counts as accepting.
        return !accepting || ippGetBoolean(accepting, 0);
    };

    std::string deviceUri = Option(*dest, "device-uri");
    std::string printerUri = Option(*dest, "printer-uri-supported");
    // The destination itself (queue or network printer) must answer and accept jobs.
    if (!ask(CUPS_DEST_FLAGS_NONE, printerUri, true))
        return false;
    // A queue over a network IPP printer: the printer itself must answer too. (A printer found on the
    // network and not yet a queue was asked directly above.)
    bool ippDevice = deviceUri.rfind("ipp://", 0) == 0 || deviceUri.rfind("ipps://", 0) == 0;
    // The device is only asked whether it answers; accepting is left to the queue.
    if (ippDevice && !printerUri.empty())
        return ask(CUPS_DEST_FLAGS_DEVICE, deviceUri, false);
    return true;
}

CupsSendResult CupsSession::Submit(const CupsSubmission& submission, CupsSendProgress& progress)
{
    const Budget budget{&m_control, m_deadline, m_followUp};
    CupsSendResult result;
    Connection server = ConnectServer(budget);
    DestPtr dest = server ? NamedDest(server, submission.Device) : nullptr;
    if (!dest) {
        // Empty when the server could not be reached, non-empty only when CUPS answered and
        // refused.
        result.Refusal = server.Refusal();
        return result;
    }
    char resource[1024] = "";
    Connection http = ConnectDest(dest.get(), CUPS_DEST_FLAGS_NONE, budget, resource, sizeof resource);
    // A failed connection leaves Refusal empty: the printer did not answer.
    if (!http)
        return result;
    InfoPtr info(cupsCopyDestInfo(http.get(), dest.get()));
    if (!info) {
        result.Refusal = http.Refusal();
        return result;
    }

    Options options;
    for (const auto& [name, value] : submission.Attributes) {
        std::string v = value;
        if (name == "copies") {
            // Copies are clamped into the supported range: with 1 to 99 offered, 150 becomes 99; a
            // range with no positive upper end leaves the value as it is.
            if (ipp_attribute_t* range = cupsFindDestSupported(http.get(), dest.get(), info.get(), "copies")) {
                int upper = 0;
                int lower = ippGetRange(range, 0, &upper);
                if (upper >= lower && upper > 0)
                    v = std::to_string(std::clamp(std::atoi(v.c_str()), std::max(lower, 1), upper));
            }
        } else if (!cupsCheckDestSupported(http.get(), dest.get(), info.get(), name.c_str(), v.c_str())) {
            continue;   // the printer does not offer it: it prints with its own choice
        }
        options.Add(name, v);
    }

    const char* title = submission.Title.c_str();
    int jobId = 0;
    ipp_status_t status =
        cupsCreateDestJob(http.get(), dest.get(), info.get(), &jobId, title, options.Count(), options.Get());
    if (status > IPP_STATUS_OK_CONFLICTING || jobId <= 0) {
        result.Refusal = http.Refusal();
        return result;
    }
    result.JobId = jobId;
    // Published at once so the waiting thread can withdraw the job even when this session never
    // returns in time.
    progress.JobId.store(jobId, std::memory_order_release);
    // The single document of the job, marked as its last.
    if (cupsStartDestDocument(http.get(), dest.get(), info.get(), jobId, title, CUPS_FORMAT_PDF, 0, nullptr, 1) !=
        HTTP_STATUS_CONTINUE) {
        result.Refusal = http.Refusal();
        return result;
    }
    const char* data = submission.Pdf->data();
    size_t left = submission.Pdf->size();
    while (left > 0) {
        // Sent in pieces of 256 KiB with the budget checked before each, so a stop is seen between
        // pieces: 600 KiB goes as 256, 256 and 88.
        const size_t n = std::min<size_t>(left, 256 * 1024);
        if (budget.Over() || cupsWriteRequestData(http.get(), data, n) != HTTP_STATUS_CONTINUE)
            break;
        data += n;
        left -= n;
    }
    // Handed over only when every byte was written.
    if (left == 0) {
        result.HandedOver = true;
        progress.HandedOver.store(true, std::memory_order_release);
    }
    // The answer itself decides: a wait that was cut short leaves libcups's last status at successful-ok.
    IppPtr answer(cupsGetResponse(http.get(), *resource ? resource : "/"));
    // Confirmed only when the whole document went and the response status is a success.
    if (result.HandedOver && answer && ippGetStatusCode(answer.get()) <= IPP_STATUS_OK_CONFLICTING)
        result.Confirmed = true;
    else if (!result.HandedOver && answer)
        result.Refusal = http.Refusal();
    return result;
}

CupsJobStatus CupsSession::QueryJob(int jobId)
{
    Connection server = ConnectServer(Budget{&m_control, m_deadline, m_followUp});
    if (!server)
        return {};
    return AskJob(server, jobId);
}

CupsJobStatus CupsSession::Withdraw(int jobId)
{
    Connection server = ConnectServer(Budget{&m_control, m_deadline, m_followUp});
    if (!server)
        return {};
    // Cancels the job in CUPS's name for the current user.
    ipp_t* request = ippNewRequest(IPP_OP_CANCEL_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, JobUri(jobId).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    IppPtr response(cupsDoRequest(server.get(), request, "/jobs/"));
    // Whether CUPS took the cancellation or refused it (a job already printed), its state tells.
    return AskJob(server, jobId);
}

} // namespace plat
