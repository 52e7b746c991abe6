// What one acquisition came to, as the window and the command-line copier are told it: through our manager
// and the scripted source, a new picture, a cancel that needs no word, or a failure worded with its reason
// and what to check.
#include "TwainyFixture.h"

#include "QtTestSupport.h"

#include "scanner/AcquireOutcome.h"

#include "platform/core/Stream.h"

namespace {

struct OutcomeCase {
    const char* name;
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

void Nothing(TwainyTest&, scripted::Script&, TTwainy&) {}

INSTANTIATE_TEST_SUITE_P(
    Acquisitions, Outcome,
    ::testing::Values(
        OutcomeCase{"NewPicture", Nothing, TAcquireOutcome::aoPicture, "", 0, TWCC_SUCCESS},
        OutcomeCase{"DialogClosedWithoutAScan",
                    [](TwainyTest&, scripted::Script& s, TTwainy&) { s.Announce = MSG_CLOSEDSREQ; },
                    TAcquireOutcome::aoCancelled, "", 0, TWCC_SUCCESS},
        OutcomeCase{"CancelledByTheUser",
                    [](TwainyTest&, scripted::Script& s, TTwainy&) { s.Transfers[0].Result = TWRC_CANCEL; },
                    TAcquireOutcome::aoCancelled, "", 0, TWCC_SUCCESS},
        OutcomeCase{"NoManager",
                    [](TwainyTest& t, scripted::Script&, TTwainy&) {
                        static_cast<Outcome&>(t).UseManager("/nonexistent/libvantric-twaindsm.so");
                    },
                    TAcquireOutcome::aoFailed, "gestionnaire de scanner de Vantric est introuvable", -5,
                    TWCC_SUCCESS},
        OutcomeCase{"NoSuchScanner",
                    [](TwainyTest&, scripted::Script&, TTwainy& t) { t.SetSourceName("Scanner absent"); },
                    TAcquireOutcome::aoFailed, "Vérifiez que le scanner est branché", -13, TWCC_NODS},
        OutcomeCase{"ScannerBusy",
                    [](TwainyTest&, scripted::Script& s, TTwainy&) {
                        s.Forced["OPENDS"] = TWRC_FAILURE;
                        s.Condition = TWCC_MAXCONNECTIONS;
                    },
                    TAcquireOutcome::aoFailed, "occupé", -13, TWCC_MAXCONNECTIONS},
        OutcomeCase{"EnableRefused",
                    [](TwainyTest&, scripted::Script& s, TTwainy&) { s.Forced["ENABLEDS"] = TWRC_FAILURE; },
                    TAcquireOutcome::aoFailed, "ne peut pas commencer", -22, TWCC_SUCCESS},
        OutcomeCase{"PaperJam",
                    [](TwainyTest&, scripted::Script& s, TTwainy&) {
                        s.Transfers[0].Result = TWRC_FAILURE;
                        s.Condition = TWCC_PAPERJAM;
                    },
                    TAcquireOutcome::aoFailed, "Retirez la feuille coincée", -43, TWCC_PAPERJAM},
        OutcomeCase{"NoPaperInTheFeeder",
                    [](TwainyTest&, scripted::Script& s, TTwainy&) {
                        s.Transfers[0].Result = TWRC_FAILURE;
                        s.Condition = TWCC_NOMEDIA;
                    },
                    TAcquireOutcome::aoFailed, "Posez la page dans le chargeur", -43, TWCC_NOMEDIA},
        OutcomeCase{"CoverOpen",
                    [](TwainyTest&, scripted::Script& s, TTwainy&) {
                        s.Transfers[0].Result = TWRC_FAILURE;
                        s.Condition = TWCC_INTERLOCK;
                    },
                    TAcquireOutcome::aoFailed, "capot", -43, TWCC_INTERLOCK},
        OutcomeCase{"InputOutputError",
                    [](TwainyTest&, scripted::Script& s, TTwainy& t) {
                        t.TransferMode = tmFile;
                        s.Transfers[0].Result = TWRC_FAILURE;
                        s.Condition = TWCC_CHECKDEVICEONLINE;
                    },
                    TAcquireOutcome::aoFailed, "ne répond pas", -48, TWCC_CHECKDEVICEONLINE},
        OutcomeCase{"FailureWithoutAReason",
                    [](TwainyTest&, scripted::Script& s, TTwainy&) {
                        s.Transfers[0].Result = TWRC_FAILURE;
                        s.Condition = TWCC_BUMMER;
                    },
                    TAcquireOutcome::aoFailed, "La numérisation a échoué (code -43)", -43, TWCC_BUMMER},
        OutcomeCase{"UnreadablePicture",
                    [](TwainyTest&, scripted::Script& s, TTwainy& t) {
                        t.TransferMode = tmFile;
                        s.Transfers[0].File = {'n', 'o', 't', ' ', 'a', ' ', 'B', 'M', 'P'};
                    },
                    TAcquireOutcome::aoFailed, "image vide ou illisible", 0, TWCC_SUCCESS}),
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
