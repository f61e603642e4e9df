/*
 * Keeps the merged entry list. Every index goes through Checked before it reaches items_, and both
 * ways of adding end in AddOrReplace, so keys stay unique as long as callers do not change them
 * through GetAt.
 */
#include "config/VazezozeDataArray.h"

#include "config/InvalidArgException.h"

std::size_t CVazezozeDataArray::Checked(int i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= items_.size()) {
        throw CInvalidArgException("entry index out of range");
    }
    return static_cast<std::size_t>(i);
}

CVazezozeDataItem& CVazezozeDataArray::GetAt(int i) {
    return *items_[Checked(i)];
}

const CVazezozeDataItem& CVazezozeDataArray::GetAt(int i) const {
    return *items_[Checked(i)];
}

void CVazezozeDataArray::DeleteAll() {
    items_.clear();
}

void CVazezozeDataArray::DeleteAt(int i) {
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(Checked(i)));
}

void CVazezozeDataArray::AddOrReplace(std::unique_ptr<CVazezozeDataItem> item) {
    if (!item) {
        throw CInvalidArgException("no entry to add");
    }
    for (auto& present : items_) {
        if (present->key == item->key) {
            // Overwriting the object rather than swapping the pointer keeps references from GetAt
            // valid; false brings the lists along.
            present->CopyFrom(*item, false);
            return;  // `item` is deleted here
        }
    }
    items_.push_back(std::move(item));
}

void CVazezozeDataArray::AddCopy(const CVazezozeDataItem& item) {
    if (item.name.empty() || item.prog.empty()) {
        return;
    }
    AddOrReplace(std::make_unique<CVazezozeDataItem>(item));
}
