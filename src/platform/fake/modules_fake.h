#pragma once
// Modules in memory: files by full path, each with an optional version export and a string
// table. Loading counts references per file as the system does, so a test can see that every
// load was released.
#include <functional>
#include <map>
#include <vector>

#include "platform/modules.h"

namespace platform {

struct FakeModuleImage {
    // The export "GetProgVersion"; empty when the module has none. It gets the caller's buffer
    // and capacity, as the real export does.
    std::function<void(char16_t* buffer, std::uint32_t capacity)> versionExport;
    std::map<std::uint32_t, std::u16string> strings;
};

// An export that writes the text, cut to the capacity and zero-terminated, as a well-behaved
// module does.
std::function<void(char16_t*, std::uint32_t)> WritesVersion(std::u16string text);

class FakeModules final : public IModules {
public:
    explicit FakeModules(std::u16string executableFolder = u"C:\\Program Files\\Flinkwerk\\");

    std::u16string ExecutableFolder() const override { return executableFolder_; }
    ModuleHandle LoadModule(std::u16string_view fullPath) override;
    void ReleaseModule(ModuleHandle module) override;
    bool CallVersionExport(ModuleHandle module, char16_t* buffer, std::uint32_t capacity) override;
    std::u16string LoadStringResource(ModuleHandle module, std::uint32_t id) const override;
    void SetResourceModule(ModuleHandle module) override { resourceModule_ = module; }
    ModuleHandle ResourceModule() const override { return resourceModule_; }

    // --- Test set-up and inspection. ---

    // Puts a module file at a full path (compared without regard to ASCII letter case, as the
    // file system does).
    void AddFile(std::u16string fullPath, FakeModuleImage image);
    // The program's own file: its strings answer for kNoModule.
    FakeModuleImage ownImage;
    // Every path LoadModule was asked for, in order.
    const std::vector<std::u16string>& LoadLog() const { return loadLog_; }
    // Modules loaded and not yet released.
    std::size_t LoadedCount() const { return loaded_.size(); }

private:
    struct Loaded {
        std::u16string path;
        int references = 0;
    };
    const FakeModuleImage* Image(ModuleHandle module) const;

    std::u16string executableFolder_;
    std::vector<std::pair<std::u16string, FakeModuleImage>> files_;
    std::map<ModuleHandle, Loaded> loaded_;
    std::vector<std::u16string> loadLog_;
    ModuleHandle nextHandle_ = 0x10000;
    ModuleHandle resourceModule_ = kNoModule;
};

}  // namespace platform
