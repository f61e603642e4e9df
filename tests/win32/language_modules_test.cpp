// The shipped language modules and the agent's checks, through the real loader: every module is
// accepted by the agent and carries every resource the agent uses, and the modules that are wrong
// on purpose are rejected with their messages.
#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fw_identity.h"
#include "lang/LanguageModule.h"
#include "lang/LanguageResources.h"
#include "lang/ModuleTextLoader.h"
#include "lang/Product.h"
#include "modules/test_module_texts.h"
#include "platform/fake/message_box_fake.h"
#include "platform/fake/registry_fake.h"
#include "platform/win32/modules_win32.h"
#include "platform/win32/win32.h"
#include "profile/AppProfile.h"
#include "support/text.h"

#include <commctrl.h>

using namespace platform;
using platform::win32::U16;

namespace {

// Puts language modules through the real loader while the selection and the message boxes stay in
// memory, so a test can choose a module and read back every message. AgentLanguage ties these
// together: it writes the selection, runs the load and leaves the module's handle for the checks.
// The helpers below then take that module's dialogs, menu and icons straight from its resources
// and turn them into live windows, lists or sets that can be compared. They rely on a successful
// load coming first, because the resource module is shared by the whole process.
constexpr std::u16string_view kSelection = FW_U16(FW_PROFILE_ROOT "\\Landessprache");

// Each code is both a test parameter and the suffix of the generated test name, so the codes must
// be unique and purely alphanumeric.
const char* const kShippedCodes[] = {"DEU", "ENU", "FRA", "RUS", "JPN", "PLK",
                                     "ESP", "ITA", "CHS", "ROM", "CSY", "ELL"};

constexpr std::uint32_t kAllTexts[] = {
    IDS_MODULE_CHECK,  IDS_AUTORUN_ON_FAILED, IDS_AUTORUN_OFF_FAILED, IDS_NO_SELECTION,
    IDS_COLUMN_NAME,   IDS_COLUMN_OBJECT,     IDS_START_NO_MEMORY,    IDS_START_BAD_FORMAT,
    IDS_START_NO_PATH, IDS_START_NO_FILE,     IDS_START_FAILED,       IDS_SAVE_FAILED,
    IDS_TRAY_TIP,      IDS_ABOUT_TEXT,        IDS_BAD_HEX_CHARACTER};
// A subset of kAllTexts: a text that gains or loses its argument has to be moved in or out of this
// list as well.
constexpr std::uint32_t kFormatTexts[] = {IDS_START_BAD_FORMAT, IDS_START_NO_PATH,
                                          IDS_START_NO_FILE,    IDS_START_FAILED,
                                          IDS_SAVE_FAILED,      IDS_BAD_HEX_CHARACTER};

std::u16string FileName(const char* code) {
    std::string name = std::string("prg517u_") + code + ".dll";
    // Widens byte by byte, which is right only for ASCII; "DEU" becomes u"prg517u_DEU.dll".
    return std::u16string(name.begin(), name.end());
}

// Keeps the order in which the boxes were shown, so a comparison checks both the number and the
// sequence of the messages.
std::vector<std::u16string> Texts(const FakeMessageBox& messages) {
    std::vector<std::u16string> texts;
    for (const ShownMessage& shown : messages.shown) {
        texts.push_back(shown.text);
    }
    return texts;
}

// The agent's language loading over the real loader, with the settings in memory.
class AgentLanguage {
public:
    bool Load(std::u16string_view fileName) {
        // The selection must be stored before the load, which gets the file name only through the
        // profile on this registry.
        registry.PutString(kCurrentUser, kSelection, u"DLL", fileName);
        return languageModule.LoadLanguageModule(profile, texts);
    }

