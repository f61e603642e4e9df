#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "app/AgentSession.h"
#include "fw_identity.h"
#include "platform/fake/message_box_fake.h"
#include "platform/fake/modules_fake.h"
#include "platform/fake/registry_fake.h"
#include "profile/AppProfile.h"
#include "support/text.h"

using namespace platform;

namespace {

constexpr std::u16string_view kFolder = u"C:\\Program Files\\Flinkwerk\\";
constexpr std::u16string_view kSelection = FW_U16(FW_PROFILE_ROOT "\\Landessprache");

FakeModuleImage Module(std::u16string checkText,
                       std::u16string version = FW_U16(FW_MODULE_VERSION)) {
    FakeModuleImage image;
    image.versionExport = WritesVersion(std::move(version));
    image.strings = {{201, std::move(checkText)}, {10023, u"Flinkwerk Agent"}};
    return image;
}

// One run of the agent on the user's settings; the main window records the module's check text.
class AgentSessionTest : public ::testing::Test {
protected:
    // The session is local, so its destructor has run when this returns. The resource module is
    // therefore noted inside, and windowRuns stays empty if loading fails.
    void Run() {
        CAgentSession session(modules, messages);
        if (session.LoadLanguageModule(profile)) {
            // What the main window would show of the module while it runs.
            windowRuns.push_back(session.Texts().LoadText(201));
            resourceSourceWhileRunning = modules.ResourceModule();
        }
    }

    void Install(std::u16string_view fileName, FakeModuleImage image) {
        modules.AddFile(std::u16string(kFolder) + std::u16string(fileName), std::move(image));
    }

    FakeRegistry registry;
    // Built on the registry, which must stay declared before it.
    CAppProfile profile{registry, FW_U16(FW_REGISTRY_COMPANY), FW_U16(FW_PROFILE_NAME)};
    FakeModules modules{std::u16string(kFolder)};
    FakeMessageBox messages;
    std::vector<std::u16string> windowRuns;
    ModuleHandle resourceSourceWhileRunning = kNoModule;
};

// No selection is stored beforehand: the German module is found and used, and its name is in the
// registry afterwards.
TEST_F(AgentSessionTest, RunsTheMainWindowOnTheSelectedModuleAndFreesItAfterwards) {
    Install(u"prg517u_DEU.dll", Module(u"&Info über Steckwart..."));
    Run();
    EXPECT_EQ(windowRuns, std::vector<std::u16string>{u"&Info über Steckwart..."});
    EXPECT_NE(resourceSourceWhileRunning, kNoModule);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(modules.LoadedCount(), 0u) << "the module is freed at the end of the session";
    EXPECT_EQ(modules.ResourceModule(), kNoModule);
    EXPECT_EQ(registry.GetString(kCurrentUser, kSelection, u"DLL"), u"prg517u_DEU.dll")
        << "the catalogue was refreshed on the way";
}

TEST_F(AgentSessionTest, ARejectedOrMissingModuleIsReportedRunsNoWindowAndIsFreed) {
    struct Case {
        const char* what;
        bool install;
        std::u16string version;
        std::u16string message;
    };
    // The version is compared with regard to case: "517.02.XX/2.00" differs from the accepted text
    // only in its capital letters and is still refused.
    const Case cases[] = {
        {"wrong version", true, u"517.02.XX/2.00", u"Wrong version of prg517u_DEU.dll"},
        {"missing file", false, u"", u"Could not find prg517u_DEU.dll"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own fakes, so that neither a message nor a selection written by the
        // first reaches the second.
        FakeRegistry freshRegistry;
        CAppProfile freshProfile(freshRegistry, FW_U16(FW_REGISTRY_COMPANY),
                                 FW_U16(FW_PROFILE_NAME));
        FakeModules freshModules{std::u16string(kFolder)};
        FakeMessageBox freshMessages;
        if (c.install) {
            freshModules.AddFile(std::u16string(kFolder) + u"prg517u_DEU.dll",
                                 Module(u"Info", c.version));
        }
        CAgentSession session(freshModules, freshMessages);
        EXPECT_FALSE(session.LoadLanguageModule(freshProfile));
        ASSERT_EQ(freshMessages.shown.size(), 1u);
        EXPECT_EQ(freshMessages.shown[0].text, c.message);
        // The session is still alive here, so a refused module must be freed by the failed load
        // itself and not only by the session's end.
        EXPECT_EQ(freshModules.LoadedCount(), 0u);
    }
}

// An administrator may leave the user the language selection to read but not to change. The
// agent still runs on that selection rather than ending with "Could not find".
TEST_F(AgentSessionTest, ASelectionTheUserMayOnlyReadIsStillUsed) {
    registry.PutString(kCurrentUser, kSelection, u"DLL", u"prg517u_ENU.dll");
    registry.DenyAccess(kCurrentUser, kSelection, regaccess::kSetValue);
    // Both modules are installed, so a fall-back to German would succeed without a message and
    // show up as "deutsch" below.
    Install(u"prg517u_DEU.dll", Module(u"deutsch"));
    Install(u"prg517u_ENU.dll", Module(u"english"));
    Run();
    EXPECT_TRUE(messages.shown.empty())
        << Narrow(messages.shown.empty() ? u"" : messages.shown[0].text);
    EXPECT_EQ(windowRuns, std::vector<std::u16string>{u"english"});
}

}  // namespace
