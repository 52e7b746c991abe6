/*
 * Turns a user's scan choices into SANE option values and keeps them per device as key=value text.
 * Summarize reads an option list into a DeviceCaps: pixel kinds, resolutions, bed size, and
 * whether there is a feeder or flatbed. NextOption compares the settings with the options as they
 * stand and returns one change at a time, in a fixed order: mode, depth, source, resolution, area,
 * brightness, contrast. The caller sets that change, reads the options again, adds its name to
 * done and calls again until nothing comes back. SettingsText and ParseSettings write and read the
 * text that LoadSettings and SaveSettings keep in a file named after the escaped device name.
 */
#include "platform/twaindsm/sources/sane/ScanSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace plat::sane {

namespace {

// Searches linearly by exact name and returns the first match. The pointer points into options, so
// it is valid only while that vector is unchanged.
const OptionInfo* Find(const std::vector<OptionInfo>& options, const std::string& name)
{
    for (const auto& o : options)
        if (o.name == name) return &o;
    return nullptr;
}

// An option that exists but is not Settable counts as absent here, so NextOption never proposes
// it.
const OptionInfo* FindSettable(const std::vector<OptionInfo>& options, const std::string& name)
{
    const OptionInfo* o = Find(options, name);
    return o && o->Settable() ? o : nullptr;
}

std::string Lower(std::string s)
{
    // Goes through unsigned char because passing a negative char to tolower is undefined.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool Contains(const std::string& text, std::initializer_list<const char*> words)
{
    // Only the text is lowered, so the words must already be lower case; "Black & White" matches
    // "black".
    std::string t = Lower(text);
    for (const char* w : words)
        if (t.find(w) != std::string::npos) return true;
    return false;
}

std::optional<PixelKind> KindOfMode(const std::string& mode)
{
    // Colour is tested first, so a name holding both colour and grey words counts as Rgb. A mode
    // naming none of the words gives nothing and is left out of the caps.
    if (Contains(mode, {"color", "colour"})) return PixelKind::Rgb;
    if (Contains(mode, {"lineart", "line art", "binary", "black", "monochrome"})) return PixelKind::BlackWhite;
    if (Contains(mode, {"gray", "grey"})) return PixelKind::Gray;
    return std::nullopt;
}

bool IsFeeder(const std::string& source) { return Contains(source, {"adf", "feeder", "automatic document"}); }

// Fixed values carry 16 fractional bits: raw 19660800 is 300.0.
double ToNumber(const OptionInfo& o, std::int32_t v) { return o.type == ValueType::Fixed ? v / 65536.0 : v; }

std::int32_t FromNumber(const OptionInfo& o, double v)
{
    // lround rounds half away from zero; 210.0 mm on a Fixed option becomes 13762560.
    return static_cast<std::int32_t>(std::lround(o.type == ValueType::Fixed ? v * 65536.0 : v));
}

// The allowed value of a numeric option nearest to v, in the option's own words.
std::int32_t Nearest(const OptionInfo& o, double v)
{
    // With a word list, the closest word wins and the earlier one wins a tie. Words 75, 150 and
    // 300 with v of 200 give 150, at a distance of 50 against 100.
    if (o.constraint == ConstraintKind::WordList && !o.words.empty()) {
        std::int32_t best = o.words.front();
        for (std::int32_t w : o.words)
            if (std::abs(ToNumber(o, w) - v) < std::abs(ToNumber(o, best) - v)) best = w;
        return best;
    }
    std::int32_t raw = FromNumber(o, v);
    // A range whose max is below min counts as no constraint, and raw passes unchanged. With min
    // 50, max 1200, quant 25 and v 310, steps is round(260/25), which is 10, giving 300. The int64
    // product cannot overflow, and min() keeps a rounded-up step inside max.
    if (o.constraint == ConstraintKind::Range && o.max >= o.min) {
        raw = std::clamp(raw, o.min, o.max);
        if (o.quant > 0) {
            std::int64_t steps = std::llround(static_cast<double>(raw - o.min) / o.quant);
            raw = static_cast<std::int32_t>(std::min<std::int64_t>(o.min + steps * o.quant, o.max));
        }
    }
    return raw;
}

std::optional<OptionValue> Numeric(const OptionInfo& o, std::int32_t raw)
{
    // Nothing comes back when the first current value already equals raw; that is how NextOption
    // knows the option needs no change. An option with no values always gets one.
    if (!o.values.empty() && o.values.front() == raw) return std::nullopt;
    return OptionValue{o.name, o.type, {raw}, {}};
}

std::optional<OptionValue> Text(const OptionInfo& o, const std::string& value)
{
    // Same rule for text: a current text equal to value means there is nothing to set.
    if (o.text == value) return std::nullopt;
    return OptionValue{o.name, ValueType::String, {}, value};
}

double RangeMax(const OptionInfo* o)
{
    // Only millimetre options give a bed edge. Any other unit or a missing option gives 0, which
    // Summarize then treats as an unknown bed.
    if (!o || o->unit != Unit::Mm) return 0;
    if (o->constraint == ConstraintKind::Range) return ToNumber(*o, o->max);
    if (o->constraint == ConstraintKind::WordList && !o->words.empty()) {
        std::int32_t m = *std::max_element(o->words.begin(), o->words.end());
        return ToNumber(*o, m);
    }
    return 0;
}

double RangeMin(const OptionInfo* o)
{
    // Unlike RangeMax, there is no unit check: any range's minimum counts, and there is 0 without
    // a range.
    if (o && o->constraint == ConstraintKind::Range) return ToNumber(*o, o->min);
    return 0;
}

}  // namespace

bool DeviceCaps::Offers(PixelKind kind) const { return std::find(kinds.begin(), kinds.end(), kind) != kinds.end(); }

double DeviceCaps::NearestDpi(double dpi) const
{
    // Over the list, the first closest value wins. With a range, steps count from dpiMin: min 100,
    // max 1200, step 50 and a request of 333 give 100+round(4.66)*50, which is 350. With no list
    // and no range, the request comes back unchanged.
    if (!dpiList.empty()) {
        double best = dpiList.front();
        for (double d : dpiList)
            if (std::abs(d - dpi) < std::abs(best - dpi)) best = d;
        return best;
    }
    if (dpiMax > 0) {
        double v = std::clamp(dpi, dpiMin, dpiMax);
        if (dpiStep > 0) v = std::min(dpiMin + std::round((v - dpiMin) / dpiStep) * dpiStep, dpiMax);
        return v;
    }
    return dpi;
}

std::vector<double> DeviceCaps::UsualDpis() const
{
    if (!dpiList.empty()) return dpiList;
    std::vector<double> out;
    // Without a list, a usual value is kept only inside the range and on a step. Range 100..600
    // with step 100 keeps 100, 200, 300, 400 and 600 but not 150, which rounds to 200. With dpiMax
    // 0, all ten are offered.
    for (double d : {50.0, 75.0, 100.0, 150.0, 200.0, 300.0, 400.0, 600.0, 1200.0, 2400.0})
        if (dpiMax <= 0 || (d >= dpiMin && d <= dpiMax && NearestDpi(d) == d)) out.push_back(d);
    return out;
}

DeviceCaps Summarize(const std::vector<OptionInfo>& options)
{
    DeviceCaps caps;
    // Only a string-list mode option yields kinds. Duplicates are dropped, so two colour modes
    // give one Rgb.
    if (const OptionInfo* mode = Find(options, "mode"); mode && mode->constraint == ConstraintKind::StringList) {
        for (const auto& s : mode->strings)
            if (auto k = KindOfMode(s); k && !caps.Offers(*k)) caps.kinds.push_back(*k);
        // A grey mode with a depth of 1 gives black and white where no line-art mode exists.
        const OptionInfo* depth = Find(options, "depth");
        if (!caps.Offers(PixelKind::BlackWhite) && caps.Offers(PixelKind::Gray) && depth &&
            std::find(depth->words.begin(), depth->words.end(), 1) != depth->words.end())
            caps.kinds.push_back(PixelKind::BlackWhite);
    }
    // A device naming no recognisable mode is taken to scan in colour. The sort puts kinds in enum
    // order, and NextOption falls back to the last of them.
    if (caps.kinds.empty()) caps.kinds.push_back(PixelKind::Rgb);
    std::sort(caps.kinds.begin(), caps.kinds.end());
    if (const OptionInfo* res = Find(options, "resolution")) {
        if (res->constraint == ConstraintKind::WordList) {
            for (std::int32_t w : res->words) caps.dpiList.push_back(ToNumber(*res, w));
        } else if (res->constraint == ConstraintKind::Range) {
            caps.dpiMin = ToNumber(*res, res->min);
            caps.dpiMax = ToNumber(*res, res->max);
            // dpiStep is the quant of the range, 0 when the range has none.
            caps.dpiStep = ToNumber(*res, res->quant);
        }
    }
    if (const OptionInfo* source = Find(options, "source"); source && source->constraint == ConstraintKind::StringList) {
        // Once a source list exists, only a name not read as a feeder sets hasFlatbed, so a
        // feeder-only device reports no flatbed. Without a string-list source, the defaults stay:
        // flatbed and no feeder.
        caps.hasFlatbed = false;
        for (const auto& s : source->strings) {
            if (IsFeeder(s))
                caps.hasFeeder = true;
            else
                caps.hasFlatbed = true;
        }
    }
    // Bed size is the far edge's maximum minus the near edge's minimum: br-x up to 215.9 with tl-x
    // from 0 gives 215.9 mm. If either size comes out zero or negative, both become 0.
    caps.bedWidthMm = RangeMax(Find(options, "br-x")) - RangeMin(Find(options, "tl-x"));
    caps.bedHeightMm = RangeMax(Find(options, "br-y")) - RangeMin(Find(options, "tl-y"));
    if (caps.bedWidthMm <= 0 || caps.bedHeightMm <= 0) caps.bedWidthMm = caps.bedHeightMm = 0;
    caps.hasBrightness = FindSettable(options, "brightness") != nullptr;
    caps.hasContrast = FindSettable(options, "contrast") != nullptr;
    return caps;
}

double CurrentDpi(const std::vector<OptionInfo>& options, bool vertical)
{
    // The axis's own option is tried before the common one. Only an active Int or Fixed option
    // holding a value counts.
    for (const char* name : {vertical ? "y-resolution" : "x-resolution", "resolution"}) {
        const OptionInfo* o = Find(options, name);
        if (o && o->Active() && !o->values.empty() && (o->type == ValueType::Int || o->type == ValueType::Fixed))
            return ToNumber(*o, o->values.front());
    }
    return 0;
}

std::optional<OptionValue> NextOption(const std::vector<OptionInfo>& options, const ScanSettings& s,
                                      const std::vector<std::string>& done)
{
    // Options already set in this round, or not settable, are skipped. Each is then proposed at
    // most once, even when the device rounds it to something else.
    auto open = [&](const char* name) -> const OptionInfo* {
        if (std::find(done.begin(), done.end(), name) != done.end()) return nullptr;
        return FindSettable(options, name);
    };
    const DeviceCaps caps = Summarize(options);
    // A kind the device does not offer falls back to the last kind after Summarize's sort.
    const PixelKind kind = caps.Offers(s.kind) ? s.kind : caps.kinds.back();

    bool lineartMode = false;
    // The first mode of the wanted kind is taken. Mode goes first because setting it can change
    // what the other options offer.
    if (const OptionInfo* mode = open("mode"); mode && mode->constraint == ConstraintKind::StringList) {
        const std::string* pick = nullptr;
        for (const auto& m : mode->strings)
            if (KindOfMode(m) == kind && !pick) pick = &m;
        // Black and white from a grey mode at depth 1.
        if (!pick && kind == PixelKind::BlackWhite)
            for (const auto& m : mode->strings)
                if (KindOfMode(m) == PixelKind::Gray && !pick) pick = &m;
        if (pick) {
            lineartMode = KindOfMode(*pick) == PixelKind::BlackWhite;
            if (auto v = Text(*mode, *pick)) return v;
        }
    } else if (const OptionInfo* m = Find(options, "mode")) {
        // When mode cannot be set, its current text still decides whether depth is left alone.
        lineartMode = KindOfMode(m->text) == PixelKind::BlackWhite;
    }
    if (const OptionInfo* depth = open("depth"); depth && !lineartMode) {
        // Under a line-art mode depth is skipped. Otherwise black and white wants 1 bit and
        // everything else 8, set only when that word is listed.
        std::int32_t want = kind == PixelKind::BlackWhite ? 1 : 8;
        if (std::find(depth->words.begin(), depth->words.end(), want) != depth->words.end())
            if (auto v = Numeric(*depth, want)) return v;
    }
    if (const OptionInfo* source = open("source"); source && source->constraint == ConstraintKind::StringList) {
        const std::string* pick = nullptr;
        for (const auto& name : source->strings) {
            bool feeder = IsFeeder(name);
            // A one-sided feeder before a two-sided one.
            if (feeder == s.feeder && (!pick || (feeder && Contains(*pick, {"duplex"}) && !Contains(name, {"duplex"}))))
                pick = &name;
        }
        if (pick)
            if (auto v = Text(*source, *pick)) return v;
    }
    // The common resolution and each axis's own are all brought to their nearest allowed value,
    // one per call.
    for (const char* name : {"resolution", "x-resolution", "y-resolution"})
        if (const OptionInfo* res = open(name); res && (res->type == ValueType::Int || res->type == ValueType::Fixed))
            if (auto v = Numeric(*res, Nearest(*res, s.dpi))) return v;

    // The area from the top-left corner of the bed.
    double width = caps.bedWidthMm, height = caps.bedHeightMm;
    // A paper size is used only if it fits the known bed with 0.5 mm to spare, and it is then cut
    // to the bed. A4 on a 216 by 280 bed fails on height, so the whole bed is scanned. With an
    // unknown bed, the paper size is taken as it is.
    if (s.area != ScanArea::WholeBed) {
        double w = s.area == ScanArea::A4 ? 210.0 : 215.9, h = s.area == ScanArea::A4 ? 297.0 : 279.4;
        if (width <= 0 || (w <= width + 0.5 && h <= height + 0.5)) {
            width = width > 0 ? std::min(w, width) : w;
            height = height > 0 ? std::min(h, height) : h;
        }
    }
    const OptionInfo* tlx = Find(options, "tl-x");
    const OptionInfo* tly = Find(options, "tl-y");
    // The area starts at the minimum of the top-left ranges, so an offset bed origin shifts all
    // four edges.
    const double left = RangeMin(tlx), top = RangeMin(tly);
    for (auto [name, mm] : {std::pair{"tl-x", left}, std::pair{"tl-y", top}, std::pair{"br-x", left + width},
                            std::pair{"br-y", top + height}}) {
        const OptionInfo* o = open(name);
        // Edges are set only on millimetre options and only with a known width. WholeBed on an
        // unknown bed therefore leaves the device's area as it is.
        if (o && o->unit == Unit::Mm && width > 0)
            if (auto v = Numeric(*o, Nearest(*o, mm))) return v;
    }
    for (auto [name, level] : {std::pair{"brightness", s.brightness}, std::pair{"contrast", s.contrast}}) {
        const OptionInfo* o = open(name);
        // Unlike the area options, brightness and contrast are changed only when they have a
        // range.
        if (!o || o->constraint != ConstraintKind::Range) continue;
        double lo = ToNumber(*o, o->min), hi = ToNumber(*o, o->max);
        // The level maps linearly onto the range. Range -100..100 at level 50 gives -100+0.75*200,
        // which is 50; range 0..255 at level 0 gives 127.5 before Nearest. For a range spanning
        // zero, level 0 is forced to exactly 0.
        double value = lo + (std::clamp(level, -100, 100) + 100) / 200.0 * (hi - lo);
        if (lo < 0 && hi > 0 && level == 0) value = 0;
        if (auto v = Numeric(*o, Nearest(*o, value))) return v;
    }
    return std::nullopt;
}

std::string SettingsText(const ScanSettings& s)
{
    std::ostringstream out;
    // Writes one line per field, in the words ParseSettings reads back; any kind other than Rgb or
    // Gray is written as lineart.
    out << "mode=" << (s.kind == PixelKind::Rgb ? "color" : s.kind == PixelKind::Gray ? "gray" : "lineart") << '\n'
        << "resolution=" << s.dpi << '\n'
        << "area=" << (s.area == ScanArea::A4 ? "a4" : s.area == ScanArea::Letter ? "letter" : "bed") << '\n'
        << "feeder=" << (s.feeder ? 1 : 0) << '\n'
        << "brightness=" << s.brightness << '\n'
        << "contrast=" << s.contrast << '\n';
    return out.str();
}

ScanSettings ParseSettings(const std::string& text)
{
    ScanSettings s;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        char* end = nullptr;
        double number = std::strtod(value.c_str(), &end);
        // A value counts as a number only when strtod consumed all of it and the result is finite,
        // so "300dpi" is ignored.
        bool isNumber = end && end != value.c_str() && *end == '\0' && std::isfinite(number);
        // An unknown mode or area word leaves the default. Out-of-range numbers are ignored, and
        // the cast to int truncates 12.7 to 12.
        if (key == "mode") {
            if (value == "color") s.kind = PixelKind::Rgb;
            if (value == "gray") s.kind = PixelKind::Gray;
            if (value == "lineart") s.kind = PixelKind::BlackWhite;
        } else if (key == "resolution" && isNumber && number >= 1 && number <= 100000) {
            s.dpi = number;
        } else if (key == "area") {
            if (value == "a4") s.area = ScanArea::A4;
            if (value == "letter") s.area = ScanArea::Letter;
            if (value == "bed") s.area = ScanArea::WholeBed;
        } else if (key == "feeder" && isNumber) {
            s.feeder = number != 0;
        } else if ((key == "brightness" || key == "contrast") && isNumber && number >= -100 && number <= 100) {
            (key == "brightness" ? s.brightness : s.contrast) = static_cast<int>(number);
        }
    }
    return s;
}

