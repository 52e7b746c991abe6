#include "Copier.h"

#include "model/GmCanvas.h"
#include "model/GmGraphicObject.h"
#include "model/GmTrueSize.h"
#include "pages/GmPageList.h"
#include "printing/GmPrinter.h"
#include "scanner/AcquireOutcome.h"
#include "scanner/Twainy.h"

#include "platform/core/MessagePresenter.h"
#include "platform/core/Rounding.h"
#include "platform/core/Stream.h"
#include "platform/graphics/Bitmap.h"
#include "platform/printer/CurrentPrinter.h"
#include "platform/printer/cups/CupsPrinterDevice.h"

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& text) { return "« " + text + " »"; }

std::string Joined(const std::vector<std::string>& names)
{
    std::string all;
    for (const auto& name : names)
        all += (all.empty() ? "" : ", ") + name;
    return all.empty() ? "aucune" : all;
}

// What the print job shows in a box: kept, to be told on the error output instead.
class KeptMessages : public plat::MessagePresenter {
public:
    explicit KeptMessages(std::vector<std::string>& kept) : m_kept(kept) {}
    void ShowMessage(const std::string& text) override { m_kept.push_back(text); }
    void ShowError(const std::string& text) override { m_kept.push_back(text); }

private:
    std::vector<std::string>& m_kept;
};

// The presenter is the program's for the time of a print.
class PresenterGuard {
public:
    explicit PresenterGuard(std::vector<std::string>& kept)
        : m_previous(plat::InstallMessagePresenter(std::make_unique<KeptMessages>(kept)))
    {
    }
    ~PresenterGuard() { plat::InstallMessagePresenter(std::move(m_previous)); }

private:
    std::unique_ptr<plat::MessagePresenter> m_previous;
};

// The picture in shades of grey (an 8-bit bitmap with a grey table), at the same resolution.
plat::Bitmap GreyCopy(const plat::Bitmap& picture)
{
    plat::Bitmap grey(picture.GetWidth(), picture.GetHeight(), plat::PixelFormat::Bit8);
    std::vector<plat::PaletteEntry> table(256);
    for (int i = 0; i < 256; ++i)
        table[static_cast<size_t>(i)] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0};
    grey.SetPalette(table);
    grey.SetPelsPerMeter(picture.XPelsPerMeter(), picture.YPelsPerMeter());
    const bool direct = picture.GetPixelFormat() == plat::PixelFormat::Bit24;
    for (int y = 0; y < picture.GetHeight(); ++y) {
        uint8_t* out = grey.ScanLine(y);
        const uint8_t* in = direct ? picture.ScanLine(y) : nullptr;
        for (int x = 0; x < picture.GetWidth(); ++x) {
            int b, g, r;
            if (direct) {
                b = in[3 * x], g = in[3 * x + 1], r = in[3 * x + 2];
            } else {
                const plat::Color c = picture.GetPixel(x, y);
                r = plat::RedOf(c), g = plat::GreenOf(c), b = plat::BlueOf(c);
            }
            // Luma weights of ITU-R BT.601, in thousandths.
            out[x] = static_cast<uint8_t>((299 * r + 587 * g + 114 * b + 500) / 1000);
        }
    }
    return grey;
}

std::string Plural(int n, const std::string& word) { return std::to_string(n) + " " + word + (n > 1 ? "s" : ""); }

std::string SignalName(int signal)
{
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "signal " + std::to_string(signal);
    }
}

} // namespace

TCopier::TCopier(TTwainy& scanner, std::ostream& messages) : m_scanner(scanner), m_messages(messages) {}

void TCopier::Say(const std::string& line) { m_messages << "vantric-copy: " << line << '\n' << std::flush; }

int TCopier::StopSignal()
{
    if (m_stopSignal == 0 && m_stopRequest)
        m_stopSignal = m_stopRequest();
    return m_stopSignal;
}

void TCopier::Pump()
{
    if (StopSignal() == 0)
        return;
    if (m_scanner.Acquiring())
        m_scanner.CancelAcquire();
    if (m_job && m_job->Printing())
        m_job->AbortDoc();
}

TCopier::TStatus TCopier::Interrupted(const std::string& what)
{
    Say("interrompu (" + SignalName(m_stopSignal) + ")" + what);
    return static_cast<TStatus>(csInterrupted + m_stopSignal);
}

