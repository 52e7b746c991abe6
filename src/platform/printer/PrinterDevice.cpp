/*
 * Holds the printer-selection and printing state and leaves platform work to the Driver hooks. The
 * printer list is read once and cached. Each printer's settings block is made from DriverDefaults
 * on first use and kept by device name, and the Get and Set methods edit that block in place. A
 * document runs BeginDoc, then StartPage/EndPage or NewPage, then EndDoc or Abort, with
 * m_printing, m_pageOpen and m_sending guarding that order.
 */
#include "PrinterDevice.h"

#include "platform/core/Exceptions.h"

namespace plat {

// Swaps width, height and resolutions for landscape, with margins that follow the turn direction.
// For rotation 90, portrait offsets X 50 and Y 60 become landscape X 60, and Y becomes
// PhysicalWidth - HorzRes - 50.
DeviceMetrics TurnMetrics(const DeviceMetrics& p, int rotation)
{
    DeviceMetrics l;
    l.PhysicalWidth = p.PhysicalHeight;
    l.PhysicalHeight = p.PhysicalWidth;
    l.HorzRes = p.VertRes;
    l.VertRes = p.HorzRes;
    if (rotation == 270) {
        // With PhysicalHeight 3300, VertRes 3200 and offset Y 40, the bottom margin of 60 becomes
        // the left one.
        l.PhysicalOffsetX = p.PhysicalHeight - p.VertRes - p.PhysicalOffsetY;   // the portrait bottom
        l.PhysicalOffsetY = p.PhysicalOffsetX;                                  // the portrait left
    } else {
        l.PhysicalOffsetX = p.PhysicalOffsetY;                                  // the portrait top
        l.PhysicalOffsetY = p.PhysicalWidth - p.HorzRes - p.PhysicalOffsetX;    // the portrait right
    }
    l.LogPixelsX = p.LogPixelsY;
    l.LogPixelsY = p.LogPixelsX;
    return l;
}

PrinterDevice::PrinterDevice() = default;
PrinterDevice::~PrinterDevice() = default;

// Accepts every block unless a driver overrides it.
void PrinterDevice::DriverValidate(const PrinterNames&, const DevMode&) {}

void PrinterDevice::LoadPrinters()
{
    // The list is read only once; RefreshPrinters clears m_loaded to have it read again.
    if (m_loaded)
        return;
    m_printers = DriverPrinters();
    m_names.clear();
    for (const PrinterDescription& p : m_printers)
        m_names.push_back(p.Names.Device);
    m_loaded = true;
}

const std::vector<std::string>& PrinterDevice::Printers()
{
    LoadPrinters();
    return m_names;
}

PrinterNames PrinterDevice::Entry(int index)
{
    LoadPrinters();
    if (index < 0 || index >= static_cast<int>(m_printers.size()))
        throw EListError::IndexOutOfBounds(index);
    return m_printers[static_cast<size_t>(index)].Names;
}

int PrinterDevice::FindPrinter(const std::string& device)
{
    LoadPrinters();
    for (size_t i = 0; i < m_printers.size(); ++i)
        if (m_printers[i].Names.Device == device)
            return static_cast<int>(i);
    return -1;
}

int PrinterDevice::IndexOf(const std::string& device) { return FindPrinter(device); }

void PrinterDevice::RefreshPrinters()
{
    CheckNotPrinting();
    std::string current;
    // Remembers the chosen printer by name, since its index may change in the new list. A printer
    // that is gone leaves -1, meaning the default.
    if (m_loaded && m_index >= 0)
        current = m_printers[static_cast<size_t>(m_index)].Names.Device;
    m_loaded = false;
    LoadPrinters();
    m_index = current.empty() ? -1 : FindPrinter(current);
}

void PrinterDevice::CheckNotPrinting() const
{
    if (m_printing)
        throw EPrinter::Printing();
}

void PrinterDevice::CheckPrinting() const
{
    if (!m_printing)
        throw EPrinter::NotPrinting();
}

int PrinterDevice::GetPrinterIndex()
{
    LoadPrinters();
    // -1 means the default: the last printer marked IsDefault is picked and kept.
    if (m_index < 0) {
        for (size_t i = 0; i < m_printers.size(); ++i)
            if (m_printers[i].IsDefault)
                m_index = static_cast<int>(i);
        if (m_index < 0)
            throw EPrinter::NoDefaultPrinter();
    }
    return m_index;
}

void PrinterDevice::SetPrinterIndex(int index)
{
    CheckNotPrinting();
    LoadPrinters();
    // -1 selects the default again and throws NoDefaultPrinter when no printer is marked.
    if (index == -1) {
        m_index = -1;
        GetPrinterIndex();
        return;
    }
    if (index < 0 || index >= static_cast<int>(m_printers.size()))
        throw EListError::IndexOutOfBounds(index);
    m_index = index;
}

const PrinterNames& PrinterDevice::CurrentNames()
{
    return m_printers[static_cast<size_t>(GetPrinterIndex())].Names;
}

DevMode& PrinterDevice::CurrentBlock()
{
    // Copies: a driver that lets the window process events may see the list read again meanwhile.
    const PrinterNames names = CurrentNames();
    // Blocks are keyed by device name, so each printer keeps its own settings across selections.
    auto it = m_blocks.find(names.Device);
    if (it == m_blocks.end())
        it = m_blocks.emplace(names.Device, DriverDefaults(names)).first;
    return it->second;
}

DevMode* PrinterDevice::GetPrinter(PrinterNames& names)
{
    // With no printer, names is cleared and nullptr is returned instead of throwing.
    if (PrinterCount() == 0) {
        names = PrinterNames{};
        return nullptr;
    }
    DevMode& block = CurrentBlock();
    names = CurrentNames();
    return &block;
}

void PrinterDevice::SetPrinter(const PrinterNames& names, const DevMode* mode)
{
    CheckNotPrinting();
    int index = FindPrinter(names.Device);
    if (index < 0)
        throw EPrinter::NoDefaultPrinter();
    const PrinterNames printer = m_printers[static_cast<size_t>(index)].Names;
    // Without a mode, the printer's defaults replace its block. A given mode is validated first,
    // and nothing changes if the driver rejects it.
    DevMode block = mode ? *mode : DriverDefaults(printer);
    if (mode)
        DriverValidate(printer, block);
    m_index = index;
    m_blocks[printer.Device] = block;
}

DevMode* PrinterDevice::BlockForEdit()
{
    if (PrinterCount() == 0)
        throw EPrinter::NoDefaultPrinter();
    PrinterNames names;
    DevMode* mode = GetPrinter(names);
    if (!mode)
        throw EPrinter::NotSupported();
    return mode;
}

PrinterOrientation PrinterDevice::GetOrientation()
{
    DevMode* mode = BlockForEdit();
    return mode->dmOrientation == DMORIENT_LANDSCAPE ? PrinterOrientation::Landscape : PrinterOrientation::Portrait;
}

void PrinterDevice::SetOrientation(PrinterOrientation orientation)
{
    CheckNotPrinting();
    DevMode* mode = BlockForEdit();
    mode->dmFields |= DM_ORIENTATION;
    mode->dmOrientation = orientation == PrinterOrientation::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
}

int PrinterDevice::GetCopies()
{
    DevMode* mode = BlockForEdit();
    return mode->dmCopies;
}

void PrinterDevice::SetCopies(int copies)
{
    CheckNotPrinting();
    DevMode* mode = BlockForEdit();
    mode->dmFields |= DM_COPIES;
    // Only the low 16 bits are kept: 65537 becomes 1, and 40000 becomes -25536 in the signed
    // field.
    mode->dmCopies = static_cast<int16_t>(static_cast<uint16_t>(copies & 0xFFFF));
}

DeviceMetrics PrinterDevice::GetMetrics()
{
    if (PrinterCount() == 0)
        throw EPrinter::NoDefaultPrinter();
    DevMode& block = CurrentBlock();
    const PrinterNames names = CurrentNames();
    return DriverMetrics(names, block);
}

int PrinterDevice::GetDeviceCaps(int index)
{
    DeviceMetrics m = GetMetrics();
    switch (index) {
    case HORZRES: return m.HorzRes;
    case VERTRES: return m.VertRes;
    case LOGPIXELSX: return m.LogPixelsX;
    case LOGPIXELSY: return m.LogPixelsY;
    case PHYSICALWIDTH: return m.PhysicalWidth;
    case PHYSICALHEIGHT: return m.PhysicalHeight;
    case PHYSICALOFFSETX: return m.PhysicalOffsetX;
    case PHYSICALOFFSETY: return m.PhysicalOffsetY;
    default: return 0;
    }
}

std::unique_ptr<InformationContext> PrinterDevice::CreateIC(const std::string&, const std::string& device,
                                                            const std::string&)
{
    int index = FindPrinter(device);
    // An unknown or unreachable printer gives no context rather than an error.
    if (index < 0)
        return nullptr;
    const PrinterNames printer = m_printers[static_cast<size_t>(index)].Names;
    if (!DriverReachable(printer))
        return nullptr;
    return std::make_unique<InformationContext>(printer.Device);
}

int PrinterDevice::DeviceCapabilities(const std::string& device, const std::string&, int capability)
{
    int index = FindPrinter(device);
    // Only orientation and duplex are answered; anything else, or an unknown device, gives -1.
    if (index < 0 || (capability != DC_ORIENTATION && capability != DC_DUPLEX))
        return -1;
    const PrinterNames printer = m_printers[static_cast<size_t>(index)].Names;
    return DriverCapabilities(printer, capability);
}

void PrinterDevice::BeginDoc()
{
    CheckNotPrinting();
    if (PrinterCount() == 0)
        throw EPrinter::NoDefaultPrinter();
    const PrinterNames names = CurrentNames();
    // The sheet settings are a copy taken here. Later edits to the printer's block do not reach
    // this document; only ResetDC changes them.
    m_sheetMode = CurrentBlock();
    DriverStartDoc(names, m_sheetMode, m_title);
    m_printing = true;
    m_aborted = false;
    m_pageNumber = 0;
    m_pageOpen = false;
    // If the first page cannot start, the document is aborted before the error goes on, so
    // m_printing is not left set.
    try {
        StartPage();
    } catch (...) {
        Abort();
        throw;
    }
}

void PrinterDevice::EndPage()
{
    CheckPrinting();
    // Ending a page that is not open does nothing, so EndPage may safely be called twice.
    if (!m_pageOpen)
        return;
    m_pageOpen = false;
    DriverEndPage();
}

void PrinterDevice::ResetDC(const DevMode& mode)
{
    CheckPrinting();
    m_sheetMode = mode;
}

void PrinterDevice::StartPage()
{
    CheckPrinting();
    if (m_pageOpen)
        EndPage();
    DriverStartPage(m_sheetMode);
    m_pageOpen = true;
    // Pages are numbered from 1 for the first StartPage.
    ++m_pageNumber;
}

void PrinterDevice::NewPage()
{
    EndPage();
    StartPage();
}

void PrinterDevice::EndDoc()
{
    CheckPrinting();
    if (m_sending)
        throw EPrinter::Printing();   // asked again from an event handled during the hand-over
    m_sending = true;
    m_cancelSend = false;
    try {
        if (m_pageOpen) {
            // The page is marked closed before DriverEndPage. If that throws, the catch aborts the
            // document rather than ending the page a second time.
            m_pageOpen = false;
            DriverEndPage();
        }
        DriverEndDoc();
        // Set by an Abort made from an event during DriverEndDoc. The driver has already finished
        // the hand-over, so this is reported as cancelled too late and the document is aborted
        // below.
        if (m_cancelSend)
            throw EPrinter::CancelledTooLate();
    } catch (...) {
        DriverAbortDoc();
        m_sending = false;
        m_printing = false;
        m_aborted = true;
        throw;
    }
    m_sending = false;
    m_printing = false;
}

void PrinterDevice::Abort() noexcept
{
    if (!m_printing)
        return;
    if (m_sending) {
        // The hand-over is under way further up the stack: it stops there and EndDoc reports.
        m_cancelSend = true;
        m_aborted = true;
        return;
    }
    // m_sending is false here, so the driver drops the document at once and every printing flag is
    // reset.
    DriverAbortDoc();
    m_printing = false;
    m_pageOpen = false;
    m_aborted = true;
}

Surface& PrinterDevice::Canvas() { return DriverCanvas(); }

} // namespace plat
