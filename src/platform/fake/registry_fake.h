#pragma once
// An in-memory registry with keys, typed values, per-key access restrictions and the real
// registry's enumeration order (subkeys sorted without regard to case). It answers with the same
// status codes as the system, which the registry contract suite checks against the real thing.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace platform {

struct RegValue {
    std::uint32_t type = regtype::kNone;
    std::vector<std::uint8_t> data;
};

class FakeRegistry final : public IRegistry {
public:
    FakeRegistry();
    ~FakeRegistry() override;

    Status OpenKey(RegHandle parent, std::u16string_view subKey, std::uint32_t access,
                   RegHandle* result) override;
    Status CreateKey(RegHandle parent, std::u16string_view subKey, std::uint32_t access,
                     RegHandle* result) override;
    Status CloseKey(RegHandle key) override;
    Status QueryValue(RegHandle key, std::u16string_view name, std::uint32_t* type,
                      std::uint8_t* data, std::uint32_t* size) override;
    Status SetValue(RegHandle key, std::u16string_view name, std::uint32_t type,
                    const std::uint8_t* data, std::uint32_t size) override;
    Status DeleteValue(RegHandle key, std::u16string_view name) override;
    Status DeleteKey(RegHandle parent, std::u16string_view subKey) override;
    Status EnumKey(RegHandle key, std::uint32_t index, char16_t* name,
                   std::uint32_t* nameChars) override;

    // --- Test set-up and inspection, addressing keys by root and path. ---

    // Refuses every open or create of the key at `path` that asks for any right in `mask`, and
    // the creation of subkeys below it when `mask` holds kCreateSubKey (as a key the user may
    // only read does). The key need not exist yet.
    void DenyAccess(RegHandle root, std::u16string_view path, std::uint32_t mask);

    void PutValue(RegHandle root, std::u16string_view path, std::u16string_view name,
                  std::uint32_t type, std::vector<std::uint8_t> data);
    // A REG_SZ value holding the text and its terminating zero.
    void PutString(RegHandle root, std::u16string_view path, std::u16string_view name,
                   std::u16string_view text);
    void PutDword(RegHandle root, std::u16string_view path, std::u16string_view name,
                  std::uint32_t value);
    void PutKey(RegHandle root, std::u16string_view path);

    bool HasKey(RegHandle root, std::u16string_view path) const;
    std::optional<RegValue> GetValue(RegHandle root, std::u16string_view path,
                                     std::u16string_view name) const;
    // The text of a REG_SZ value up to its first zero; nullopt when missing.
    std::optional<std::u16string> GetString(RegHandle root, std::u16string_view path,
                                            std::u16string_view name) const;
    std::optional<std::uint32_t> GetDword(RegHandle root, std::u16string_view path,
                                          std::u16string_view name) const;
    std::vector<std::u16string> SubkeyNames(RegHandle root, std::u16string_view path) const;

    // Every value query so far, as "key:value" with the key's own name (for tests of which reads
    // happen).
    const std::vector<std::u16string>& QueryLog() const { return queryLog_; }
    void ClearQueryLog() { queryLog_.clear(); }
    std::size_t OpenHandleCount() const { return handles_.size(); }
    // Keys opened or created so far (every one a trip to the registry on the system).
    std::size_t KeysOpened() const { return keysOpened_; }

private:
    struct Node;
    struct OpenKeyEntry {
        std::shared_ptr<Node> node;
        std::uint32_t access;
    };

    Status Resolve(RegHandle key, std::uint32_t need, std::shared_ptr<Node>* node) const;
    std::shared_ptr<Node> Find(RegHandle root, std::u16string_view path) const;
    std::shared_ptr<Node> Make(RegHandle root, std::u16string_view path);
    RegHandle AddHandle(std::shared_ptr<Node> node, std::uint32_t access);

    std::shared_ptr<Node> currentUser_;
    std::shared_ptr<Node> localMachine_;
    std::map<RegHandle, OpenKeyEntry> handles_;
    RegHandle nextHandle_ = 0x1000;
    std::size_t keysOpened_ = 0;
    std::vector<std::u16string> queryLog_;
};

}  // namespace platform
