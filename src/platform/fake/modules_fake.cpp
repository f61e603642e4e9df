/*
 * Plays the module loader over a list of files registered with AddFile. LoadModule turns a known
 * path into a counted handle, and Image leads from a handle back through its path to the file's
 * export and strings. Once the last reference is released, the handle finds no image, so the
 * version call fails and strings come back empty.
 */
#include "platform/fake/modules_fake.h"

#include <algorithm>

#include "platform/ascii.h"

namespace platform {

namespace {

bool SamePath(std::u16string_view a, std::u16string_view b) {
    return EqualIgnoringAsciiCase(a, b);
}

}  // namespace

std::function<void(char16_t*, std::uint32_t)> WritesVersion(std::u16string text) {
    return [text = std::move(text)](char16_t* buffer, std::uint32_t capacity) {
        if (buffer == nullptr || capacity == 0) {
            return;
        }
        // One place is kept for the terminator: "1.2.3" with a capacity of 4 is written as "1.2"
        // and a zero.
        std::size_t length = std::min<std::size_t>(text.size(), capacity - 1);
        std::copy_n(text.begin(), length, buffer);
        buffer[length] = u'\0';
    };
}

FakeModules::FakeModules(std::u16string executableFolder)
    : executableFolder_(std::move(executableFolder)) {}

void FakeModules::AddFile(std::u16string fullPath, FakeModuleImage image) {
    files_.emplace_back(std::move(fullPath), std::move(image));
}

ModuleHandle FakeModules::LoadModule(std::u16string_view fullPath) {
    // Logged before the lookup, so failed loads appear as well.
    loadLog_.emplace_back(fullPath);
    auto file = std::find_if(files_.begin(), files_.end(),
                             [&](const auto& f) { return SamePath(f.first, fullPath); });
    if (file == files_.end()) {
        return kNoModule;
    }
    // A second load of the same file answers the same handle with one more reference.
    for (auto& [handle, loaded] : loaded_) {
        if (SamePath(loaded.path, file->first)) {
            ++loaded.references;
            return handle;
        }
    }
    ModuleHandle handle = nextHandle_;
    // Handles move on by 0x10000 and are not handed out again after release, so a stale handle
    // does not come to mean a newer module.
    nextHandle_ += 0x10000;
    loaded_[handle] = Loaded{file->first, 1};
    return handle;
}

void FakeModules::ReleaseModule(ModuleHandle module) {
    auto it = loaded_.find(module);
    // Unknown handles are ignored. Two loads need two releases before the entry goes.
    if (it != loaded_.end() && --it->second.references == 0) {
        loaded_.erase(it);
    }
}

const FakeModuleImage* FakeModules::Image(ModuleHandle module) const {
    if (module == kNoModule) {
        return &ownImage;
    }
    auto it = loaded_.find(module);
    if (it == loaded_.end()) {
        return nullptr;
    }
    // The image is searched by path each time, because a later AddFile may move the elements of
    // files_. If a path was added twice, the first one answers.
    for (const auto& [path, image] : files_) {
        if (SamePath(path, it->second.path)) {
            return &image;
        }
    }
    return nullptr;
}

bool FakeModules::CallVersionExport(ModuleHandle module, char16_t* buffer, std::uint32_t capacity) {
    // The program's own image is left out here, although Image would answer it for kNoModule.
    const FakeModuleImage* image = module == kNoModule ? nullptr : Image(module);
    if (image == nullptr || !image->versionExport) {
        return false;
    }
    image->versionExport(buffer, capacity);
    return true;
}

std::u16string FakeModules::LoadStringResource(ModuleHandle module, std::uint32_t id) const {
    const FakeModuleImage* image = Image(module);
    if (image == nullptr) {
        return {};
    }
    auto it = image->strings.find(id);
    return it == image->strings.end() ? std::u16string() : it->second;
}

}  // namespace platform
