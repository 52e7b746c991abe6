/*
 * Answers DAT_CAPABILITY for the SANE source. Describe turns the shared CapState into a CapDesc
 * (item type, container kind, items, current, default, read-only) for one capability, and Build
 * writes that as a TWAIN container in the memory that TwainMemory provides. For a set, ReadValue
 * takes the application's one-value item and Apply checks it and stores it in the state, while
 * Reset puts back a default. HandleCapability always describes first, so a capability Describe
 * does not cover is reported as unsupported for every message. Resolutions and physical sizes are
 * stored in dots per inch and millimetres and converted to the current unit on each exchange.
 */
#include "platform/twaindsm/sources/sane/Capabilities.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace plat::sane {

// Without a manager function this falls back to calloc; Build clears the block itself, so either
// way the container starts zeroed.
TW_HANDLE TwainMemory::Allocate(TW_UINT32 size) const
{
    return allocate ? allocate(size) : std::calloc(1, size);
}

// A null handle is ignored; a block goes back through the manager's free when one was given,
// matching Allocate.
void TwainMemory::Free(TW_HANDLE h) const
{
    if (!h) return;
    if (free)
        free(h);
    else
        std::free(h);
}

// Without a manager lock the handle is the heap pointer itself.
void* TwainMemory::Lock(TW_HANDLE h) const { return lock ? lock(h) : h; }

void TwainMemory::Unlock(TW_HANDLE h) const
{
    if (unlock) unlock(h);
}

// Rounds to the nearest 1/65536. Whole holds the high 16 bits and Frac the low 16: 118.11 gives
// 7740472, so Whole 118 and Frac 7224; -0.5 gives Whole -1 and Frac 32768.
TW_FIX32 ToFix32(double value)
{
    auto v = static_cast<std::int32_t>(std::lround(value * 65536.0));
    TW_FIX32 f;
    f.Whole = static_cast<TW_INT16>(v >> 16);
    f.Frac = static_cast<TW_UINT16>(v & 0xffff);
    return f;
}

// Frac is always added, so negative values come back as Whole plus a positive fraction (-1 + 0.5).
double FromFix32(TW_FIX32 f) { return f.Whole + f.Frac / 65536.0; }

