// What a failed scan's condition code means to the person at the scanner. The scanner component reports
// a failed transfer or a source that would not open with the condition code in its report's text (in
// decimal); a window turns it into a sentence with Text.
#pragma once

#include "scanner/Twain.h"

#include <charconv>
#include <string>

namespace twain_conditions {

// The French sentence for a condition code; a general one for codes that tell a user nothing to do.
inline const char* Text(TW_UINT16 condition)
{
    switch (condition) {
    case TWCC_PAPERJAM: return "Bourrage papier dans le scanner.";
    case TWCC_PAPERDOUBLEFEED: return "Plusieurs feuilles ont été entraînées ensemble.";
    case TWCC_NOMEDIA: return "Aucun document dans le chargeur.";
    case TWCC_INTERLOCK: return "Le capot du scanner est ouvert.";
    case TWCC_MAXCONNECTIONS: return "Le scanner est occupé par un autre programme.";
    case TWCC_CHECKDEVICEONLINE: return "Le scanner ne répond pas ; vérifiez qu'il est allumé et relié.";
    case TWCC_LOWMEMORY: return "Mémoire insuffisante pour numériser.";
    case TWCC_DENIED: return "Accès au scanner refusé.";
    case TWCC_NODS: return "Scanner introuvable.";
    case TWCC_FILEWRITEERROR: return "L'image numérisée ne peut pas être écrite.";
    default: return "La numérisation a échoué.";
    }
}

// The sentence for a report's text, which holds the condition code; the general one when it holds none.
inline const char* Text(const std::string& reportText)
{
    unsigned value = 0;
    const char* end = reportText.data() + reportText.size();
    const auto [at, error] = std::from_chars(reportText.data(), end, value);
    if (error != std::errc() || at != end || reportText.empty() || value > 0xFFFF)
        return Text(TW_UINT16{TWCC_BUMMER});
    return Text(static_cast<TW_UINT16>(value));
}

} // namespace twain_conditions