bool TCopier::CheckPrinter(const TCopyOptions& options, int& index)
{
    plat::PrinterDevice& device = plat::CurrentPrinter();
    if (!options.Output.empty()) {
        index = 0;
    } else if (!options.Printer.empty()) {
        index = device.IndexOf(options.Printer);
        if (index < 0) {
            Say("l'imprimante " + Quoted(options.Printer) + " n'existe pas (imprimantes : " +
                Joined(device.Printers()) + "). Rien n'a été numérisé.");
            return false;
        }
    } else {
        try {
            index = device.GetPrinterIndex();
        } catch (const plat::EPrinter&) {
            Say("aucune imprimante par défaut n'est choisie : donnez-en une avec --printer (imprimantes : " +
                Joined(device.Printers()) + "), ou écrivez un fichier PDF avec --output. Rien n'a été numérisé.");
            return false;
        }
    }
    const plat::PrinterNames names = device.Entry(index);
    if (!device.CreateIC(names.Driver, names.Device, names.Port)) {
        if (!options.Output.empty())
            Say("le fichier " + Quoted(options.Output) +
                " ne peut pas être écrit : son dossier n'existe pas ou est protégé en écriture. Rien n'a été "
                "numérisé.");
        else
            Say("l'imprimante " + Quoted(names.Device) +
                " ne répond pas : vérifiez qu'elle est allumée et reliée. Rien n'a été numérisé.");
        return false;
    }
    return true;
}

TCopier::TStatus TCopier::Copy(const TCopyOptions& options)
{
    m_stopSignal = 0;
    // The printer's waits (its answers, the hand-over of a document) run the copier's pump for the time of
    // the copy, after the handler the program had given them.
    plat::PrinterDevice& device = plat::CurrentPrinter();
    const plat::HookScope pumping(device.OnProcessMessages, [previous = device.OnProcessMessages.GetHandler(), this] {
        if (previous)
            previous();
        Pump();
    });
    int index = -1;
    const bool ready = CheckPrinter(options, index);
    if (StopSignal())
        return Interrupted(" : rien n'a été numérisé, aucune copie n'a été faite.");
    if (!ready)
        return csPrintFailed;

    Say(options.Source.empty() ? "numérisation sur la source par défaut…"
                               : "numérisation sur " + Quoted(options.Source) + "…");
    m_scanner.ShowUI = false;
    m_scanner.ShowIndicators = false;
    // A SANE device name goes straight to the SANE source; a product name is the manager's to find.
    m_scanner.SetSourceName(options.Source, "SANE");
    const TAcquireOutcome outcome = AcquireOnce(m_scanner);
    if (StopSignal()) {
        m_scanner.ReleaseScannedBmp();
        return Interrupted(" pendant la numérisation : aucune copie n'a été faite.");
    }
    if (outcome.Kind == TAcquireOutcome::aoCancelled) {
        Say("numérisation annulée : rien n'a été imprimé.");
        return csScanFailed;
    }
    if (outcome.Kind == TAcquireOutcome::aoFailed) {
        std::string text = outcome.Message;
        if (outcome.Condition == TWCC_NODS && !options.Source.empty())
            text += " Sources : " + Joined(m_scanner.SourceNames()) + ".";
        Say(text + " Rien n'a été imprimé.");
        return csScanFailed;
    }
    // The scan is the copier's from here: the document keeps the one copy printed.
    plat::Bitmap scan = m_scanner.ReleaseScannedBmp();
    std::string resolution;
    if (const Extended ppi = PixelsPerInchX(scan); ppi > 0)
        resolution = " à " + std::to_string(plat::RoundToInt(ppi)) + " points par pouce";
    Say("page numérisée : " + std::to_string(scan.GetWidth()) + " × " + std::to_string(scan.GetHeight()) +
        " pixels" + resolution + ".");
    return Print(options, index, std::move(scan));
}