namespace {

// Keeps a FIX32 as raw 4 bytes, so it fits the same TW_UINT32 slots as integer items and is
// written back unchanged by PutItem.
TW_UINT32 FixItem(double value)
{
    TW_FIX32 f = ToFix32(value);
    TW_UINT32 item;
    std::memcpy(&item, &f, 4);
    return item;
}

double ItemFix(TW_UINT32 item)
{
    TW_FIX32 f;
    std::memcpy(&f, &item, 4);
    return FromFix32(f);
}

std::size_t ItemSize(TW_UINT16 type)
{
    switch (type) {
    case TWTY_INT8:
    case TWTY_UINT8: return 1;
    case TWTY_INT16:
    case TWTY_UINT16:
    case TWTY_BOOL: return 2;
    default: return 4;
    }
}

// A TWTY_UINT16 item copies only the first two bytes of the 4-byte value.
void PutItem(std::uint8_t* at, TW_UINT16 type, TW_UINT32 value)
{
    std::memcpy(at, &value, ItemSize(type));   // little-endian: the low bytes of the value
}

enum class Kind { OneValue, Enumeration, Range, Array };

// Every value is kept as a raw 4-byte item that `type` interprets. readOnly makes SET and RESET
// fail, and QuerySupport then leaves out the set flags.
struct CapDesc {
    TW_UINT16 type = TWTY_UINT16;
    Kind kind = Kind::OneValue;
    std::vector<TW_UINT32> items;   // enumeration or array
    TW_UINT32 min = 0, max = 0, step = 0;
    TW_UINT32 current = 0, def = 0;
    bool readOnly = false;
};

// Reported by CAP_SUPPORTEDCAPS as an array of TWTY_UINT16. Describe still returns nothing for the
// physical sizes when the bed size is unknown.
constexpr TW_UINT16 Supported[] = {CAP_SUPPORTEDCAPS, CAP_XFERCOUNT, CAP_FEEDERENABLED, CAP_AUTOFEED,
                                   CAP_INDICATORS, CAP_UICONTROLLABLE, CAP_DEVICEONLINE, ICAP_COMPRESSION,
                                   ICAP_PIXELTYPE, ICAP_UNITS, ICAP_XFERMECH, ICAP_IMAGEFILEFORMAT,
                                   ICAP_PHYSICALWIDTH, ICAP_PHYSICALHEIGHT, ICAP_XRESOLUTION, ICAP_YRESOLUTION,
                                   ICAP_PIXELFLAVOR};

// Dots per inch divided by this gives dots per unit: 300 dpi is 118.11 per centimetre.
double PerUnit(TW_UINT16 units) { return units == TWUN_CENTIMETERS ? 2.54 : 1.0; }

// Any kind other than Rgb or Gray is reported as TWPT_BW.
TW_UINT16 PixelType(PixelKind kind)
{
    return kind == PixelKind::Rgb ? TWPT_RGB : kind == PixelKind::Gray ? TWPT_GRAY : TWPT_BW;
}

// Built again on each call, so answers follow changes made by Apply or by the dialog. An empty
// result becomes TWCC_CAPUNSUPPORTED in HandleCapability.
std::optional<CapDesc> Describe(const CapState& s, TW_UINT16 cap)
{
    CapDesc d;
    auto boolean = [&d](bool current, bool def, bool readOnly) {
        d.type = TWTY_BOOL;
        d.current = current;
        d.def = def;
        d.readOnly = readOnly;
    };
    auto enumeration = [&d](TW_UINT16 type, std::vector<TW_UINT32> items, TW_UINT32 current, TW_UINT32 def) {
        d.type = type;
        d.kind = Kind::Enumeration;
        d.items = std::move(items);
        d.current = current;
        d.def = def;
    };
    switch (cap) {
    case CAP_SUPPORTEDCAPS:
        d.kind = Kind::Array;
        d.items.assign(std::begin(Supported), std::end(Supported));
        d.readOnly = true;
        return d;
    // The INT16 count is cast to 16 bits, so -1 (all images) is kept as 0xffff, the same as the
    // default.
    case CAP_XFERCOUNT:
        d.type = TWTY_INT16;
        d.current = static_cast<TW_UINT16>(s.xferCount);
        d.def = 0xffff;
        return d;
    // With no feeder, the feeder capabilities are read-only and stay false or true as stored.
    case CAP_FEEDERENABLED: boolean(s.settings.feeder, false, !s.device.hasFeeder); return d;
    case CAP_AUTOFEED: boolean(s.autoFeed, true, !s.device.hasFeeder); return d;
    case CAP_INDICATORS: boolean(s.indicators, true, false); return d;
    case CAP_UICONTROLLABLE: boolean(true, true, true); return d;
    case CAP_DEVICEONLINE: boolean(true, true, true); return d;
    case ICAP_COMPRESSION: enumeration(TWTY_UINT16, {TWCP_NONE}, TWCP_NONE, TWCP_NONE); return d;
    case ICAP_XFERMECH:
        enumeration(TWTY_UINT16, {TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY}, s.xferMech, TWSX_NATIVE);
        return d;
    case ICAP_UNITS: enumeration(TWTY_UINT16, {TWUN_INCHES, TWUN_CENTIMETERS}, s.units, TWUN_INCHES); return d;
    case ICAP_PIXELFLAVOR:
        enumeration(TWTY_UINT16, {TWPF_CHOCOLATE, TWPF_VANILLA}, s.pixelFlavor, TWPF_CHOCOLATE);
        return d;
    case ICAP_IMAGEFILEFORMAT: enumeration(TWTY_UINT16, {TWFF_BMP, TWFF_TIFF}, s.fileFormat, TWFF_BMP); return d;
    case ICAP_PIXELTYPE: {
        std::vector<TW_UINT32> types;
        for (PixelKind k : s.device.kinds) types.push_back(PixelType(k));
        // Default is RGB when the device offers it, else the device's last kind. A current kind
        // the device does not offer is reported as that default.
        PixelKind def = s.device.Offers(PixelKind::Rgb) ? PixelKind::Rgb : s.device.kinds.back();
        PixelKind current = s.device.Offers(s.settings.kind) ? s.settings.kind : def;
        enumeration(TWTY_UINT16, types, PixelType(current), PixelType(def));
        return d;
    }
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION: {
        const double per = PerUnit(s.units);
        const double current = s.device.NearestDpi(s.settings.dpi) / per;
        const double def = s.device.NearestDpi(300) / per;
        // A device with a dpi span but no list is reported as a range with a step of at least 1
        // dpi. Otherwise it is an enumeration of its list, or of the current setting alone when
        // there is no list.
        if (s.device.dpiList.empty() && s.device.dpiMax > 0) {
            d.type = TWTY_FIX32;
            d.kind = Kind::Range;
            d.min = FixItem(s.device.dpiMin / per);
            d.max = FixItem(s.device.dpiMax / per);
            d.step = FixItem(std::max(s.device.dpiStep, 1.0) / per);
            d.current = FixItem(current);
            d.def = FixItem(def);
        } else {
            std::vector<TW_UINT32> items;
            for (double dpi : s.device.dpiList.empty() ? std::vector<double>{s.settings.dpi} : s.device.dpiList)
                items.push_back(FixItem(dpi / per));
            enumeration(TWTY_FIX32, items, FixItem(current), FixItem(def));
        }
        return d;
    }
    case ICAP_PHYSICALWIDTH:
    case ICAP_PHYSICALHEIGHT: {
        // Millimetres to inches, then to centimetres when selected: 216 mm gives 8.504 inches or
        // 21.6 cm. A size of zero or less makes the capability unsupported.
        double mm = cap == ICAP_PHYSICALWIDTH ? s.device.bedWidthMm : s.device.bedHeightMm;
        if (mm <= 0) return std::nullopt;
        d.type = TWTY_FIX32;
        d.current = d.def = FixItem(mm / 25.4 * PerUnit(s.units));
        d.readOnly = true;
        return d;
    }
    default: return std::nullopt;
    }
}

// `kind` may differ from d.kind, because MSG_GETCURRENT asks for one value of an enumeration.
// Enumerations and arrays take their header up to ItemList plus packed items: three UINT16 items
// add 6 bytes. A failed allocation or lock frees the block and returns null, which becomes
// TWCC_LOWMEMORY.
TW_HANDLE Build(const TwainMemory& memory, const CapDesc& d, Kind kind, TW_UINT32 value)
{
    const std::size_t itemSize = ItemSize(d.type);
    std::size_t size = sizeof(TW_ONEVALUE);
    if (kind == Kind::Enumeration) size = offsetof(TW_ENUMERATION, ItemList) + itemSize * d.items.size();
    if (kind == Kind::Array) size = offsetof(TW_ARRAY, ItemList) + itemSize * d.items.size();
    if (kind == Kind::Range) size = sizeof(TW_RANGE);
    TW_HANDLE h = memory.Allocate(static_cast<TW_UINT32>(size));
    auto* p = static_cast<std::uint8_t*>(h ? memory.Lock(h) : nullptr);
    if (!p) {
        memory.Free(h);
        return nullptr;
    }
    std::memset(p, 0, size);
    switch (kind) {
    case Kind::OneValue: {
        TW_ONEVALUE one{d.type, 0};
        std::memcpy(p, &one, sizeof one);
        PutItem(p + offsetof(TW_ONEVALUE, Item), d.type, value);
        break;
    }
    case Kind::Enumeration: {
        TW_ENUMERATION e{};
        e.ItemType = d.type;
        e.NumItems = static_cast<TW_UINT32>(d.items.size());
        // Index of a value among the items, or 0 when it is absent, so a current value off the
        // list reports the first item.
        auto at = [&d](TW_UINT32 v) {
            auto it = std::find(d.items.begin(), d.items.end(), v);
            return static_cast<TW_UINT32>(it == d.items.end() ? 0 : it - d.items.begin());
        };
        e.CurrentIndex = at(d.current);
        e.DefaultIndex = at(d.def);
        // Only the header is copied; items follow at a stride of their own size, not 4 bytes.
        std::memcpy(p, &e, offsetof(TW_ENUMERATION, ItemList));
        for (std::size_t i = 0; i < d.items.size(); ++i)
            PutItem(p + offsetof(TW_ENUMERATION, ItemList) + i * itemSize, d.type, d.items[i]);
        break;
    }
    case Kind::Array: {
        TW_ARRAY a{};
        a.ItemType = d.type;
        a.NumItems = static_cast<TW_UINT32>(d.items.size());
        std::memcpy(p, &a, offsetof(TW_ARRAY, ItemList));
        for (std::size_t i = 0; i < d.items.size(); ++i)
            PutItem(p + offsetof(TW_ARRAY, ItemList) + i * itemSize, d.type, d.items[i]);
        break;
    }
    case Kind::Range: {
        // Range fields are always 4-byte raw items, in TW_RANGE order: min, max, step, default,
        // current.
        TW_RANGE r{d.type, d.min, d.max, d.step, d.def, d.current};
        std::memcpy(p, &r, sizeof r);
        break;
    }
    }
    memory.Unlock(h);
    return h;
}

// Sets one value; the condition code on failure, TWCC_SUCCESS otherwise. `rounded` when the source took
// the nearest value it has.
TW_UINT16 Apply(CapState& s, TW_UINT16 cap, TW_UINT32 value, bool& rounded)
{
    const auto v16 = static_cast<TW_UINT16>(value);
    switch (cap) {
    case CAP_XFERCOUNT: {
        // -1 means all images; 0 and counts below -1 are refused. 0xffff arrives as -1 and is
        // taken.
        auto count = static_cast<TW_INT16>(v16);
        if (count == 0 || count < -1) return TWCC_BADVALUE;
        s.xferCount = count;
        return TWCC_SUCCESS;
    }
    case CAP_FEEDERENABLED:
        if (v16 && !s.device.hasFeeder) return TWCC_BADVALUE;
        s.settings.feeder = v16 != 0;
        return TWCC_SUCCESS;
    case CAP_AUTOFEED:
        if (v16 && !s.device.hasFeeder) return TWCC_BADVALUE;
        s.autoFeed = v16 != 0;
        return TWCC_SUCCESS;
    case CAP_INDICATORS: s.indicators = v16 != 0; return TWCC_SUCCESS;
    case ICAP_COMPRESSION: return v16 == TWCP_NONE ? TWCC_SUCCESS : TWCC_BADVALUE;
    case ICAP_XFERMECH:
        // Only the three mechanisms up to TWSX_MEMORY are accepted.
        if (v16 > TWSX_MEMORY) return TWCC_BADVALUE;
        s.xferMech = v16;
        return TWCC_SUCCESS;
    case ICAP_UNITS:
        if (v16 != TWUN_INCHES && v16 != TWUN_CENTIMETERS) return TWCC_BADVALUE;
        s.units = v16;
        return TWCC_SUCCESS;
    case ICAP_PIXELFLAVOR:
        if (v16 > TWPF_VANILLA) return TWCC_BADVALUE;
        s.pixelFlavor = v16;
        return TWCC_SUCCESS;
    case ICAP_IMAGEFILEFORMAT:
        if (v16 != TWFF_BMP && v16 != TWFF_TIFF) return TWCC_BADVALUE;
        s.fileFormat = v16;
        return TWCC_SUCCESS;
    case ICAP_PIXELTYPE: {
        // An unknown type maps to BlackWhite here, but the check below refuses it before it is
        // stored.
        PixelKind kind = v16 == TWPT_RGB ? PixelKind::Rgb : v16 == TWPT_GRAY ? PixelKind::Gray : PixelKind::BlackWhite;
        if ((v16 != TWPT_RGB && v16 != TWPT_GRAY && v16 != TWPT_BW) || !s.device.Offers(kind)) return TWCC_BADVALUE;
        s.settings.kind = kind;
        return TWCC_SUCCESS;
    }
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION: {
        // The value is in the current unit: 118.11 per centimetre times 2.54 is 300 dpi. `rounded`
        // is set when NearestDpi moved it by more than 0.001 dpi, which the caller reports as
        // TWRC_CHECKSTATUS.
        double dpi = ItemFix(value) * PerUnit(s.units);
        if (!(dpi > 0)) return TWCC_BADVALUE;
        // One resolution for both directions, as most scanners have.
        s.settings.dpi = s.device.NearestDpi(dpi);
        rounded = std::abs(s.settings.dpi - dpi) > 1e-3;
        return TWCC_SUCCESS;
    }
    default: return TWCC_CAPBADOPERATION;
    }
}

void Reset(CapState& s, TW_UINT16 cap)
{
    // Resolution resets to the snapped dpi of a default-constructed state; capabilities not listed
    // keep their values.
    const CapState defaults;
    switch (cap) {
    case CAP_XFERCOUNT: s.xferCount = -1; break;
    case CAP_FEEDERENABLED: s.settings.feeder = false; break;
    case CAP_AUTOFEED: s.autoFeed = true; break;
    case CAP_INDICATORS: s.indicators = true; break;
    case ICAP_XFERMECH: s.xferMech = TWSX_NATIVE; break;
    case ICAP_UNITS: s.units = TWUN_INCHES; break;
    case ICAP_PIXELFLAVOR: s.pixelFlavor = TWPF_CHOCOLATE; break;
    case ICAP_IMAGEFILEFORMAT: s.fileFormat = TWFF_BMP; break;
    case ICAP_PIXELTYPE:
        s.settings.kind = s.device.Offers(PixelKind::Rgb) ? PixelKind::Rgb : s.device.kinds.back();
        break;
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION: s.settings.dpi = s.device.NearestDpi(defaults.settings.dpi); break;
    default: break;
    }
}

// The value of a TW_ONEVALUE (or the current item of an enumeration) that the application sent.
bool ReadValue(const TwainMemory& memory, const TW_CAPABILITY& cap, TW_UINT16 type, TW_UINT32& value)
{
    if (!cap.hContainer) return false;
    auto* p = static_cast<const std::uint8_t*>(memory.Lock(cap.hContainer));
    if (!p) return false;
    bool ok = false;
    TW_UINT16 itemType;
    std::memcpy(&itemType, p, 2);
    // Item types of the same size are taken alike (a TWTY_UINT16 for a TWTY_BOOL, say).
    if (ItemSize(itemType) == ItemSize(type) && cap.ConType == TWON_ONEVALUE) {
        value = 0;
        std::memcpy(&value, p + offsetof(TW_ONEVALUE, Item), ItemSize(type));
        // Sign-extends so that 0xffff reads as -1 in 32 bits.
        if (type == TWTY_INT16 && (value & 0x8000)) value |= 0xffff0000u;
        ok = true;
    }
    memory.Unlock(cap.hContainer);
    return ok;
}

TW_INT32 QuerySupport(const CapDesc& d)
{
    TW_INT32 flags = TWQC_GET | TWQC_GETCURRENT | TWQC_GETDEFAULT;
    if (!d.readOnly) flags |= TWQC_SET | TWQC_RESET;
    return flags;
}

}  // namespace

