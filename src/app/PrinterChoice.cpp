/*
 * Switches the document's printer between the system's printers and a PDF file device while
 * keeping its print settings. UsePdfFile installs a file device and keeps the system device in
 * m_systemPrinters; UsePrinter and the destructor install it back. Around the print dialog, ShowIn
 * fills the dialog's QPrinter and records what it showed, and TakeFrom switches only when the user
 * changed that. Each switch saves the settings first and restores them after the new printer index
 * is set.
 */
#include "PrinterChoice.h"

#include "printing/GmPrinter.h"

#include "platform/core/Exceptions.h"
#include "platform/printer/CurrentPrinter.h"
#include "platform/printer/cups/PdfFilePrinterDevice.h"

#include <QPrinter>

#include <algorithm>

// The settings carried across a change of printer, read by Saved and written back by Restore.
struct TPrinterChoice::Settings {
    bool Collate;
    TGmDuplexType Duplex;
    int Copies;
    TGmPrintColor Color;
    TGmDitherType Dither;
    TGmPrintQuality Quality;
};

TPrinterChoice::TPrinterChoice(TGmPrinter& printer) : m_printer(printer) {}

TPrinterChoice::~TPrinterChoice()
{
    // While a file is the printer, the system's device is held here and is installed back.
    if (m_systemPrinters)
        plat::InstallPrinter(std::move(m_systemPrinters));
}

TPrinterChoice::Settings TPrinterChoice::Saved()
{
    return {m_printer.GetCollate(),    m_printer.GetDuplex(),     m_printer.GetPrintCopies(),
            m_printer.GetPrintColor(), m_printer.GetDitherType(), m_printer.GetPrintQuality()};
}

void TPrinterChoice::Restore(const Settings& s)
{
    m_printer.SetCollate(s.Collate);
    m_printer.SetDuplex(s.Duplex);
    m_printer.SetPrintCopies(s.Copies);
    m_printer.SetPrintColor(s.Color);
    m_printer.SetDitherType(s.Dither);
    m_printer.SetPrintQuality(s.Quality);
}

bool TPrinterChoice::PrintsToFile() const
{
    return dynamic_cast<const plat::PdfFilePrinterDevice*>(&plat::CurrentPrinter()) != nullptr;
}

std::string TPrinterChoice::CurrentName()
{
    plat::PrinterDevice& device = plat::CurrentPrinter();
    if (const auto* file = dynamic_cast<const plat::PdfFilePrinterDevice*>(&device))
        return file->Path();
    // A printer entry that cannot be read gives an empty name instead of an error.
    try {
        return device.Entry(device.GetPrinterIndex()).Device;
    } catch (const plat::Exception&) {
        return {};
    }
}

void TPrinterChoice::ShowIn(QPrinter& printer)
{
    if (const auto* file = dynamic_cast<const plat::PdfFilePrinterDevice*>(&plat::CurrentPrinter())) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(file->Path()));
    } else {
        printer.setOutputFileName({});
        printer.setOutputFormat(QPrinter::NativeFormat);
        if (const std::string name = CurrentName(); !name.empty())
            printer.setPrinterName(QString::fromStdString(name));
    }
    // A count below 1 shows as 1 in the dialog: for example, 0 gives max(1, 0) = 1.
    printer.setCopyCount(std::max(1, m_printer.GetPrintCopies()));
    printer.setCollateCopies(m_printer.GetCollate());
    // Recorded last, after every setting, so that TakeFrom compares against exactly what the
    // dialog showed.
    m_shown = DestinationOf(printer);
}

TPrinterChoice::Destination TPrinterChoice::DestinationOf(const QPrinter& printer)
{
    return {static_cast<int>(printer.outputFormat()), printer.printerName(), printer.outputFileName()};
}

void TPrinterChoice::TakeFrom(const QPrinter& printer)
{
    // A PDF format with an empty file name falls through to the printer of the dialog's name.
    if (DestinationOf(printer) != m_shown) {
        if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
            UsePdfFile(printer.outputFileName().toStdString());
        else
            UsePrinter(printer.printerName().toStdString());
    }
    m_printer.SetCollate(printer.collateCopies());
}

void TPrinterChoice::UsePrinter(const std::string& name)
{
    const Settings settings = Saved();
    // The system's device goes back in before the lookup; otherwise the name would be searched on
    // the file device.
    if (m_systemPrinters)
        plat::InstallPrinter(std::move(m_systemPrinters));
    plat::PrinterDevice& device = plat::CurrentPrinter();
    int index = device.IndexOf(name);
    if (index < 0) {
        device.RefreshPrinters();   // a printer added since the list was read
        index = device.IndexOf(name);
    }
    if (index < 0)
        throw name.empty() ? plat::EPrinter::NoDefaultPrinter()
                           : plat::EPrinter("L'imprimante « " + name + " » est introuvable");
    m_printer.SetPrinterIndex(index);
    Restore(settings);
}

void TPrinterChoice::UsePdfFile(const std::string& path)
{
    const Settings settings = Saved();
    plat::PrinterDevice& device = plat::CurrentPrinter();
    if (auto* file = dynamic_cast<plat::PdfFilePrinterDevice*>(&device)) {
        file->SetPath(path);
    } else {
        // The new file device keeps the current event pump. InstallPrinter returns the system
        // device, which is kept for the way back.
        auto fileDevice = std::make_unique<plat::PdfFilePrinterDevice>(path);
        fileDevice->OnProcessMessages.Set(device.OnProcessMessages.GetHandler());
        m_systemPrinters = plat::InstallPrinter(std::move(fileDevice));
    }
    m_printer.SetPrinterIndex(0);
    Restore(settings);
}
