#include "check/CheckArguments.h"

namespace check {

std::u16string RootFolder(std::u16string_view folder) {
    std::u16string root(folder);
    if (!root.ends_with(u'\\') && !root.ends_with(u'/')) {
        root.push_back(u'\\');
    }
    return root;
}

std::variant<CheckOptions, std::u16string> ParseCheckArguments(
    const std::vector<std::u16string>& arguments) {
    CheckOptions options;
    bool modeGiven = false;
    auto setMode = [&](Mode mode, std::u16string target) -> bool {
        if (modeGiven) {
            return false;
        }
        modeGiven = true;
        options.mode = mode;
        options.target = std::move(target);
        return true;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::u16string& argument = arguments[i];
        bool accepted = true;
        if (argument == u"--json") {
            options.json = true;
        } else if (argument == u"--lint") {
            accepted = setMode(Mode::kLint, {});
        } else if (argument == u"--device") {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                return std::u16string(u"--device needs a device interface path");
            }
            accepted = setMode(Mode::kDevice, arguments[++i]);
        } else if (argument.starts_with(u"--")) {
            return u"unknown option " + argument;
        } else if (argument.empty()) {
            return std::u16string(u"the root folder is empty");
        } else {
            accepted = setMode(Mode::kMedium, RootFolder(argument));
        }
        if (!accepted) {
            return std::u16string(u"give one root, one --device or --lint, not several");
        }
    }
    if (!modeGiven) {
        return std::u16string(u"nothing to check");
    }
    return options;
}

}  // namespace check
