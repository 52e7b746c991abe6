#pragma once
// The source's windows in Qt, shown in the application's own Qt session.

#include "platform/twaindsm/sources/sane/SourceUi.h"

namespace plat::sane {

// None when the process has no Qt widget application.
std::unique_ptr<SourceUi> MakeQtSourceUi();

}  // namespace plat::sane
