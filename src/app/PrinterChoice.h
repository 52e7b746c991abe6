#pragma once
// The printer the window prints on, as the print dialog chooses it: one of the system's printers, or a PDF
// file (the dialog's "print to file", for a machine without a printer). A new choice keeps the settings the
// window has made (copies, colour, collation, quality), which the printer's own defaults would otherwise
// replace.

#include <QString>

#include <memory>
#include <string>

class QPrinter;
class TGmPrinter;

namespace plat {
class PrinterDevice;
}

class TPrinterChoice {
public:
    // printer: the document's print settings, which live in the current printer's settings block.
    explicit TPrinterChoice(TGmPrinter& printer);
    // The system's printers come back when a file was the printer.
    ~TPrinterChoice();
    TPrinterChoice(const TPrinterChoice&) = delete;
    TPrinterChoice& operator=(const TPrinterChoice&) = delete;

    // Shows the current choice in the dialog's printer: the printer or the file, the copies, the collation.
    void ShowIn(QPrinter& printer);
    // Makes the dialog's choice of printer or file current when the user changed it, and takes its collation.
    void TakeFrom(const QPrinter& printer);

    // Makes the system's printer of that name current; raises when there is none by that name.
    void UsePrinter(const std::string& name);
    // Makes a PDF file the printer: each document is written to path.
    void UsePdfFile(const std::string& path);

    // The current printer's name as a user knows it ("" when there is none): the printer's, or the file's path.
    std::string CurrentName();
    bool PrintsToFile() const;

private:
    struct Settings;
    Settings Saved();
    void Restore(const Settings& settings);

    // Where the dialog's printer printed when it was shown: a choice the user did not change is kept, also
    // for a printer the dialog does not know by its name.
    struct Destination {
        int Format = -1;
        QString Printer, File;
        bool operator==(const Destination&) const = default;
    };
    static Destination DestinationOf(const QPrinter& printer);

    TGmPrinter& m_printer;
    std::unique_ptr<plat::PrinterDevice> m_systemPrinters;   // set aside while a file is the printer
    Destination m_shown;
};
