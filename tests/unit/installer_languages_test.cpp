// The setup program's languages (installer/languages.nsh) against the agent's: the same twelve,
// each with the catalogue's name and the Windows language of its module, so that a language the
// setup offers always becomes a selection the agent can load.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "lang/LanguageCatalogue.h"
#include "support/text.h"

#if defined(FW_SOURCE_DIR)
namespace {

// A file that cannot be opened gives an empty text instead of an error. The test still fails then,
// through the count of languages or the search for the module's id.
std::string ReadAll(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// One row of the setup table without its language code, which serves as the map key.
struct SetupLanguage {
    std::string nsisName;
    unsigned long languageId = 0;
    std::string catalogueName;
};

}  // namespace

TEST(InstallerLanguages, AreTheAgentsTwelveWithTheirNamesAndWindowsLanguages) {
    const std::string table = ReadAll(std::string(FW_SOURCE_DIR) + "/installer/languages.nsh");
    // The groups are the NSIS name, the language id in decimal, the code and the catalogue name.
    // The blanks allowed at the end also take in a carriage return that getline leaves behind.
    const std::regex line(R"(^!insertmacro FW_LANGUAGE (\w+) (\d+) (\w+) (\w+)\s*$)");
    std::map<std::string, SetupLanguage> byCode;
    std::set<std::string> nsisNames;
    std::set<unsigned long> ids;
    std::istringstream lines(table);
    for (std::string text; std::getline(lines, text);) {
        std::smatch match;
        if (text.rfind("!insertmacro", 0) != 0) {
            continue;
        }
        // A macro line that does not fit the pattern stops the test, so a mistyped row cannot drop
        // out unnoticed.
        ASSERT_TRUE(std::regex_match(text, match, line)) << text;
        const SetupLanguage language{match[1], std::stoul(match[2]), match[4]};
        EXPECT_TRUE(byCode.emplace(match[3], language).second) << "twice: " << match[3];
        EXPECT_TRUE(nsisNames.insert(language.nsisName).second) << "twice: " << language.nsisName;
        EXPECT_TRUE(ids.insert(language.languageId).second) << "twice: " << language.languageId;
    }
    // The loop below only looks up the agent's languages in the setup table; equal sizes rule out
    // an extra language on the setup side.
    EXPECT_EQ(byCode.size(), builtInLanguages.size());

    const std::regex moduleId(R"(#define FW_LANGID (0x[0-9A-Fa-f]+))");
    for (const BuiltInLanguage& agent : builtInLanguages) {
        // The catalogue stores "_DEU", while the setup table and the module's file name use "DEU".
        const std::string code = Narrow(agent.code.substr(1));
        SCOPED_TRACE(code);
        const auto found = byCode.find(code);
        ASSERT_NE(found, byCode.end()) << "the setup program does not offer it";
        EXPECT_EQ(found->second.catalogueName, Narrow(agent.name));
        const std::string module =
            ReadAll(std::string(FW_SOURCE_DIR) + "/src/lang/modules/languages/" + code + ".rc");
        std::smatch match;
        ASSERT_TRUE(std::regex_search(module, match, moduleId));
        // The module writes its id in hexadecimal, hence base 16 here and base 10 for the table.
        EXPECT_EQ(found->second.languageId, std::stoul(match[1], nullptr, 16));
        // Comparing addresses shows that the lookup finds this very catalogue element and not
        // another with similar contents.
        EXPECT_EQ(FindBuiltInLanguage(std::u16string(code.begin(), code.end())), &agent);
    }
}
#endif
