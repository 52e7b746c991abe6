#include "VantricApplication.h"

#include "AppResources.h"

#include "platform/ui/CommandErrors.h"
#include "platform/ui/MessageBoxes.h"

#include <QLibraryInfo>

TVantricApplication::TVantricApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(plat::kApplicationTitle);
    // Lets the desktop match the window to its menu entry and icon.
    setDesktopFileName(QStringLiteral(VANTRIC_APP_ID));
    InitVantricResources();
    // Without the translations package Qt's dialogs stay in English; the program works all the same.
    if (m_qtTexts.load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&m_qtTexts);
    // The installed program's icon, as the menu shows it; the scanner picture where it is not installed.
    setWindowIcon(QIcon::fromTheme(QStringLiteral(VANTRIC_APP_ID), VantricIcon(QStringLiteral("scanner"))));
    plat::InstallMessagePresenter(std::make_unique<plat::QtMessagePresenter>());
}

TVantricApplication::~TVantricApplication()
{
    // The presenter's boxes need this object; messages after it go to standard error.
    plat::InstallMessagePresenter(nullptr);
}

bool TVantricApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        plat::ShowException(std::current_exception());
        return false;
    }
}
