// The command line of vantric-copy: what each line asks for, and the lines refused with their reason.
#include "copy/CopyOptions.h"

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::string>;

// One accepted command line: the name labels the generated test, the words are the arguments
// without the program name, and expected holds every field the test compares.
struct GoodLine {
    const char* name;
    Words words;
    TCopyOptions expected;
    // Lets gtest name a failing row by its name instead of printing the bytes of the whole struct.
    friend void PrintTo(const GoodLine& row, std::ostream* os) { *os << row.name; }
};

// Builds the expected result field by field, so each row states all eight compared fields.
// Anything else in TCopyOptions keeps its default and is never checked.
TCopyOptions Make(TCopyOptions::TAction action, std::string source, std::string printer, std::string output,
                  int copies, bool mono, Extended left, Extended top)
{
    TCopyOptions o;
    o.Action = action;
    o.Source = std::move(source);
    o.Printer = std::move(printer);
    o.Output = std::move(output);
    o.Copies = copies;
    o.Monochrome = mono;
    o.LeftMm = left;
    o.TopMm = top;
    return o;
}

class Accepted : public testing::TestWithParam<GoodLine> {};

// Compares the fields one at a time rather than the whole struct, so a failure names the field
// that differs.
TEST_P(Accepted, AsksForWhatItSays)
{
    const TCopyOptions got = ParseCopyOptions(GetParam().words);
    const TCopyOptions& want = GetParam().expected;
    EXPECT_EQ(got.Action, want.Action);
    EXPECT_EQ(got.Source, want.Source);
    EXPECT_EQ(got.Printer, want.Printer);
    EXPECT_EQ(got.Output, want.Output);
    EXPECT_EQ(got.Copies, want.Copies);
    EXPECT_EQ(got.Monochrome, want.Monochrome);
    EXPECT_EQ(got.LeftMm, want.LeftMm);
    EXPECT_EQ(got.TopMm, want.TopMm);
}

constexpr auto Copy = TCopyOptions::caCopy;

// The empty line gives the defaults the other rows build on: copy, empty names, one copy, colour,
// zero offsets. Other rows expect "12,5" to be read as 12.5 and the second --copies to replace the
// first. They also expect reading to stop at --help, so the following "--copies 0", refused
// elsewhere, does not throw.
INSTANTIATE_TEST_SUITE_P(
    Options, Accepted,
    testing::Values(
        GoodLine{"Nothing", {}, Make(Copy, "", "", "", 1, false, 0, 0)},
        GoodLine{"Everything",
                 {"--source", "test:0", "--printer", "Bureau", "--copies", "3", "--monochrome", "--left", "20",
                  "--top", "30"},
                 Make(Copy, "test:0", "Bureau", "", 3, true, 20, 30)},
        GoodLine{"ValuesAfterEquals", {"--source=Scanner virtuel (test)", "--output=copie.pdf", "--copies=99"},
                 Make(Copy, "Scanner virtuel (test)", "", "copie.pdf", 99, false, 0, 0)},
        GoodLine{"Abbreviations", {"--mono", "--cop", "2", "--out", "a.pdf"}, Make(Copy, "", "", "a.pdf", 2, true, 0, 0)},
        GoodLine{"DecimalAndNegativeDistances", {"--left", "12,5", "--top=-3.25"},
                 Make(Copy, "", "", "", 1, false, 12.5L, -3.25L)},
        GoodLine{"TheLastOfTwoWins", {"--copies", "2", "--copies", "5"}, Make(Copy, "", "", "", 5, false, 0, 0)},
        GoodLine{"List", {"--list"}, Make(TCopyOptions::caList, "", "", "", 1, false, 0, 0)},
        GoodLine{"HelpWinsOverWhatFollows", {"--help", "--copies", "0"},
                 Make(TCopyOptions::caHelp, "", "", "", 1, false, 0, 0)},
        GoodLine{"Version", {"--version"}, Make(TCopyOptions::caVersion, "", "", "", 1, false, 0, 0)},
        GoodLine{"DoubleDashEndsTheOptions", {"--copies", "2", "--"}, Make(Copy, "", "", "", 2, false, 0, 0)}),
    [](const testing::TestParamInfo<GoodLine>& info) { return std::string(info.param.name); });

