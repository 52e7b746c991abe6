#include "AcquireOutcome.h"

#include "TwainConditions.h"
#include "Twainy.h"

#include <vector>

namespace {

// What to check, for the conditions a person can do something about (the reason is twain_conditions::Text).
const char* Advice(TW_UINT16 condition)
{
    switch (condition) {
    case TWCC_NODS: return "Vérifiez que le scanner est branché, allumé et reconnu par l'ordinateur.";
    case TWCC_MAXCONNECTIONS: return "Attendez la fin de sa numérisation ou fermez-le, puis recommencez.";
    case TWCC_CHECKDEVICEONLINE: return "Recommencez ensuite.";
    case TWCC_PAPERJAM: return "Retirez la feuille coincée, puis recommencez.";
    case TWCC_PAPERDOUBLEFEED: return "Remettez les feuilles dans le chargeur, puis recommencez.";
    case TWCC_NOMEDIA: return "Posez la page dans le chargeur de documents, puis recommencez.";
    case TWCC_INTERLOCK: return "Fermez-le, puis recommencez.";
    case TWCC_DENIED: return "Vérifiez que votre compte a le droit d'utiliser le scanner.";
    case TWCC_LOWMEMORY: return "Fermez d'autres programmes, puis recommencez.";
    case TWCC_FILEWRITEERROR: return "Vérifiez la place libre du dossier temporaire.";
    default: return nullptr;
    }
}

std::string ConditionText(TW_UINT16 condition)
{
    const char* advice = Advice(condition);
    return advice ? std::string(twain_conditions::Text(condition)) + " " + advice : std::string();
}

bool IsManagerFailure(int32_t code) { return code >= -5 && code <= -2; }
bool IsOpenFailure(int32_t code) { return code == -13 || code == -14; }

struct Report {
    int32_t Code;
    std::string Text;
};

// Reports that tell nothing against this acquisition: a stray announcement once it is over, a second open
// of an open source (taken as success), and the memory transfer's count of what is left.
bool Irrelevant(int32_t code) { return code == -57 || code == -11 || code == -40; }

TAcquireOutcome Judge(const std::vector<Report>& errors, bool pictureReceived, bool pictureEmpty)
{
    TAcquireOutcome outcome;
    if (pictureReceived && !pictureEmpty) {
        outcome.Kind = TAcquireOutcome::aoPicture;
        return outcome;
    }
    const Report* decisive = nullptr;
    for (const Report& r : errors)
        if (!Irrelevant(r.Code)) {
            decisive = &r;
            break;
        }
    if (!decisive && pictureReceived) {
        outcome.Kind = TAcquireOutcome::aoFailed;
        outcome.Message = "Le scanner a envoyé une image vide ou illisible. Recommencez la numérisation.";
        return outcome;
    }
    // Nothing went wrong and nothing came: the user closed the source's dialog.
    if (!decisive || decisive->Code == -41)
        return outcome;
    outcome.Kind = TAcquireOutcome::aoFailed;
    outcome.Code = decisive->Code;
    outcome.Condition = decisive->Code == -34 ? TW_UINT16{TWCC_SUCCESS} : twain_conditions::Condition(decisive->Text);
    outcome.Message = AcquireFailureText(outcome.Code, outcome.Condition);
    return outcome;
}

} // namespace

std::string AcquireFailureText(int32_t code, TW_UINT16 condition)
{
    if (std::string text = ConditionText(condition); !text.empty())
        return text;
    if (IsManagerFailure(code))
        return code == -2 ? "Le gestionnaire de scanner ne s'ouvre pas. Fermez les autres programmes qui "
                            "utilisent le scanner, puis recommencez."
                          : "Le gestionnaire de scanner de Vantric est introuvable ou illisible. Vérifiez que "
                            "Vantric est installé complètement.";
    if (IsOpenFailure(code))
        return "Le scanner ne peut pas être ouvert. Vérifiez qu'il est branché et allumé, puis recommencez.";
    switch (code) {
    case -22:
        return "Le scanner ne peut pas commencer la numérisation. Vérifiez qu'il est prêt, puis recommencez.";
    case -34:
        return "Le chargeur de documents du scanner ne peut pas être utilisé. Vérifiez que le scanner en a un "
               "et qu'il est prêt.";
    case -46:
        return "Le fichier qui reçoit l'image numérisée ne peut pas être créé. Vérifiez la place libre et les "
               "droits du dossier temporaire.";
    case -30:
    case -49:
    case -56:
        return ConditionText(TWCC_LOWMEMORY);
    default:
        return "La numérisation a échoué (code " + std::to_string(code) +
               "). Vérifiez que le scanner est prêt, puis recommencez.";
    }
}

TAcquireOutcome AcquireOnce(TTwainy& scanner)
{
    // The caller's handlers, put back when the call ends however it ends.
    struct Restore {
        TTwainy& scanner;
        TTwainMsgEvent::Handler onMessage = scanner.OnMessage.GetHandler();
        plat::NotifyEvent::Handler onChange = scanner.OnChangeBitmap.GetHandler();
        TMessageLevel level = scanner.MessageLevel;
        ~Restore()
        {
            scanner.OnMessage.Set(onMessage);
            scanner.OnChangeBitmap.Set(onChange);
            scanner.MessageLevel = level;
        }
    } restore{scanner};

    std::vector<Report> errors;
    bool received = false;
    const bool callerHearsErrors = restore.level >= mlError;
    scanner.OnMessage.Set([&](plat::Object* sender, TMessageType type, int32_t code, const std::string& text) {
        if (type == mtError)
            errors.push_back({code, text});
        // -46 is the one report made at every level.
        if (restore.onMessage && (callerHearsErrors || code == -46))
            restore.onMessage(sender, type, code, text);
    });
    scanner.OnChangeBitmap.Set([&](plat::Object* sender) {
        received = true;
        if (restore.onChange)
            restore.onChange(sender);
    });
    if (!callerHearsErrors)
        scanner.MessageLevel = mlError;

    scanner.Acquire();
    return Judge(errors, received, scanner.ScannedBmp().Empty());
}
