// Short names of TWAIN exchanges ("ENABLEDS", "SET ICAP_XFERMECH", "GET IMAGEINFO"), for logs that people
// and tests read.
#pragma once

#include "scanner/Twain.h"

#include <string>

namespace twain_names {

// Listed messages are named without their MSG_ prefix.
inline std::string Message(TW_UINT16 msg)
{
    switch (msg) {
    case MSG_NULL: return "NULL";
    case MSG_GET: return "GET";
    case MSG_GETCURRENT: return "GETCURRENT";
    case MSG_GETDEFAULT: return "GETDEFAULT";
    case MSG_GETFIRST: return "GETFIRST";
    case MSG_GETNEXT: return "GETNEXT";
    case MSG_SET: return "SET";
    case MSG_RESET: return "RESET";
    case MSG_QUERYSUPPORT: return "QUERYSUPPORT";
    case MSG_XFERREADY: return "XFERREADY";
    case MSG_CLOSEDSREQ: return "CLOSEDSREQ";
    case MSG_CLOSEDSOK: return "CLOSEDSOK";
    case MSG_DEVICEEVENT: return "DEVICEEVENT";
    case MSG_OPENDSM: return "OPENDSM";
    case MSG_CLOSEDSM: return "CLOSEDSM";
    case MSG_OPENDS: return "OPENDS";
    case MSG_CLOSEDS: return "CLOSEDS";
    case MSG_USERSELECT: return "USERSELECT";
    case MSG_DISABLEDS: return "DISABLEDS";
    case MSG_ENABLEDS: return "ENABLEDS";
    case MSG_ENABLEDSUIONLY: return "ENABLEDSUIONLY";
    case MSG_PROCESSEVENT: return "PROCESSEVENT";
    case MSG_ENDXFER: return "ENDXFER";
    case MSG_STOPFEEDER: return "STOPFEEDER";
    case MSG_REGISTER_CALLBACK: return "REGISTER_CALLBACK";
    case MSG_RESETALL: return "RESETALL";
    // An unlisted value is written as "MSG_" followed by the value in decimal, so every message
    // still gets a distinct name.
    default: return "MSG_" + std::to_string(msg);
    }
}

// Capability names keep their CAP_ or ICAP_ prefix, because both kinds appear in the same logs.
inline std::string Capability(TW_UINT16 cap)
{
    switch (cap) {
    case CAP_XFERCOUNT: return "CAP_XFERCOUNT";
    case CAP_FEEDERENABLED: return "CAP_FEEDERENABLED";
    case CAP_FEEDERLOADED: return "CAP_FEEDERLOADED";
    case CAP_AUTOFEED: return "CAP_AUTOFEED";
    case CAP_INDICATORS: return "CAP_INDICATORS";
    case ICAP_PIXELTYPE: return "ICAP_PIXELTYPE";
    case ICAP_UNITS: return "ICAP_UNITS";
    case ICAP_XFERMECH: return "ICAP_XFERMECH";
    case ICAP_XRESOLUTION: return "ICAP_XRESOLUTION";
    case ICAP_YRESOLUTION: return "ICAP_YRESOLUTION";
    case ICAP_PIXELFLAVOR: return "ICAP_PIXELFLAVOR";
    case ICAP_BITDEPTH: return "ICAP_BITDEPTH";
    // An unlisted capability gets "CAP_" plus its decimal value, even when it is an image
    // capability.
    default: return "CAP_" + std::to_string(cap);
    }
}

// Data types are named without their DAT_ prefix.
inline std::string DataType(TW_UINT16 dat)
{
    switch (dat) {
    case DAT_NULL: return "NULL";
    case DAT_CAPABILITY: return "CAPABILITY";
    case DAT_EVENT: return "EVENT";
    case DAT_IDENTITY: return "IDENTITY";
    case DAT_PARENT: return "PARENT";
    case DAT_PENDINGXFERS: return "PENDINGXFERS";
    case DAT_SETUPMEMXFER: return "SETUPMEMXFER";
    case DAT_SETUPFILEXFER: return "SETUPFILEXFER";
    case DAT_STATUS: return "STATUS";
    case DAT_USERINTERFACE: return "USERINTERFACE";
    case DAT_CALLBACK: return "CALLBACK";
    case DAT_CALLBACK2: return "CALLBACK2";
    case DAT_IMAGEINFO: return "IMAGEINFO";
    case DAT_IMAGELAYOUT: return "IMAGELAYOUT";
    case DAT_IMAGEMEMXFER: return "IMAGEMEMXFER";
    case DAT_IMAGENATIVEXFER: return "IMAGENATIVEXFER";
    case DAT_IMAGEFILEXFER: return "IMAGEFILEXFER";
    case DAT_ENTRYPOINT: return "ENTRYPOINT";
    // An unlisted data type gets "DAT_" plus its decimal value.
    default: return "DAT_" + std::to_string(dat);
    }
}

// The name of one exchange: the message alone where it says everything (OPENDS, ENABLEDS, ENDXFER,
// PROCESSEVENT), the transfer's data type for transfers, and "MSG DAT" or "MSG CAP" otherwise.
inline std::string Exchange(TW_UINT16 dat, TW_UINT16 msg, const void* data)
{
    // For these four data types the message alone identifies the exchange, e.g. DAT_IDENTITY with
    // MSG_OPENDS gives "OPENDS".
    switch (dat) {
    case DAT_PARENT:
    case DAT_IDENTITY:
    case DAT_USERINTERFACE:
    case DAT_EVENT:
        return Message(msg);
    case DAT_PENDINGXFERS:
        // MSG_RESET gives "RESET PENDINGXFERS".
        return msg == MSG_ENDXFER ? "ENDXFER" : Message(msg) + " PENDINGXFERS";
    case DAT_IMAGENATIVEXFER:
    case DAT_IMAGEMEMXFER:
    case DAT_IMAGEFILEXFER:
        // The three transfer data types name the exchange themselves, and the message is left out.
        return DataType(dat);
    case DAT_CAPABILITY:
        // data is read as a TW_CAPABILITY only for this data type. MSG_SET on ICAP_XFERMECH gives
        // "SET ICAP_XFERMECH"; with data null the result is "SET CAPABILITY".
        if (data)
            return Message(msg) + " " + Capability(static_cast<const TW_CAPABILITY*>(data)->Cap);
        return Message(msg) + " CAPABILITY";
    default:
        // MSG_GET on DAT_IMAGEINFO gives "GET IMAGEINFO", and on DAT_STATUS gives "GET STATUS".
        return Message(msg) + " " + DataType(dat);
    }
}

} // namespace twain_names
