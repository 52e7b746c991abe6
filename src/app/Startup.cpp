#include "Startup.h"

#include "APropos_Frm.h"
#include "VantricApplication.h"
#include "Vantric_Form.h"

#include "platform/printer/CurrentPrinter.h"
#include "platform/printer/cups/CupsPrinterDevice.h"
#include "platform/surface/FontEngine.h"
#include "platform/surface/qt/QtFontEngine.h"

#include <QCoreApplication>
#include <QEventLoop>

struct TVantricDevices::Previous {
    std::unique_ptr<plat::PrinterDevice> Printer;
    std::unique_ptr<plat::FontEngine> Fonts;
};

TVantricDevices::TVantricDevices() : m_previous(std::make_unique<Previous>())
{
    auto printer = std::make_unique<plat::CupsPrinterDevice>();
    // Paint and timer events go on while CUPS works; clicks and keys wait until it is done, so that no
    // command runs in the middle of another (a print job would lose the page it is drawing).
    printer->OnProcessMessages.Set([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    m_previous->Printer = plat::InstallPrinter(std::move(printer));
    m_previous->Fonts = plat::InstallFontEngine(std::make_unique<plat::QtFontEngine>());
}

TVantricDevices::~TVantricDevices()
{
    plat::InstallFontEngine(std::move(m_previous->Fonts));
    plat::InstallPrinter(std::move(m_previous->Printer));
}

TVantricForms::TVantricForms() = default;
TVantricForms::TVantricForms(TVantricForms&&) noexcept = default;
TVantricForms& TVantricForms::operator=(TVantricForms&&) noexcept = default;

TVantricForms::~TVantricForms()
{
    // The window refers to the About box; it goes first. The devices go last.
    Vantric_Form.reset();
    APropos_Frm.reset();
    Devices.reset();
}

TVantricForms CreateForms()
{
    TVantricForms forms;
    forms.Vantric_Form = std::make_unique<TVantric_Form>(); // runs FormCreate at its end
    forms.APropos_Frm = std::make_unique<TAPropos_Frm>();   // reads the memory figures now
    forms.Vantric_Form->SetAProposFrm(forms.APropos_Frm.get());
    return forms;
}

TVantricForms StartVantric()
{
    auto devices = std::make_unique<TVantricDevices>();
    TVantricForms forms = CreateForms();
    forms.Devices = std::move(devices);
    return forms;
}

int RunVantric(int argc, char** argv)
{
    TVantricApplication application(argc, argv);
    TVantricForms forms = StartVantric();
    forms.Vantric_Form->show();
    return application.exec();
}
