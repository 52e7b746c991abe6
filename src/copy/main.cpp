// vantric-copy: the window's one-click copy from a terminal, with no display needed.
#include "Copier.h"
#include "CopyOptions.h"

#include "scanner/Twainy.h"

#include "platform/core/Exceptions.h"

#include "platform/printer/CurrentPrinter.h"
#include "platform/printer/cups/CupsPrinterDevice.h"
#include "platform/printer/cups/PdfFilePrinterDevice.h"

#include <QGuiApplication>
#include <QtGlobal>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>

namespace {

// The first of SIGINT, SIGTERM and SIGHUP that came, 0 before any. The handler only records it: the copy
// asks for it each time it waits (for the scanner, for the printer) and stops there cleanly, closing the
// scanner and taking back a print not yet handed over. A second such signal ends the program at once.
std::atomic<int> g_stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void RecordStopSignal(int signal)
{
    int none = 0;
    g_stopSignal.compare_exchange_strong(none, signal);
}

void CatchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = RecordStopSignal;
    sigemptyset(&action.sa_mask);
    // Calls under way (a read from the scanner's worker, a talk with CUPS) go on; the flag is seen after.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    TCopyOptions options;
    try {
        options = ParseCopyOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const ECopyUsage& e) {
        std::cerr << "vantric-copy: " << e.Message() << "\nEssayez « vantric-copy --help ».\n";
        return TCopier::csUsage;
    }
    if (options.Action == TCopyOptions::caHelp) {
        std::cout << CopyHelpText();
        return 0;
    }
    if (options.Action == TCopyOptions::caVersion) {
        std::cout << CopyVersionText();
        return 0;
    }

    // Pages are drawn with Qt's painter, which needs its application object but no screen: the offscreen
    // platform, whatever the session offers. Qt sees none of the program's own arguments.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's remarks on the session (no runtime folder, fonts) are not the user's business here.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::cerr << "vantric-copy: " << text.toStdString() << '\n';
    });
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QGuiApplication application(qtArgc, qtArgv);

    std::unique_ptr<plat::PrinterDevice> device;
    if (!options.Output.empty())
        device = std::make_unique<plat::PdfFilePrinterDevice>(std::filesystem::absolute(options.Output).string());
    else
        device = std::make_unique<plat::CupsPrinterDevice>();
    auto previous = plat::InstallPrinter(std::move(device));

    // Only a copy stops cleanly: a list is quick and holds nothing that must be given back.
    if (options.Action == TCopyOptions::caCopy)
        CatchStopSignals();
    int status = TCopier::csScanFailed;
    try {
        // The manager beside the program, a queue that only waits and, after each wait, lets the copier see
        // whether it must stop.
        auto queue = std::make_unique<plat::ThreadMessageQueue>();
        plat::ThreadMessageQueue& waits = *queue;
        TTwainy::Platform platform;
        platform.Queue = std::move(queue);
        TTwainy scanner(nullptr, std::move(platform));
        TCopier copier(scanner, std::cerr);
        copier.SetStopRequest([] { return g_stopSignal.load(); });
        waits.OnWaited.Set([&copier] { copier.Pump(); });
        status = options.Action == TCopyOptions::caList ? copier.List(std::cout) : copier.Copy(options);
    } catch (const plat::Exception& e) {
        std::cerr << "vantric-copy: " << plat::MessageForDisplay(e.Message()) << '\n';
    } catch (const std::exception& e) {
        std::cerr << "vantric-copy: " << e.what() << '\n';
    }
    plat::InstallPrinter(std::move(previous));
    return status;
}