std::filesystem::path SettingsFolder()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME is used only when it is an absolute path. Otherwise HOME is used, or /tmp
    // when HOME is unset or empty.
    if (xdg && *xdg == '/') return std::filesystem::path(xdg) / "vantric" / "sane";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / ".config" / "vantric" / "sane";
}

namespace {

std::filesystem::path SettingsFile(const std::string& device)
{
    // Device names hold colons, slashes and addresses: keep letters and digits, escape the rest.
    std::string name;
    // Every byte other than letters, digits, '-', '_' and '.' becomes % plus two upper-case hex
    // digits. A ':' becomes %3A, so no '/' reaches the file name.
    for (unsigned char c : device) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            name += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            name += hex;
        }
    }
    return SettingsFolder() / (name + ".conf");
}

}  // namespace

ScanSettings LoadSettings(const std::string& device)
{
    std::ifstream in(SettingsFile(device));
    // A missing or unreadable file gives the default settings.
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return ParseSettings(text.str());
}

bool SaveSettings(const std::string& device, const ScanSettings& settings)
{
    std::error_code ec;
    // A failure here is not reported on its own; it shows up when the temporary file cannot be
    // written.
    std::filesystem::create_directories(SettingsFolder(), ec);
    auto path = SettingsFile(device);
    auto temp = path;
    // The settings are written to a .new file and renamed over the old one, so a reader sees the
    // old file or the new one whole.
    temp += ".new";
    {
        std::ofstream out(temp, std::ios::trunc);
        // The inner scope closes the stream before the rename.
        if (!(out << SettingsText(settings))) return false;
    }
    std::filesystem::rename(temp, path, ec);
    return !ec;
}

}  // namespace plat::sane
