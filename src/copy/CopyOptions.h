// The command line of vantric-copy, GNU style: long options, each value after the option or after "=",
// unambiguous abbreviations, "--" ending the options.
#pragma once

#include "model/units/GmTypes.h"

#include "platform/core/Exceptions.h"

#include <cstdint>
#include <string>
#include <vector>

struct TCopyOptions {
    enum TAction : uint8_t { caCopy, caList, caHelp, caVersion };
    TAction Action = caCopy;
    std::string Source;    // empty: the manager's default source
    std::string Printer;   // empty: the default printer, unless Output is given
    std::string Output;    // a PDF file written in place of printing
    int Copies = 1;        // 1..99
    bool Monochrome = false;
    Extended LeftMm = 0;   // from the printable area's corner
    Extended TopMm = 0;
};

// A command line that cannot be followed; the message says why.
class ECopyUsage : public plat::Exception {
public:
    using Exception::Exception;
};

// The options given after the program's name. Raises ECopyUsage.
TCopyOptions ParseCopyOptions(const std::vector<std::string>& arguments);

// What --help and --version print.
std::string CopyHelpText();
std::string CopyVersionText();
