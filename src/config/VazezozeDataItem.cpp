/*
 * Copies entries and reads or rewrites the on/off flag inside their list elements. The file and
 * device accessors share IsOn and SetOn, which both fetch their element through Element, so a bad
 * index throws before any text is touched.
 */
#include "config/VazezozeDataItem.h"

#include "config/InvalidArgException.h"

namespace {

// The deduced reference keeps the list's constness: IsOn gets a read-only element, SetOn a
// writable one in the list itself.
template <typename List>
auto& Element(List& list, int i) {
    if (i < 0 || static_cast<std::size_t>(i) >= list.size()) {
        throw CInvalidArgException("element index out of range");
    }
    return list[static_cast<std::size_t>(i)];
}

bool IsOn(const std::vector<std::u16string>& list, int i) {
    const std::u16string& element = Element(list, i);
    if (element.empty()) {
        throw CInvalidArgException("empty element has no flag");
    }
    // "<1>abc" has '1' at index 1 and is on; the size test makes a lone "<" off.
    return element.size() > 1 && element[1] == u'1';
}

void SetOn(std::vector<std::u16string>& list, int i, bool on) {
    std::u16string& element = Element(list, i);
    if (element.size() < 2) {
        throw CInvalidArgException("element too short for a flag");
    }
    element[1] = on ? u'1' : u'0';
}

}  // namespace

void CVazezozeDataItem::CopyFrom(const CVazezozeDataItem& source, bool emptyLists) {
    active = source.active;
    key = source.key;
    name = source.name;
    prog = source.prog;
    deviceText = source.deviceText;
    if (emptyLists) {
        files.clear();
        devs.clear();
    } else {
        files = source.files;
        devs = source.devs;
    }
}

bool CVazezozeDataItem::IsFileOn(int i) const {
    return IsOn(files, i);
}

bool CVazezozeDataItem::IsDevOn(int i) const {
    return IsOn(devs, i);
}

void CVazezozeDataItem::SetFileOn(int i, bool on) {
    SetOn(files, i, on);
}

void CVazezozeDataItem::SetDevOn(int i, bool on) {
    SetOn(devs, i, on);
}