// One refused line. says is only a fragment that must occur in the message, so a row can check
// just the quoted word.
struct BadLine {
    const char* name;
    Words words;
    const char* says;
    friend void PrintTo(const BadLine& row, std::ostream* os) { *os << row.name; }
};

class Refused : public testing::TestWithParam<BadLine> {};

// Returning normally counts as a failure through ADD_FAILURE. An exception of any other type than
// ECopyUsage escapes the catch and fails the test as uncaught.
TEST_P(Refused, WithItsReason)
{
    try {
        ParseCopyOptions(GetParam().words);
        ADD_FAILURE() << "accepted";
    } catch (const ECopyUsage& e) {
        EXPECT_NE(e.Message().find(GetParam().says), std::string::npos) << e.Message();
    }
}

// Together with the accepted rows these bound copies to 1 through 99. They refuse distances of
// 5000 and nan, a source longer than 33 characters, --printer with --output, and any word that is
// not an option. "--l" is ambiguous because both --left and --list start with it.
INSTANTIATE_TEST_SUITE_P(
    Options, Refused,
    testing::Values(
        BadLine{"UnknownOption", {"--colour"}, "option inconnue ou ambiguë : « --colour »"},
        BadLine{"AmbiguousAbbreviation", {"--l"}, "« --l »"},
        BadLine{"ShortOption", {"-c", "2"}, "« -c »"},
        BadLine{"MissingValue", {"--copies"}, "« --copies » demande une valeur"},
        BadLine{"EmptyName", {"--printer="}, "« --printer » demande un nom"},
        BadLine{"NoCopies", {"--copies", "0"}, "« 0 » n'est pas un nombre de copies correct"},
        BadLine{"TooManyCopies", {"--copies", "100"}, "« 100 »"},
        BadLine{"CopiesNotANumber", {"--copies", "3x"}, "« 3x »"},
        BadLine{"DistanceNotANumber", {"--left", "vingt"}, "« vingt » n'est pas une distance correcte pour --left"},
        BadLine{"DistanceOffAnyPaper", {"--top", "5000"}, "« 5000 »"},
        BadLine{"DistanceNotFinite", {"--top", "nan"}, "« nan »"},
        BadLine{"SourceNameTooLongForTheRecord", {"--source", "hpaio:/usb/Officejet_Pro_8600?serial=CN12345"},
                "est trop long (33 caractères au plus)"},
        BadLine{"PrinterAndFile", {"--printer", "Bureau", "--output", "a.pdf"}, "ne vont pas ensemble"},
        BadLine{"StrayWord", {"copie.pdf"}, "argument en trop : « copie.pdf »"},
        BadLine{"StrayWordAfterOptions", {"--copies", "2", "copie.pdf"}, "« copie.pdf »"}),
    [](const testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

// Each option must appear in the help text with two spaces before it and one after. The same line
// with a sample value must parse without throwing, so the help and the parser list the same
// options.
TEST(CopyHelp, NamesEveryOptionTheParserTakes)
{
    const std::string help = CopyHelpText();
    for (const Words& line : {Words{"--source", "x"}, Words{"--printer", "x"}, Words{"--output", "x"},
                              Words{"--copies", "1"}, Words{"--monochrome"}, Words{"--left", "1"}, Words{"--top", "1"},
                              Words{"--list"}, Words{"--help"}, Words{"--version"}}) {
        EXPECT_NE(help.find("  " + line[0] + " "), std::string::npos) << line[0];
        EXPECT_NO_THROW(ParseCopyOptions(line)) << line[0];
    }
}

} // namespace
