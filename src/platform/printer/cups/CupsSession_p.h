#pragma once
// The exchanges with CUPS that one call makes on a worker thread. Each exchange opens connections of its
// own whose every wait ends when the call is stopped or its time is up, so that a printer or a server that
// stops answering holds a worker thread for a moment, never for good.

#include "CupsPrinterDevice.h"

#include "platform/printer/DeviceWorker.h"

#include <cups/cups.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// What a printer says about itself, read once and kept.
struct CupsPrinterDevice::Facts {
    struct Paper {
        int16_t Dm = 0;
        int Width = 0, Length = 0;                  // hundredths of a millimetre, portrait
        int Left = 0, Top = 0, Right = 0, Bottom = 0;
    };
    bool Answered = false;
    std::chrono::steady_clock::time_point ReadAt;
    DevMode Defaults;
    int Ppi = 300;
    std::vector<Paper> Papers;   // the papers of our table that the printer offers, with its margins
    Paper DefaultPaper;
    bool TwoSided = false;

    // What a printer that did not answer is taken to be.
    static Facts Fallback();
};

struct CupsDestination {
    PrinterNames Names;
    bool IsDefault = false;
};

// A document to hand over and the attributes of its job.
struct CupsSubmission {
    std::string Device;
    std::string Title;
    std::map<std::string, std::string> Attributes;
    std::shared_ptr<const std::string> Pdf;
};

// How far a hand-over has gone, readable by the owner while it runs.
struct CupsSendProgress {
    std::atomic<int> JobId{0};            // the job CUPS made (0 before)
    std::atomic<bool> HandedOver{false};  // every byte of the document has been written to the connection
};

struct CupsSendResult {
    int JobId = 0;
    bool HandedOver = false;
    bool Confirmed = false;   // CUPS answered that it took the document
    std::string Refusal;      // CUPS's own answer when it refused the job before taking the document
};

class CupsSession {
public:
    using Clock = std::chrono::steady_clock;

    // Exchanges end by deadline, or earlier when the call is stopped. A follow-up session (asking about or
    // withdrawing a job once the hand-over went wrong or was cancelled) ends only by its deadline or when the
    // worker closes.
    CupsSession(const CallControl& control, Clock::time_point deadline, bool followUp = false);

    std::vector<CupsDestination> Destinations();
    // Fallback facts (with Answered false) when the printer does not answer.
    CupsPrinterDevice::Facts ReadFacts(const std::string& device);
    // Whether the destination, and the printer behind a queue over IPP, answer and take jobs.
    bool AskReachable(const std::string& device);
    CupsSendResult Submit(const CupsSubmission& submission, CupsSendProgress& progress);
    // The job as CUPS reports it; Unknown when CUPS does not answer.
    CupsJobStatus QueryJob(int jobId);
    // Cancels the job at CUPS and answers its state afterwards (Canceled when withdrawn, the state that
    // prevented it otherwise, Unknown when CUPS does not answer).
    CupsJobStatus Withdraw(int jobId);

    struct Budget;

private:
    const CallControl& m_control;
    Clock::time_point m_deadline;
    bool m_followUp;
};

} // namespace plat
