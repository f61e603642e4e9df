#pragma once
// An ordered array of entries that owns them. Entries are merged by `key` (exact, case-sensitive
// comparison): adding an entry whose key is already present overwrites the present one in its
// place. Every access by index checks the index and throws CInvalidArgException outside
// 0 .. count-1.
#include <memory>
#include <vector>

#include "config/VazezozeDataItem.h"

class CVazezozeDataArray {
public:
    CVazezozeDataArray() = default;
    CVazezozeDataArray(const CVazezozeDataArray&) = delete;
    CVazezozeDataArray& operator=(const CVazezozeDataArray&) = delete;
    CVazezozeDataArray(CVazezozeDataArray&&) noexcept = default;
    CVazezozeDataArray& operator=(CVazezozeDataArray&&) noexcept = default;
    ~CVazezozeDataArray() = default;

    int GetCount() const { return static_cast<int>(items_.size()); }
    CVazezozeDataItem& GetAt(int i);
    const CVazezozeDataItem& GetAt(int i) const;

    // Deletes every entry; the count becomes 0.
    void DeleteAll();
    // Deletes the entry at i; later entries move down by one.
    void DeleteAt(int i);
    // Takes the entry over. The first entry with the same key receives all of its fields and
    // lists and `item` is deleted; without one, `item` is appended.
    void AddOrReplace(std::unique_ptr<CVazezozeDataItem> item);
    // Adds a copy of `item` through AddOrReplace, unless its `name` or `prog` is empty. The caller
    // keeps `item`.
    void AddCopy(const CVazezozeDataItem& item);

private:
    std::size_t Checked(int i) const;

    std::vector<std::unique_ptr<CVazezozeDataItem>> items_;
};
