#pragma once
// A TTwainy wired to our built manager and the scripted source, with the exchanges it makes, the reports it
// raises and the cursor shapes it shows written down for the test.

#include "ScriptedSourceFixture.h"

#include "platform/twain/qt/QtMessageQueue.h"
#include "scanner/TwainNames.h"
#include "scanner/TwainStrings.h"
#include "scanner/Twainy.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The manager library as the component loads it, with every exchange logged on its way and answers that
// a test may force (by exchange name, as the scripted source's log names them).
class RecordingLibrary : public plat::DsmLibrary {
public:
    struct Shared {
        std::vector<std::string> Log;
        std::map<std::string, TW_UINT16> Forced;
    };
    explicit RecordingLibrary(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

    TW_UINT16 Call(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                   TW_MEMREF data) override
    {
        std::string name = twain_names::Exchange(dat, msg, data);
        std::string entry = name;
        if (dat == DAT_USERINTERFACE)
            entry += " " + std::to_string(static_cast<TW_USERINTERFACE*>(data)->ShowUI);
        if (dat == DAT_CAPABILITY && msg == MSG_SET)
            entry += " " + std::to_string(
                               static_cast<TW_ONEVALUE*>(static_cast<TW_CAPABILITY*>(data)->hContainer)->Item);
        if (dat == DAT_CALLBACK || dat == DAT_CALLBACK2)
            entry = "REGISTER_CALLBACK";
        m_shared->Log.push_back(entry);
        if (auto it = m_shared->Forced.find(name); it != m_shared->Forced.end())
            return it->second;
        return plat::DsmLibrary::Call(origin, dest, dg, dat, msg, data);
    }

private:
    std::shared_ptr<Shared> m_shared;
};

class RecordingCursor : public plat::ScreenCursor {
public:
    void Set(plat::CursorShape shape) override
    {
        Shapes.push_back(shape);
        plat::ScreenCursor::Set(shape);
    }
    std::vector<plat::CursorShape> Shapes;
};

struct Report {
    TMessageType type;
    int32_t code;
    std::string misc;
};

class TwainyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        script.Transfers.push_back(NativeDib());
        Make(VANTRIC_MANAGER);
    }

    void Make(const std::string& managerPath)
    {
        twainy.reset();
        TTwainy::Platform platform;
        platform.Library = std::make_unique<RecordingLibrary>(exchanges);
        platform.Queue = std::make_unique<plat::QtMessageQueue>();
        platform.Cursor = cursor;
        platform.ManagerPath = managerPath;
        twainy = std::make_unique<TTwainy>(nullptr, std::move(platform));
        twainy->MessageLevel = mlFull;
        twainy->OnMessage.Set([this, self = twainy.get()](plat::Object* sender, TMessageType type, int32_t code,
                                                          const std::string& misc) {
            EXPECT_EQ(self, sender);
            reports.push_back({type, code, misc});
        });
        twainy->OnChangeBitmap.Set([this](plat::Object*) { ++bitmapChanges; });
    }

    // Runs one acquisition with the script. No source was chosen: the manager opens its default one, which
    // the test main made the scripted source.
    void Acquire()
    {
        ScriptedSource().SetScript(script);
        twainy->Acquire();
    }

    static scripted::Transfer NativeDib()
    {
        scripted::Transfer t;
        t.Native = PackedDib(2, 2, 24);
        // Bottom row blue then green, top row red then white (blue-green-red bytes).
        const std::uint8_t rows[] = {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0};
        std::copy(std::begin(rows), std::end(rows), t.Native.begin() + 40);
        return t;
    }

    std::vector<int32_t> Codes() const
    {
        std::vector<int32_t> codes;
        for (const auto& r : reports)
            codes.push_back(r.code);
        return codes;
    }
    // The client's exchanges with runs of MSG_PROCESSEVENT written once as "PROCESSEVENT...".
    std::vector<std::string> Exchanges() const
    {
        std::vector<std::string> out;
        for (const auto& e : exchanges->Log) {
            if (e == "PROCESSEVENT") {
                if (out.empty() || out.back() != "PROCESSEVENT...")
                    out.push_back("PROCESSEVENT...");
            } else {
                out.push_back(e);
            }
        }
        return out;
    }

    scripted::Script script;
    std::shared_ptr<RecordingLibrary::Shared> exchanges = std::make_shared<RecordingLibrary::Shared>();
    std::shared_ptr<RecordingCursor> cursor = std::make_shared<RecordingCursor>();
    std::unique_ptr<TTwainy> twainy;
    std::vector<Report> reports;
    int bitmapChanges = 0;
};
