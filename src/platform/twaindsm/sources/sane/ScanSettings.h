#pragma once
// What the user chose for a scanner (mode, resolution, area, feeder, brightness, contrast), remembered
// per device in the user's configuration folder, and how it turns into the device's SANE options.

#include "platform/twaindsm/sources/sane/ImageLayout.h"
#include "platform/twaindsm/sources/sane/WorkerProtocol.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace plat::sane {

enum class ScanArea { A4, Letter, WholeBed };

struct ScanSettings {
    // Suited to copying: colour, A4 (the whole bed when A4 does not fit), 300 dots per inch or the
    // nearest the device has.
    PixelKind kind = PixelKind::Rgb;
    double dpi = 300;
    ScanArea area = ScanArea::A4;
    bool feeder = false;
    int brightness = 0;   // -100 .. 100, 0 leaves the device's middle
    int contrast = 0;
    bool operator==(const ScanSettings&) const = default;
};

// What a device offers, read from its options.
struct DeviceCaps {
    std::vector<PixelKind> kinds;
    std::vector<double> dpiList;       // resolutions offered one by one, or
    double dpiMin = 0, dpiMax = 0, dpiStep = 0;   // a range (dpiMax > 0)
    bool hasFeeder = false;
    bool hasFlatbed = true;
    double bedWidthMm = 0, bedHeightMm = 0;   // 0 when the device does not say
    bool hasBrightness = false, hasContrast = false;

    double NearestDpi(double dpi) const;
    bool Offers(PixelKind kind) const;
    // The resolutions to offer a user: the device's list, or usual steps within its range.
    std::vector<double> UsualDpis() const;
};

DeviceCaps Summarize(const std::vector<OptionInfo>& options);

// The next option to set so that the device follows the settings, given its options as they are now
// (setting the mode can change what the other options offer); nothing when all are as they should be.
// `done` lists the option names already set in this round, each set once.
std::optional<OptionValue> NextOption(const std::vector<OptionInfo>& options, const ScanSettings& settings,
                                      const std::vector<std::string>& done);

// The resolution the device will scan at, from its options (0 when it does not say).
double CurrentDpi(const std::vector<OptionInfo>& options, bool vertical = false);

std::string SettingsText(const ScanSettings& settings);
ScanSettings ParseSettings(const std::string& text);   // unknown or bad lines keep the defaults

// $XDG_CONFIG_HOME/vantric/sane (or ~/.config/vantric/sane).
std::filesystem::path SettingsFolder();
ScanSettings LoadSettings(const std::string& device);
bool SaveSettings(const std::string& device, const ScanSettings& settings);

}  // namespace plat::sane