// On success cap.hContainer receives a new handle allocated through `memory`. On a set, the
// application's own container is only read.
TW_UINT16 HandleCapability(CapState& state, const TwainMemory& memory, TW_UINT16 msg, TW_CAPABILITY& cap,
                           bool negotiable, TW_UINT16& condition)
{
    auto desc = Describe(state, cap.Cap);
    if (!desc) {
        condition = TWCC_CAPUNSUPPORTED;
        return TWRC_FAILURE;
    }
    auto answer = [&](Kind kind, TW_UINT32 value) -> TW_UINT16 {
        TW_HANDLE h = Build(memory, *desc, kind, value);
        if (!h) {
            condition = TWCC_LOWMEMORY;
            return TWRC_FAILURE;
        }
        cap.ConType = kind == Kind::Enumeration ? TWON_ENUMERATION : kind == Kind::Range ? TWON_RANGE
                      : kind == Kind::Array   ? TWON_ARRAY
                                              : TWON_ONEVALUE;
        cap.hContainer = h;
        return TWRC_SUCCESS;
    };
    switch (msg) {
    // MSG_GET returns the full container; current and default come as one value, except for
    // arrays, which are returned whole.
    case MSG_GET: return answer(desc->kind, desc->current);
    case MSG_GETCURRENT:
        return answer(desc->kind == Kind::Array ? Kind::Array : Kind::OneValue, desc->current);
    case MSG_GETDEFAULT:
        return answer(desc->kind == Kind::Array ? Kind::Array : Kind::OneValue, desc->def);
    case MSG_QUERYSUPPORT: {
        // The flags are packed into an INT32 one-value descriptor so Build writes all 4 bytes.
        auto flags = static_cast<TW_UINT32>(QuerySupport(*desc));
        desc = CapDesc{};
        desc->type = TWTY_INT32;
        return answer(Kind::OneValue, flags);
    }
    case MSG_SET:
    case MSG_RESET: {
        // Checked before `negotiable`, so a read-only capability reports TWCC_CAPBADOPERATION in
        // any state. MSG_RESET on it always fails.
        if (desc->readOnly) {
            // Setting a read-only capability to the value it has is harmless.
            TW_UINT32 value;
            if (msg == MSG_SET && ReadValue(memory, cap, desc->type, value) && value == desc->current)
                return TWRC_SUCCESS;
            condition = TWCC_CAPBADOPERATION;
            return TWRC_FAILURE;
        }
        if (!negotiable) {
            condition = TWCC_CAPSEQERROR;
            return TWRC_FAILURE;
        }
        if (msg == MSG_RESET) {
            Reset(state, cap.Cap);
            *desc = Describe(state, cap.Cap).value_or(*desc);
            return answer(Kind::OneValue, desc->current);
        }
        TW_UINT32 value;
        if (!ReadValue(memory, cap, desc->type, value)) {
            condition = TWCC_BADVALUE;
            return TWRC_FAILURE;
        }
        bool rounded = false;
        TW_UINT16 cc = Apply(state, cap.Cap, value, rounded);
        if (cc != TWCC_SUCCESS) {
            condition = cc;
            return TWRC_FAILURE;
        }
        // A set returns no container, only the return code.
        return rounded ? TWRC_CHECKSTATUS : TWRC_SUCCESS;
    }
    default: condition = TWCC_CAPBADOPERATION; return TWRC_FAILURE;
    }
}

}  // namespace plat::sane
