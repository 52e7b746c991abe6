/*
 * A printer device that saves each document as one PDF file at a given path. It offers a single
 * printer named by that path and works out sheet metrics from the paper table at a fixed
 * resolution, with the whole sheet printable. The finished PDF is written through QSaveFile in
 * slices. Between slices the window is kept alive and cancellation is checked, so a cancel leaves
 * any existing file as it was.
 */
#include "PdfFilePrinterDevice.h"

#include "platform/core/Exceptions.h"
#include "platform/printer/PaperSizes.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace plat {

PdfFilePrinterDevice::PdfFilePrinterDevice(std::string path, int ppi)
    : m_path(std::move(path)), m_ppi(std::clamp(ppi, 72, 2400))
{
}

std::vector<PrinterDevice::PrinterDescription> PdfFilePrinterDevice::DriverPrinters()
{
    return {PrinterDescription{PrinterNames{PrinterName, "PDF", m_path}, true}};
}

DevMode PdfFilePrinterDevice::DriverDefaults(const PrinterNames&)
{
    DevMode mode;
    mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX |
                    DM_COLLATE | DM_DITHERTYPE;
    return mode;
}

DeviceMetrics PdfFilePrinterDevice::DriverMetrics(const PrinterNames&, const DevMode& mode)
{
    // A paper size the table does not know is taken as A4.
    PaperInfo paper = PaperByDmPaper(mode.dmPaperSize).value_or(*PaperByDmPaper(DMPAPER_A4));
    DeviceMetrics m;
    m.PhysicalWidth = MicronsToPixels(paper.WidthMicrons, m_ppi);
    m.PhysicalHeight = MicronsToPixels(paper.HeightMicrons, m_ppi);
    // The printable size equals the physical size: the file has no unprintable margin.
    m.HorzRes = m.PhysicalWidth;
    m.VertRes = m.PhysicalHeight;
    m.LogPixelsX = m_ppi;
    m.LogPixelsY = m_ppi;
    // Landscape answers the portrait metrics turned.
    return mode.dmOrientation == DMORIENT_LANDSCAPE ? TurnMetrics(m) : m;
}

bool PdfFilePrinterDevice::DriverReachable(const PrinterNames&)
{
    // The file's folder must exist and be writable; the file itself need not exist yet.
    QFileInfo folder(QFileInfo(QString::fromStdString(m_path)).absolutePath());
    return !m_path.empty() && folder.isDir() && folder.isWritable();
}

int PdfFilePrinterDevice::DriverCapabilities(const PrinterNames&, int capability)
{
    return capability == DC_ORIENTATION ? 90 : 0;
}

void PdfFilePrinterDevice::SendDocument(const Job&, const std::string& pdf)
{
    const QString path = QString::fromStdString(m_path);
    // QSaveFile writes to a temporary file and replaces the target only on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EFCreateError(QFileInfo(path).absoluteFilePath().toStdString(), file.errorString().toStdString());
    const char* data = pdf.data();
    qint64 left = static_cast<qint64>(pdf.size());
    // In slices, letting the window live between them.
    while (left > 0) {
        // Writes at most 1 MiB at a time.
        qint64 n = file.write(data, std::min<qint64>(left, 1 << 20));
        // A write that makes no progress ends the loop; the bytes still left then raise the error
        // below.
        if (n <= 0)
            break;
        data += n;
        left -= n;
        ProcessMessages();
        if (SendCancelled())
            throw EPrinter::Cancelled();   // the file is left as it was: QSaveFile drops what it wrote
    }
    if (left > 0 || !file.commit())
        throw EFCreateError(QFileInfo(path).absoluteFilePath().toStdString(), file.errorString().toStdString());
}

} // namespace plat
