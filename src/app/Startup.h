#pragma once
// The program's start-up: the real devices, then the main window from its design with its creation
// handler, then the About box, hidden. The application object must exist first.

#include <memory>

class TAPropos_Frm;
class TVantric_Form;

// The devices the program runs on, installed for as long as this object lives (the previous ones come
// back after it): the printers of CUPS, with an event pump that keeps the window painting while CUPS
// works, and Qt's fonts for measuring text.
class TVantricDevices {
public:
    TVantricDevices();
    ~TVantricDevices();
    TVantricDevices(const TVantricDevices&) = delete;
    TVantricDevices& operator=(const TVantricDevices&) = delete;

private:
    struct Previous;
    std::unique_ptr<Previous> m_previous;
};

struct TVantricForms {
    std::unique_ptr<TVantric_Form> Vantric_Form;
    std::unique_ptr<TAPropos_Frm> APropos_Frm;
    // Set by StartVantric; outlives the forms.
    std::unique_ptr<TVantricDevices> Devices;

    TVantricForms();
    TVantricForms(TVantricForms&&) noexcept;
    TVantricForms& operator=(TVantricForms&&) noexcept;
    ~TVantricForms();
};

// The forms on the devices installed now.
TVantricForms CreateForms();
// The program's start-up up to the message loop: the devices, then the forms.
TVantricForms StartVantric();

// Creates the application, starts up, shows the main window and runs until it is closed.
int RunVantric(int argc, char** argv);