    // The order of these members matters: the later ones are built on references to the earlier
    // ones, and destruction in reverse order ends the language module before the module system it
    // works with.
    FakeRegistry registry;
    CAppProfile profile{registry, FW_U16(FW_REGISTRY_COMPANY), FW_U16(FW_PROFILE_NAME)};
    Win32Modules modules;
    FakeMessageBox messages;
    CModuleTextLoader texts{modules, messages};
    CLanguageModule languageModule{modules, messages};
};

// --- Reading the controls of a dialog template by creating it. ---

INT_PTR CALLBACK SilentDialogProc(HWND, UINT, WPARAM, LPARAM) {
    // FALSE leaves each message to the dialog manager's default handling, so the template is seen
    // without any behaviour added to it.
    return FALSE;
}

// A dialog made from a template of `module`, created for `instance` (whose window classes it can
// use) and destroyed at the end of the scope.
struct DialogWindow {
    // The template's source and the instance are separate parameters because CreateDialogParamW
    // would take both from one handle. Any step that fails leaves hwnd null, which the callers
    // test.
    DialogWindow(HINSTANCE module, int id, HINSTANCE instance) {
        HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG);
        HGLOBAL loaded = resource ? ::LoadResource(module, resource) : nullptr;
        const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
        if (bytes) {
            hwnd = ::CreateDialogIndirectParamW(instance, static_cast<LPCDLGTEMPLATEW>(bytes),
                                                nullptr, SilentDialogProc, 0);
        }
    }
    ~DialogWindow() {
        if (hwnd) {
            ::DestroyWindow(hwnd);
        }
    }
    // A copy would destroy the same window a second time.
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;
    HWND hwnd = nullptr;
};

// The main window's class as the agent registers it (under its own instance) before it creates
// the window from template 102.
struct MainWindowClass {
    MainWindowClass() {
        WNDCLASSW windowClass{};
        windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
        windowClass.lpfnWndProc = ::DefDlgProcW;
        // DefDlgProcW keeps its dialog state in these extra window bytes, so a dialog class must
        // reserve them.
        windowClass.cbWndExtra = DLGWINDOWEXTRA;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        windowClass.lpszClassName = platform::win32::W(product::kWindowClassName);
        // Registration fails if the class already exists under this instance; the destructor then
        // leaves that other registration alone.
        registered = ::RegisterClassW(&windowClass) != 0;
    }
    ~MainWindowClass() {
        if (registered) {
            ::UnregisterClassW(platform::win32::W(product::kWindowClassName),
                               ::GetModuleHandleW(nullptr));
        }
    }
    MainWindowClass(const MainWindowClass&) = delete;
    MainWindowClass& operator=(const MainWindowClass&) = delete;
    bool registered = false;
};

std::wstring ClassOf(HWND hwnd) {
    // Longer names would be cut to 63 characters; if the call fails, the zeroed buffer yields an
    // empty string.
    wchar_t name[64] = {};
    ::GetClassNameW(hwnd, name, 64);
    return name;
}

std::wstring TextOf(HWND hwnd) {
    wchar_t text[512] = {};
    ::GetWindowTextW(hwnd, text, 512);
    return text;
}

LONG StyleOf(HWND hwnd) {
    return static_cast<LONG>(::GetWindowLongPtrW(hwnd, GWL_STYLE));
}

// A control of the dialog, of the given window class.
HWND Control(HWND dialog, int id, const wchar_t* className) {
    // A missing control or a wrong class is recorded without ending the test, and the handle may
    // be null, so callers guard their style checks with it.
    HWND control = ::GetDlgItem(dialog, id);
    EXPECT_NE(control, nullptr) << "control " << id;
    if (control) {
        // Window class names are case-insensitive, so a template may spell them in any case.
        EXPECT_EQ(_wcsicmp(ClassOf(control).c_str(), className), 0)
            << "control " << id << " is a " << Narrow(U16(ClassOf(control).c_str()));
    }
    return control;
}

void ExpectPushButton(HWND dialog, int id) {
    HWND button = Control(dialog, id, L"Button");
    if (button) {
        // Button types are numbers in the low bits, not separate flags, and BS_PUSHBUTTON is 0, so
        // the type has to be masked out and compared as a whole.
        LONG type = StyleOf(button) & BS_TYPEMASK;
        EXPECT_TRUE(type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) << "control " << id;
        EXPECT_FALSE(TextOf(button).empty()) << "control " << id;
    }
}

void ExpectCheckList(HWND dialog, int id) {
    HWND list = Control(dialog, id, L"ListBox");
    if (list) {
        LONG style = StyleOf(list);
        EXPECT_TRUE(style & LBS_OWNERDRAWFIXED) << id;
        EXPECT_FALSE(style & LBS_OWNERDRAWVARIABLE) << id;
        // Without this style an owner-drawn list box stores only item data and cannot give back an
        // item's text.
        EXPECT_TRUE(style & LBS_HASSTRINGS) << id;
        EXPECT_TRUE(style & LBS_NOTIFY) << id;
        // Sorting would move rows away from the index at which they were inserted.
        EXPECT_FALSE(style & LBS_SORT) << id;
        // The two styles are tested together: either bit makes the result nonzero and fails the
        // check.
        EXPECT_FALSE(style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) << id;
    }
}

