// What one acquisition came to, as the window and the command-line copier are told it: through our manager
// and the scripted source, a new picture, a cancel that needs no word, or a failure worded with its reason
// and what to check.
#include "TwainyFixture.h"

#include "QtTestSupport.h"

#include "scanner/AcquireOutcome.h"

#include "platform/core/Stream.h"

namespace {

// One acquisition: the scripted source's answer to the transfer and the condition it then gives, and
// anything else the case changes first.
struct OutcomeCase {
    const char* name;
    TW_UINT16 transfer;
    TW_UINT16 sourceCondition;
    void (*arrange)(TwainyTest& test, scripted::Script& script, TTwainy& twainy);
    TAcquireOutcome::TKind kind;
    const char* says;      // a part of the message ("" for none)
    int32_t code;
    TW_UINT16 condition;
};
VANTRIC_PRINTS_NAME(OutcomeCase)

class Outcome : public TwainyTest, public ::testing::WithParamInterface<OutcomeCase> {
public:
    void UseManager(const std::string& path) { Make(path); }
};

TEST_P(Outcome, TellsWhatTheAcquisitionCameTo)
{
    const OutcomeCase& c = GetParam();
    script.Transfers[0].Result = c.transfer;
    script.Condition = c.sourceCondition;
    if (c.arrange)
        c.arrange(*this, script, *twainy);
    ScriptedSource().SetScript(script);
    const TAcquireOutcome outcome = AcquireOnce(*twainy);
    EXPECT_EQ(c.kind, outcome.Kind);
    EXPECT_EQ(c.code, outcome.Code);
    EXPECT_EQ(c.condition, outcome.Condition);
    if (*c.says)
        EXPECT_NE(std::string::npos, outcome.Message.find(c.says)) << outcome.Message;
    else
        EXPECT_EQ("", outcome.Message);
    // Whatever it came to, nothing is left open.
    EXPECT_FALSE(twainy->SourceOpen());
}

constexpr auto Done = TWRC_XFERDONE, Failure = TWRC_FAILURE;
constexpr auto Picture = TAcquireOutcome::aoPicture, Cancelled = TAcquireOutcome::aoCancelled,
               Failed = TAcquireOutcome::aoFailed;

INSTANTIATE_TEST_SUITE_P(
    Acquisitions, Outcome,
    ::testing::Values(
        OutcomeCase{"NewPicture", Done, TWCC_SUCCESS, nullptr, Picture, "", 0, TWCC_SUCCESS},
        OutcomeCase{"DialogClosedWithoutAScan", Done, TWCC_SUCCESS,
                    [](TwainyTest&, scripted::Script& s, TTwainy&) { s.Announce = MSG_CLOSEDSREQ; }, Cancelled, "",
                    0, TWCC_SUCCESS},
        OutcomeCase{"CancelledByTheUser", TWRC_CANCEL, TWCC_SUCCESS, nullptr, Cancelled, "", 0, TWCC_SUCCESS},
        OutcomeCase{"NoManager", Done, TWCC_SUCCESS,
                    [](TwainyTest& t, scripted::Script&, TTwainy&) {
                        static_cast<Outcome&>(t).UseManager("/nonexistent/libvantric-twaindsm.so");
                    },
                    Failed, "gestionnaire de scanner de Vantric est introuvable", -5, TWCC_SUCCESS},
        OutcomeCase{"NoSuchScanner", Done, TWCC_SUCCESS,
                    [](TwainyTest&, scripted::Script&, TTwainy& t) { t.SetSourceName("Scanner absent"); }, Failed,
                    "Vérifiez que le scanner est branché", -13, TWCC_NODS},
        OutcomeCase{"ScannerBusy", Done, TWCC_MAXCONNECTIONS,
                    [](TwainyTest&, scripted::Script& s, TTwainy&) { s.Forced["OPENDS"] = TWRC_FAILURE; }, Failed,
                    "occupé", -13, TWCC_MAXCONNECTIONS},
        OutcomeCase{"EnableRefused", Done, TWCC_SUCCESS,
                    [](TwainyTest&, scripted::Script& s, TTwainy&) { s.Forced["ENABLEDS"] = TWRC_FAILURE; }, Failed,
                    "ne peut pas commencer", -22, TWCC_SUCCESS},
        OutcomeCase{"PaperJam", Failure, TWCC_PAPERJAM, nullptr, Failed, "Retirez la feuille coincée", -43,
                    TWCC_PAPERJAM},
        OutcomeCase{"NoPaperInTheFeeder", Failure, TWCC_NOMEDIA, nullptr, Failed, "Posez la page dans le chargeur",
                    -43, TWCC_NOMEDIA},
        OutcomeCase{"CoverOpen", Failure, TWCC_INTERLOCK, nullptr, Failed, "capot", -43, TWCC_INTERLOCK},
        OutcomeCase{"InputOutputErrorInAFileTransfer", Failure, TWCC_CHECKDEVICEONLINE,
                    [](TwainyTest&, scripted::Script&, TTwainy& t) { t.TransferMode = tmFile; }, Failed,
                    "ne répond pas", -48, TWCC_CHECKDEVICEONLINE},
        OutcomeCase{"FailureWithoutAReason", Failure, TWCC_BUMMER, nullptr, Failed,
                    "La numérisation a échoué (code -43)", -43, TWCC_BUMMER},
        OutcomeCase{"UnreadablePicture", Done, TWCC_SUCCESS,
                    [](TwainyTest&, scripted::Script& s, TTwainy& t) {
                        t.TransferMode = tmFile;
                        s.Transfers[0].File = {'n', 'o', 't', ' ', 'a', ' ', 'B', 'M', 'P'};
                    },
                    Failed, "image vide ou illisible", 0, TWCC_SUCCESS}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TwainyTest, TheCallersOwnHandlersHearWhatTheyWouldHaveAndStayAssigned)
{
    script.Transfers[0].Result = TWRC_FAILURE;
    Acquire();
    const std::vector<int32_t> plain = Codes();
    ASSERT_FALSE(plain.empty());

    reports.clear();
    ScriptedSource().SetScript(script);
    EXPECT_EQ(TAcquireOutcome::aoFailed, AcquireOnce(*twainy).Kind);
    EXPECT_EQ(plain, Codes());

    // A caller that asked for no reports still hears none, and is still told the scan failed.
    twainy->MessageLevel = mlNone;
    reports.clear();
    ScriptedSource().SetScript(script);
    EXPECT_EQ(TAcquireOutcome::aoFailed, AcquireOnce(*twainy).Kind);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(mlNone, twainy->MessageLevel);

    // Afterwards the component raises the caller's handlers as before.
    twainy->MessageLevel = mlFull;
    script.Transfers[0].Result = TWRC_XFERDONE;
    Acquire();
    EXPECT_FALSE(reports.empty());
    EXPECT_EQ(1, bitmapChanges);
}

} // namespace