TCopier::TStatus TCopier::Print(const TCopyOptions& options, int index, plat::Bitmap scan)
{
    const bool toFile = !options.Output.empty();
    plat::PrinterDevice& device = plat::CurrentPrinter();
    const std::string where = toFile ? options.Output : device.Entry(index).Device;
    Say((toFile ? "écriture dans " : "impression sur ") + Quoted(where) + " : " + Plural(options.Copies, "copie") +
        (options.Monochrome ? ", noir et blanc" : ", couleur") + "…");

    // The document as the window makes it for a one-click copy: one A4 page, positions from the printable
    // corner, the print settings of the window's design with the copies and colour asked for. A file gets
    // each copy as a page of its own, and a grey picture for black and white, since no printer will.
    TGmPageList document;
    const plat::Bitmap* kept = &scan;   // where the scan is, for a print that fails
    bool sent = false;
    std::vector<std::string> shown;
    try {
        PresenterGuard guard(shown);
        document.NewPage();
        TGmPrinter& printer = document.GmPrinter();
        printer.SetPrinterIndex(index);
        printer.SetCollate(true);
        printer.SetDuplex(gmSimplex);
        printer.SetPrintCopies(toFile ? 1 : options.Copies);
        printer.SetPrintColor(options.Monochrome ? gmMonochrome : gmColor);
        printer.SetDitherType(gmNone);
        printer.SetPrintQuality(gmHigh);
        printer.SetTitle("<document>");
        printer.AfterPrint.Set([&sent](plat::Object*) { sent = true; });
        // A stop while pages are drawn ends the job after the page; once the last is drawn the document is
        // handed over, and a stop then takes back what the printer got of it (through the pump).
        document.OnPrintProgress.Set([this, &printer](plat::Object*, int done, int total) {
            if (StopSignal())
                printer.AbortDoc();
            else if (done == total)
                m_job = &printer;
        });
        document.Canvas().SetCoordsRelativeTo(gmFromPrinterMargins);
        document.Canvas().SetCompareGraphics(true);
        // The scan itself goes into the document (no second copy of it), unless the page shows it in grey.
        if (toFile && options.Monochrome) {
            DrawAtTrueSize(document.Canvas(), GreyCopy(scan), gmMillimeters, options.LeftMm, options.TopMm);
        } else {
            TGmGraphicObject* placed = DrawAtTrueSize(document.Canvas(), std::make_unique<plat::Bitmap>(std::move(scan)),
                                                      gmMillimeters, options.LeftMm, options.TopMm);
            kept = static_cast<const plat::Bitmap*>(placed->Graphic());
        }
        document.PrintPageNumbers(std::vector<int>(toFile ? static_cast<size_t>(options.Copies) : 1, 1));
    } catch (const plat::Exception& e) {
        shown.push_back(e.Message());
    } catch (const std::bad_alloc&) {
        shown.push_back(plat::EOutOfMemory().Message());
    } catch (const std::exception& e) {
        shown.push_back(e.what());
    }
    m_job = nullptr;
    const auto* cups = dynamic_cast<const plat::CupsPrinterDevice*>(&device);
    const std::string job = cups && cups->LastJobId() > 0 ? " (travail " + std::to_string(cups->LastJobId()) + ")" : "";
    if (StopSignal()) {
        // Said as it is: a document the printer (or the file) already has is a copy made.
        if (sent)
            return Interrupted(toFile ? " : la copie était déjà écrite dans " + Quoted(fs::absolute(options.Output).string()) + "."
                                      : " : la copie était déjà envoyée à " + Quoted(where) + job + ".");
        if (!shown.empty() && shown.back() != plat::EPrinter::Cancelled().Message())
            return Interrupted(" pendant l'impression : " + plat::MessageForDisplay(shown.back()));
        return Interrupted(toFile ? " pendant l'écriture : le fichier n'a pas été écrit, aucune copie n'a été faite."
                                  : " pendant l'impression : l'impression est annulée, aucune copie n'a été faite.");
    }
    if (!sent) {
        for (std::string& text : shown)
            if (text == "Unable to print... No Printer available.")
                text = "l'imprimante ne répond pas.";
        const std::string failure =
            shown.empty() ? "le document n'a pas été envoyé." : plat::MessageForDisplay(shown.back());
        std::string saveFailure = "elle n'est plus en mémoire.";
        const std::string saved = kept->Empty() ? std::string() : Rescue(*kept, saveFailure);
        if (!saved.empty())
            Say("l'impression a échoué : " + failure + " La page numérisée est enregistrée dans " + Quoted(saved) +
                ".");
        else
            Say("l'impression a échoué : " + failure + " La page numérisée n'a pas pu être enregistrée non plus : " +
                saveFailure);
        return csPrintFailed;
    }
    if (toFile) {
        Say("copie écrite dans " + Quoted(fs::absolute(options.Output).string()) + " (" +
            Plural(options.Copies, "page") + ").");
    } else {
        Say("copie envoyée à " + Quoted(where) + job + ".");
    }
    return csCopyMade;
}

std::string TCopier::Rescue(const plat::Bitmap& picture, std::string& failure)
{
    std::vector<fs::path> folders;
    std::error_code ec;
    if (!m_rescueFolder.empty())
        folders.push_back(m_rescueFolder);
    else {
        folders.push_back(fs::current_path(ec));
        folders.push_back(fs::temp_directory_path(ec));
    }
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    for (const fs::path& folder : folders) {
        if (folder.empty())
            continue;
        fs::path path = folder / ("vantric-copie-" + std::string(stamp) + ".bmp");
        for (int n = 2; fs::exists(path, ec); ++n)
            path = folder / ("vantric-copie-" + std::string(stamp) + "-" + std::to_string(n) + ".bmp");
        try {
            plat::FileStream file(path.string(), plat::FileStream::Mode::Create);
            picture.SaveToStream(file);
            return fs::absolute(path, ec).string();
        } catch (const plat::Exception& e) {
            fs::remove(path, ec);
            failure = plat::MessageForDisplay(e.Message());
        }
    }
    return {};
}

TCopier::TStatus TCopier::List(std::ostream& out)
{
    std::vector<int32_t> errors;
    std::vector<std::string> sources;
    {
        const plat::HookScope listening(
            m_scanner.OnMessage, [&errors](plat::Object*, TMessageType type, int32_t code, const std::string&) {
                if (type == mtError)
                    errors.push_back(code);
            });
        sources = m_scanner.SourceNames();
    }
    for (const auto& name : sources)
        out << "source\t" << name << '\n';
    for (const auto& name : plat::CurrentPrinter().Printers())
        out << "imprimante\t" << name << '\n';
    out << std::flush;
    if (!errors.empty()) {
        Say(AcquireFailureText(errors.front(), TWCC_SUCCESS));
        return csScanFailed;
    }
    return csCopyMade;
}