void ExpectAboutBox(HINSTANCE module) {
    SCOPED_TRACE("dialog 101");
    DialogWindow dialog(module, IDD_ABOUTBOX, module);
    // A fatal failure here leaves only this helper; the calling test goes on to the next dialog.
    ASSERT_NE(dialog.hwnd, nullptr);
    EXPECT_FALSE(TextOf(dialog.hwnd).empty());
    HWND icon = Control(dialog.hwnd, IDC_BIG_ICON, L"Button");
    if (icon) {
        EXPECT_EQ(StyleOf(icon) & BS_TYPEMASK, BS_OWNERDRAW);
    }
    Control(dialog.hwnd, IDC_ABOUT_TEXT, L"Static");
    Control(dialog.hwnd, IDC_VERSION_LINE, L"Static");
    Control(dialog.hwnd, IDC_NOTICE_LINE, L"Static");
    // Only the presence of this control is required; its class and style are left open.
    EXPECT_NE(::GetDlgItem(dialog.hwnd, IDC_ABOUT_HIDDEN), nullptr);
    ExpectPushButton(dialog.hwnd, IDOK);
}

void ExpectMainWindow(HINSTANCE module) {
    SCOPED_TRACE("dialog 102");
    // Declared before the dialog so that it is destroyed after it: a class cannot be unregistered
    // while one of its windows exists.
    MainWindowClass windowClass;
    ASSERT_TRUE(windowClass.registered);
    // The template comes from the module, but its window class is registered under the program, so
    // the program's instance is needed for the class to be found.
    DialogWindow dialog(module, IDD_MAIN, ::GetModuleHandleW(nullptr));
    ASSERT_NE(dialog.hwnd, nullptr);
    EXPECT_EQ(ClassOf(dialog.hwnd), FW_WIDE(FW_WINDOW_CLASS)) << "the template names the class";
    HWND list = Control(dialog.hwnd, IDC_CANDIDATE_LIST, WC_LISTVIEWW);
    if (list) {
        LONG style = StyleOf(list);
        // The view is a number under a mask: LVS_LIST is 3 and contains the LVS_REPORT bit 1, so a
        // plain bit test would accept it too.
        EXPECT_EQ(style & LVS_TYPEMASK, LVS_REPORT);
        EXPECT_TRUE(style & LVS_OWNERDRAWFIXED);
        EXPECT_TRUE(style & LVS_SINGLESEL);
    }
    ExpectPushButton(dialog.hwnd, ID_PROPERTIES);
    ExpectPushButton(dialog.hwnd, IDOK);
    ExpectPushButton(dialog.hwnd, IDCANCEL);
}

void ExpectPropertiesDialog(HINSTANCE module) {
    SCOPED_TRACE("dialog 103");
    DialogWindow dialog(module, IDD_PROPERTIES, module);
    ASSERT_NE(dialog.hwnd, nullptr);
    EXPECT_FALSE(TextOf(dialog.hwnd).empty());
    ExpectCheckList(dialog.hwnd, IDC_ENTRY_LIST);
    ExpectCheckList(dialog.hwnd, IDC_FILE_LIST);
    ExpectCheckList(dialog.hwnd, IDC_DEVICE_LIST);
    HWND combo = Control(dialog.hwnd, IDC_LANGUAGE, L"ComboBox");
    if (combo) {
        // The combo box kinds are the values 1 to 3 in the two low bits; CBS_DROPDOWNLIST is 3, so
        // both bits must be compared.
        EXPECT_EQ(StyleOf(combo) & 3, CBS_DROPDOWNLIST);
        EXPECT_FALSE(StyleOf(combo) & CBS_SORT);
    }
    HWND check = Control(dialog.hwnd, IDC_AUTORUN, L"Button");
    if (check) {
        EXPECT_EQ(StyleOf(check) & BS_TYPEMASK, BS_AUTOCHECKBOX);
        EXPECT_TRUE(::IsWindowEnabled(check));
        EXPECT_FALSE(TextOf(check).empty());
    }
    ExpectPushButton(dialog.hwnd, IDOK);
    ExpectPushButton(dialog.hwnd, IDCANCEL);
}

