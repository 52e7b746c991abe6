/*
 * Builds each test's SANE surroundings and a reference scan to compare against. TempDir makes a
 * uniquely named folder and removes it with everything inside. SaneConfig writes dll.conf and
 * test.conf into a TempDir of its own. Scanimage runs the scanimage command with that
 * configuration and parses the PNM file it writes, and Pnm::At reads single samples out of the raw
 * pixel bytes.
 */
#include "SaneTestRig.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace sanetest {

TempDir::TempDir()
{
    std::string pattern = (fs::temp_directory_path() / "vantric-sane-XXXXXX").string();
    // If mkdtemp fails, m_path stays empty, and the destructor then removes nothing.
    if (mkdtemp(pattern.data())) m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!m_path.empty()) fs::remove_all(m_path, ec);
}

SaneConfig::SaneConfig(const TestConf& overrides)
{
    TestConf conf = {
        {"number_of_devices", "2"}, {"mode", "Color"}, {"depth", "8"}, {"hand-scanner", "false"},
        {"three-pass", "false"}, {"three-pass-order", "RGB"}, {"resolution_min", "1.0"},
        {"resolution_max", "1200.0"}, {"resolution_quant", "1.0"}, {"resolution", "50.0"},
        {"test-picture", "\"Color pattern\""}, {"invert-endianess", "false"}, {"read-limit", "false"},
        {"read-limit-size", "1"}, {"read-delay", "false"}, {"read-delay-duration", "1000"},
        {"read-status-code", "\"Default\""}, {"fuzzy-parameters", "false"}, {"ppl-loss", "0"},
        {"non-blocking", "false"}, {"select-fd", "false"}, {"enable-test-options", "false"},
        {"geometry_min", "0.0"}, {"geometry_max", "300.0"}, {"geometry_quant", "1.0"}, {"tl_x", "0.0"},
        {"tl_y", "0.0"}, {"br_x", "210.0"}, {"br_y", "297.0"}};
    // An override replaces the base value for its key or adds a new key; for example, DialogTest
    // turns read-delay on with a duration of 20000.
    for (const auto& [key, value] : overrides) conf[key] = value;
    // These are the backends SANE loads: its test backend and the faulty one.
    std::ofstream(Dir() / "dll.conf") << "test\nvantricfault\n";
    std::ofstream out(Dir() / "test.conf");
    for (const auto& [key, value] : conf) out << key << ' ' << value << '\n';
}

std::vector<std::pair<std::string, std::string>> SaneConfig::Env() const
{
    return {{"SANE_CONFIG_DIR", Dir().string()}, {"LD_LIBRARY_PATH", FaultBackendDir}};
}

int Pnm::At(int x, int y, int c) const
{
    if (kind == '4') {
        // Bitmap rows are padded to whole bytes, and bit 7 of each byte holds the leftmost pixel;
        // for example, width 10 gives a stride of 2, and x 9 reads bit 6 of the row's second byte.
        std::size_t stride = (static_cast<std::size_t>(width) + 7) / 8;
        return (data[stride * y + x / 8] >> (7 - x % 8)) & 1;
    }
    int channels = kind == '6' ? 3 : 1;
    std::size_t i = (static_cast<std::size_t>(y) * width + x) * channels + c;
    // For 16-bit samples, i counts samples, so the byte at 2*i is the high byte of the big-endian
    // pair.
    return maxval > 255 ? data[2 * i] : data[i];   // 16-bit samples are big-endian
}

Pnm Scanimage(const SaneConfig& config, const std::string& device, const std::vector<std::string>& options)
{
    TempDir out;
    fs::path file = out.Path() / "scan.pnm";
    std::string command;
    // Each assignment prefixes the command, so the variables apply to scanimage alone.
    for (const auto& [name, value] : config.Env()) command += name + "='" + value + "' ";
    command += "scanimage -d '" + device + "' --format=pnm";
    for (const auto& o : options) command += " '" + o + "'";
    command += " > '" + file.string() + "' 2>/dev/null";
    Pnm pnm;
    // A nonzero exit status returns the default Pnm, with width 0 and no data.
    if (std::system(command.c_str()) != 0) return pnm;
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    in >> magic;
    // Reads one header number, first skipping whitespace and any whole '#' comment lines.
    auto number = [&in] {
        int v = 0;
        in >> std::ws;
        while (in.peek() == '#') {
            std::string comment;
            std::getline(in, comment);
            in >> std::ws;
        }
        in >> v;
        return v;
    };
    if (magic.size() != 2 || magic[0] != 'P') return pnm;
    pnm.kind = magic[1];
    pnm.width = number();
    pnm.height = number();
    // P4 headers carry no maxval, so a bitmap keeps maxval 1.
    if (pnm.kind != '4') pnm.maxval = number();
    // Consumes the single whitespace byte that separates the header from the raw pixel data.
    in.get();
    pnm.data.assign(std::istreambuf_iterator<char>(in), {});
    return pnm;
}

}  // namespace sanetest
