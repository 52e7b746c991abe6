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

#include <filesystem>
#include <iostream>
#include <memory>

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

    int status = TCopier::csScanFailed;
    try {
        TTwainy scanner;   // the manager beside the program, a queue that only waits
        TCopier copier(scanner, std::cerr);
        status = options.Action == TCopyOptions::caList ? copier.List(std::cout) : copier.Copy(options);
    } catch (const plat::Exception& e) {
        std::cerr << "vantric-copy: " << plat::MessageForDisplay(e.Message()) << '\n';
    } catch (const std::exception& e) {
        std::cerr << "vantric-copy: " << e.what() << '\n';
    }
    plat::InstallPrinter(std::move(previous));
    return status;
}