struct MenuItem {
    UINT id;
    bool separator;
    std::wstring text;
};

// Returns an empty list when the menu or its first submenu is missing, which the callers catch by
// checking the size before they index.
std::vector<MenuItem> TrayMenuItems(HINSTANCE module) {
    std::vector<MenuItem> items;
    HMENU menu = ::LoadMenuW(module, MAKEINTRESOURCEW(IDR_TRAY_MENU));
    if (!menu) {
        return items;
    }
    // The loaded resource is a menu bar, and the items shown to the user are in its first submenu;
    // destroying the bar also destroys that submenu.
    HMENU popup = ::GetSubMenu(menu, 0);
    for (int i = 0; popup && i < ::GetMenuItemCount(popup); ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STRING;
        info.dwTypeData = text;
        // The capacity in characters, including the terminator; a separator has no string, so its
        // text stays empty.
        info.cch = 256;
        ::GetMenuItemInfoW(popup, static_cast<UINT>(i), TRUE, &info);
        items.push_back({info.wID, (info.fType & MFT_SEPARATOR) != 0, text});
    }
    ::DestroyMenu(menu);
    return items;
}

#pragma pack(push, 2)
// Mirrors an entry of the resource's binary layout, which is 14 bytes long. With default alignment
// the structure would be padded to 16, and every entry after the first would be read from the
// wrong offset.
struct GroupIconEntry {
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

// The sizes of icon 100 as its group lists them, each image checked to load.
std::set<int> IconSizes(HINSTANCE module) {
    std::set<int> sizes;
    HRSRC group = ::FindResourceW(module, MAKEINTRESOURCEW(IDI_PROGRAM), RT_GROUP_ICON);
    if (!group) {
        return sizes;
    }
    const auto* data = static_cast<const BYTE*>(::LockResource(::LoadResource(module, group)));
    DWORD size = ::SizeofResource(module, group);
    // The group starts with three 16-bit words, the last of which, at offset 4, is the image
    // count; anything shorter has no count to read.
    if (!data || size < 6) {
        return sizes;
    }
    WORD count = *reinterpret_cast<const WORD*>(data + 4);
    // Bounds the count by the resource's real size: three entries need 6 + 3 * 14 = 48 bytes, and
    // an entry that would run past the end is not read.
    for (WORD i = 0; i < count && 6 + (i + 1) * sizeof(GroupIconEntry) <= size; ++i) {
        GroupIconEntry entry;
        std::memcpy(&entry, data + 6 + i * sizeof(GroupIconEntry), sizeof entry);
        HRSRC image = ::FindResourceW(module, MAKEINTRESOURCEW(entry.id), RT_ICON);
        // Images of other depths are passed over, so a size that exists only in a lower depth is
        // missing from the result.
        if (!image || entry.bitCount != 32) {
            continue;
        }
        auto* bits = static_cast<BYTE*>(::LockResource(::LoadResource(module, image)));
        // A byte cannot hold 256, so the format writes that width as 0.
        int side = entry.width == 0 ? 256 : entry.width;
        HICON icon = ::CreateIconFromResourceEx(bits, ::SizeofResource(module, image), TRUE,
                                                0x00030000, side, side, LR_DEFAULTCOLOR);
        if (icon) {
            // The size is added only once the image really became an icon; a damaged image
            // therefore shows up as a missing size in the caller's comparison.
            sizes.insert(side);
            ::DestroyIcon(icon);
        }
    }
    return sizes;
}

class ShippedLanguageModule : public ::testing::TestWithParam<const char*> {
protected:
    // Runs once before the first module's test. The list view class belongs to the common controls
    // and must be registered before dialog 102 can be created.
    static void SetUpTestSuite() {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
        ::InitCommonControlsEx(&controls);
    }
};

TEST_P(ShippedLanguageModule, IsAcceptedAndCarriesEveryResourceTheAgentUses) {
    AgentLanguage agent;
    // Fatal, because everything after it reads from the module that this call loads.
    ASSERT_TRUE(agent.Load(FileName(GetParam())));
    EXPECT_TRUE(agent.messages.shown.empty());
    EXPECT_EQ(agent.languageModule.QueryModuleVersion(agent.languageModule.Handle()),
              product::kPartNumberAndVersion);

    for (std::uint32_t id : kAllTexts) {
        EXPECT_FALSE(agent.texts.LoadText(id).empty()) << "text " << id;
    }
    // Checked after the loop because a text that cannot be loaded is reported in a message box.
    EXPECT_EQ(Texts(agent.messages), std::vector<std::u16string>{});
    for (std::uint32_t id : kFormatTexts) {
        // One text argument, as the callers format them; no other conversion.
        std::u16string text = agent.texts.LoadText(id);
        std::size_t at = text.find(u"%s");
        EXPECT_NE(at, std::u16string::npos) << "text " << id;
        // Together with the search above, one percent sign means that "%s" is the only conversion;
        // even an escaped "%%" would raise the count and fail.
        EXPECT_EQ(std::count(text.begin(), text.end(), u'%'), 1) << "text " << id;
    }
    // The tray tooltip field holds 128 characters, one of them the terminator.
    EXPECT_LE(agent.texts.LoadText(IDS_TRAY_TIP).size(), 127u) << "fits the tooltip";

    const HINSTANCE module = platform::win32::ResourceInstance();
    // Proves that the handle the helpers are about to inspect is the module just loaded and not
    // the program itself or an earlier one.
    ASSERT_EQ(reinterpret_cast<ModuleHandle>(module), agent.languageModule.Handle());
    ExpectAboutBox(module);
    ExpectMainWindow(module);
    ExpectPropertiesDialog(module);

    const std::vector<MenuItem> menu = TrayMenuItems(module);
    ASSERT_EQ(menu.size(), 5u);
    // The 0 only holds the separator's place and is not compared.
    const UINT commands[] = {ID_APP_ABOUT, ID_BRING_TO_FRONT, ID_SEND_TO_BACK, 0, ID_APP_EXIT};
    for (std::size_t i = 0; i < menu.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(menu[i].separator, i == 3);
        if (i != 3) {
            EXPECT_EQ(menu[i].id, commands[i]);
            EXPECT_FALSE(menu[i].text.empty());
        }
    }

    // Exact equality: an extra size fails just as a missing one does.
    EXPECT_EQ(IconSizes(module), (std::set<int>{16, 32, 48}));
}

TEST_P(ShippedLanguageModule, VersionExportStaysWithinTheCallersBuffer) {
    Win32Modules modules;
    ModuleRef module(modules,
                     modules.LoadModule(modules.ExecutableFolder() + FileName(GetParam())));
    ASSERT_TRUE(module);
    // The array is larger than the length passed to the export, so a write past the limit would
    // replace a '#'.
    std::array<char16_t, 8> buffer;
    buffer.fill(u'#');
    ASSERT_TRUE(modules.CallVersionExport(module.Get(), buffer.data(), 5));
    // With a length of 5 the result is four characters and a terminator, and the last three cells
    // stay untouched. The explicit length 8 keeps the view from ending at the embedded zero.
    EXPECT_EQ(std::u16string_view(buffer.data(), 8), std::u16string_view(u"517.\0###", 8));
}

INSTANTIATE_TEST_SUITE_P(Modules, ShippedLanguageModule, ::testing::ValuesIn(kShippedCodes),
                         [](const auto& info) { return std::string(info.param); });

// The general test accepts any non-empty text, so this one pins the actual wording and the
// position of the access keys.
TEST(GermanLanguageModule, CarriesTheAgentsOwnGermanTexts) {
    AgentLanguage agent;
    ASSERT_TRUE(agent.Load(u"prg517u_DEU.dll"));
    EXPECT_EQ(agent.texts.LoadText(IDS_MODULE_CHECK), u"&Info über Steckwart...");
    const std::vector<MenuItem> menu = TrayMenuItems(platform::win32::ResourceInstance());
    ASSERT_EQ(menu.size(), 5u);
    EXPECT_EQ(menu[0].text, L"Inf&o über...");
    // The module's menu gives the keyboard an access key on every item.
    EXPECT_EQ(menu[1].text, L"In den &Vordergrund");
    EXPECT_EQ(menu[2].text, L"In den &Hintergrund");
    EXPECT_EQ(menu[4].text, L"&Beenden");
}

// --- Rejections through the real loader. ---

struct Rejection {
    std::u16string_view file;
    std::vector<std::u16string> messages;
    // Whether the module is still held after the failed load: a file that was not found leaves
    // nothing, while one rejected after loading stays until Free.
    bool staysLoaded;
};

TEST(LanguageModuleRejection, WrongModulesAreRejectedWithTheirMessages) {
    // The empty u"" before each macro joins with its narrow literal and makes the whole a UTF-16
    // string.
    const Rejection cases[] = {
        {u"prg517u_XYZ.dll", {u"Could not find prg517u_XYZ.dll"}, false},
        {u"" FW_TEST_MODULE_WRONG_VERSION,
         {u"Wrong version of " FW_TEST_MODULE_WRONG_VERSION},
         true},
        {u"" FW_TEST_MODULE_NO_EXPORT, {u"Wrong version of " FW_TEST_MODULE_NO_EXPORT}, true},
        {u"" FW_TEST_MODULE_NO_201,
         {u"Unable to load string from stringtable!\nId: 201", u"Language DLL was not loaded!"},
         true},
    };
    for (const Rejection& c : cases) {
        SCOPED_TRACE(Narrow(c.file));
        // A new agent for each case, so that messages and handles do not carry over from the one
        // before.
        AgentLanguage agent;
        EXPECT_FALSE(agent.Load(c.file));
        EXPECT_EQ(Texts(agent.messages), c.messages);
        EXPECT_EQ(agent.languageModule.Handle() != kNoModule, c.staysLoaded);
        // Even after a rejection the process-wide resource module and the language module's handle
        // must agree; after Free both cases end with no module, including the one where none was
        // loaded.
        EXPECT_EQ(agent.modules.ResourceModule(), agent.languageModule.Handle());
        agent.languageModule.Free();
        EXPECT_EQ(agent.modules.ResourceModule(), kNoModule);
    }
}

TEST(LanguageModuleRejection, ModulesOutsideTheAgentsFolderAreNotLoaded) {
    Win32Modules modules;
    const std::u16string folder = modules.ExecutableFolder();
    // The module exists, but the selection names it by a path.
    const std::u16string byPath[] = {
        folder + u"prg517u_DEU.dll",
        u"..\\bin\\prg517u_DEU.dll",
        u".\\prg517u_DEU.dll",
    };
    for (const std::u16string& name : byPath) {
        SCOPED_TRACE(Narrow(name));
        AgentLanguage agent;
        EXPECT_FALSE(agent.Load(name));
        // The message repeats the name exactly as it was selected, with its path.
        EXPECT_EQ(Texts(agent.messages), std::vector<std::u16string>{u"Could not find " + name});
    }

    // A module that lies only in the current folder is not found there.
    wchar_t temp[MAX_PATH] = {};
    ASSERT_NE(::GetTempPathW(MAX_PATH, temp), 0u);
    // GetTempPathW ends its result with a backslash, so the folder name is appended directly.
    const std::wstring scratch = std::wstring(temp) + L"fw_language_cwd_test";
    ::CreateDirectoryW(scratch.c_str(), nullptr);
    const std::wstring copy = scratch + L"\\fw_cwd_only.dll";
    // FALSE allows overwriting, so a copy left behind by an interrupted run does not fail the
    // test.
    ASSERT_TRUE(::CopyFileW(platform::win32::WString(folder + u"prg517u_DEU.dll").c_str(),
                            copy.c_str(), FALSE));
    // The current folder belongs to the whole process, so it is remembered and restored for later
    // tests; Windows also cannot remove a folder while it is current.
    wchar_t previous[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(::SetCurrentDirectoryW(scratch.c_str()));
    {
        // The inner scope ends the agent before the clean-up, since a file that was still loaded
        // as a module could not be deleted.
        AgentLanguage agent;
        EXPECT_FALSE(agent.Load(u"fw_cwd_only.dll"));
        EXPECT_EQ(Texts(agent.messages),
                  std::vector<std::u16string>{u"Could not find fw_cwd_only.dll"});
    }
    ::SetCurrentDirectoryW(previous);
    ::DeleteFileW(copy.c_str());
    ::RemoveDirectoryW(scratch.c_str());
}

}  // namespace
