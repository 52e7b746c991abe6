// One copy without a window, as the window's "Scanner et imprimer" makes it: the printer (or the PDF file)
// is checked first, so that nothing is scanned for a copy that cannot be printed; the page is acquired
// without the source's dialog or progress window; it is laid out at its true size on an A4 page at the
// given distances from the printable area's corner, with the window's print settings; the page is printed
// in the copies and colour asked for. A scan whose print fails is saved into a file, so it is not lost.
// A request to stop (a signal) ends the copy cleanly: the acquisition is cancelled through the scanner,
// so the source closes and stops its worker, and a print not yet handed over is taken back.
#pragma once

#include "CopyOptions.h"

#include "platform/graphics/Bitmap.h"

#include <functional>
#include <ostream>
#include <string>

class TGmPrinter;
class TTwainy;

class TCopier {
public:
    // The exit status of the program for each outcome.
    // csInterrupted: a stop asked by a signal, whose number is added (130 for SIGINT, 143 for SIGTERM, 129
    // for SIGHUP), as a shell reports a program the signal ended.
    enum TStatus : int { csCopyMade = 0, csScanFailed = 1, csUsage = 2, csPrintFailed = 3, csInterrupted = 128 };

    // scanner: the component that acquires; messages: where progress and errors are written, a line each.
    TCopier(TTwainy& scanner, std::ostream& messages);

    // Makes the copy on the printer device installed now: the printer options name (else its default);
    // with options.Output, the device is the PDF file's and every copy is a page of the file.
    TStatus Copy(const TCopyOptions& options);
    // The sources, then the printers of the installed device, one a line: "source<TAB>name",
    // "imprimante<TAB>name".
    TStatus List(std::ostream& out);

    // Where a scanned page is saved when its print fails; empty (the default): the current folder, or the
    // temporary folder when the current one cannot be written.
    void SetRescueFolder(std::string folder) { m_rescueFolder = std::move(folder); }

    // Asked while the copy waits and between its steps: the number of the signal that asked the program to
    // stop, 0 while none did. The first answer other than 0 holds for the rest of the copy.
    void SetStopRequest(std::function<int()> request) { m_stopRequest = std::move(request); }
    // For the scanner's message queue, after each of its waits: a stop asked meanwhile cancels the
    // acquisition (it ends at the component's next wait, never inside a transfer).
    void Pump();

private:
    void Say(const std::string& line);
    bool CheckPrinter(const TCopyOptions& options, int& index);
    // Prints the scan, which it takes over; on a failure (not a stop) saves the scan into a file.
    TStatus Print(const TCopyOptions& options, int index, plat::Bitmap scan);
    std::string Rescue(const plat::Bitmap& picture, std::string& failure);
    // The signal that asked to stop, 0 when none did.
    int StopSignal();
    TStatus Interrupted(const std::string& what);

    TTwainy& m_scanner;
    std::ostream& m_messages;
    std::string m_rescueFolder;
    std::function<int()> m_stopRequest;
    int m_stopSignal = 0;
    TGmPrinter* m_job = nullptr;   // the print job while its document is handed over
};
