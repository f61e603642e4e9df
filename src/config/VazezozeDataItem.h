#pragma once
// One launcher entry, or one match candidate made from an entry.
//
// In an entry every element of `files` and `devs` opens with a flag prefix, "<1>" (on) or "<0>"
// (off), followed by the element's body (a file specification or a device key). In a candidate
// the lists hold what was found instead: one bare file name, or one device interface path, and no
// prefix.
#include <string>
#include <vector>

class CVazezozeDataItem {
public:
    CVazezozeDataItem() = default;
    // Copying copies every field, lists included.
    CVazezozeDataItem(const CVazezozeDataItem&) = default;
    CVazezozeDataItem& operator=(const CVazezozeDataItem&) = default;
    ~CVazezozeDataItem() = default;

    // Takes `active`, `key`, `name`, `prog` and `deviceText` from `source`; the lists become
    // copies of the source's, or empty when `emptyLists` is set (a template for a candidate).
    void CopyFrom(const CVazezozeDataItem& source, bool emptyLists);

    // The flag of element i is its character at index 1: '1' is on, anything else off, so an
    // element of one character reads as off. A bad index or an empty element throws
    // CInvalidArgException.
    bool IsFileOn(int i) const;
    bool IsDevOn(int i) const;
    // Rewrites the flag character in place; the element keeps its text and position. A bad index
    // or an element shorter than two characters throws CInvalidArgException.
    void SetFileOn(int i, bool on);
    void SetDevOn(int i, bool on);

    bool active = false;
    std::u16string key;   // subkey name, and the window class of the running application
    std::u16string name;  // display name
    std::u16string prog;  // command line that starts the application
    std::vector<std::u16string> files;
    std::vector<std::u16string> devs;
    std::u16string deviceText;  // device candidates only
};
