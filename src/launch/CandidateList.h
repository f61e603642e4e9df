#pragma once
// The candidate list of the main window as the event road fills and reads it: one row per found
// file or device of a candidate, each carrying the candidate's index as its value. The road
// declares what it needs; the window's list control implements it.
#include <cstdint>
#include <string>
#include <vector>

class ICandidateList {
public:
    virtual ~ICandidateList() = default;

    // Removes every row.
    virtual void Clear() = 0;
    // Appends a row with one text per column and the row value, not selected; false when it
    // could not be added.
    virtual bool AddRow(const std::vector<std::u16string>& texts, std::uint32_t rowValue) = 0;
    virtual int RowCount() = 0;
    // Scrolls row 0 into view and makes it the one selected and focused row.
    virtual void SelectFirstRow() = 0;
    // The row the user selected, or -1.
    virtual int GetSelectedRow() = 0;
    // The value of a row; false when the row has none.
    virtual bool GetRowValue(int row, std::uint32_t* value) = 0;
};

// Where the rows are shown. Whoever owns the main window's visibility decides what rows present,
// or none, mean for it; the road only tells.
class ICandidateDisplay {
public:
    virtual ~ICandidateDisplay() = default;
    // The rows have been filled again; `any`: at least one row.
    virtual void OnRowsFilled(bool any) = 0;
    // Asked when a match of an arrival comes back, before anything is started or shown: whether
    // it may start a program or show the chooser by itself. False holds its rows back: they are
    // filled, for the user to start one by hand, and neither shown nor launched.
    virtual bool MayActByItself(bool device, const std::u16string& subject) = 0;
    // The rows of an arrival have been filled and held back; `any`: at least one row. Later
    // fillings of the same rows (a removal of something else) are held back too.
    virtual void OnRowsHeldBack(bool any) = 0;
};
