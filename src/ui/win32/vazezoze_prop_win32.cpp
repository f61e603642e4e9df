#include "ui/win32/vazezoze_prop_win32.h"

#include "ui/HandlerGuard.h"

using namespace platform;

namespace {

bool IsCheckListId(UINT id) {
    return id == CVazezozeProp::kEntryListId || id == CVazezozeProp::kFileListId ||
           id == CVazezozeProp::kDeviceListId;
}

}  // namespace

// logic_ is declared after the controls handed to it here, so they are built before it and
// destroyed after it.
Win32VazezozeProp::Win32VazezozeProp(const CVazezozeData& config,
                                     const Win32VazezozePropPorts& ports)
    : DialogHost(ports.messageBox),
      logic_(config,
             VazezozePropPorts{dialog_, entries_, files_, devices_, languages_, ports.saver,
                               ports.profile, ports.autorun, ports.texts, ports.messageBox}) {}

INT_PTR Win32VazezozeProp::RunModal(HWND owner, HMODULE resources) {
    return RunDialog(resources, CVazezozeProp::kTemplateId, owner);
}

void Win32VazezozeProp::Cancel() {
    // Without a handle there is no dialog to end. The call does not come through Dispatch, so it
    // takes a guard of its own; the zeros are a result nobody reads.
    if (dialog_.Handle() != nullptr) {
        RunGuarded(Messages(), 0, [&] {
            logic_.OnCancel();
            return 0;
        });
    }
}

CCheckListBox* Win32VazezozeProp::ListLogic(UINT id) {
    switch (id) {
        case CVazezozeProp::kEntryListId:
            return &logic_.entryList;
        case CVazezozeProp::kFileListId:
            return &logic_.fileList;
        case CVazezozeProp::kDeviceListId:
            return &logic_.deviceList;
        default:
            return nullptr;
    }
}

Win32CheckList* Win32VazezozeProp::ListControl(UINT id) {
    switch (id) {
        case CVazezozeProp::kEntryListId:
            return &entries_;
        case CVazezozeProp::kFileListId:
            return &files_;
        case CVazezozeProp::kDeviceListId:
            return &devices_;
        default:
            return nullptr;
    }
}

std::optional<INT_PTR> Win32VazezozeProp::AnswerWithoutObject(HWND dialog, UINT message, WPARAM,
                                                              LPARAM lParam) {
    if (message != WM_MEASUREITEM) {
        return std::nullopt;
    }
    // The line height depends only on the display and the dialog's font.
    auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    // Other controls' requests are left unanswered, so their height stays as the system set it.
    if (item == nullptr || !IsCheckListId(item->CtlID)) {
        return FALSE;
    }
    item->itemHeight = static_cast<UINT>(CheckListMetricsOf(dialog).rowHeight);
    return TRUE;
}

void Win32VazezozeProp::AttachControls(HWND dialog) {
    dialog_.Attach(dialog);
    // Read before the loop, which passes it to each list, and by the same function that answered
    // WM_MEASUREITEM, so drawing and row height agree.
    metrics_ = CheckListMetricsOf(dialog);
    for (UINT id :
         {CVazezozeProp::kEntryListId, CVazezozeProp::kFileListId, CVazezozeProp::kDeviceListId}) {
        // Neither lookup can give null here, because both switches have a case for each of these
        // three identifiers; a further list needs a case in both.
        ListControl(id)->Attach(::GetDlgItem(dialog, static_cast<int>(id)), *ListLogic(id),
                                metrics_);
    }
    languages_.Attach(::GetDlgItem(dialog, CVazezozeProp::kLanguageComboId));
}

INT_PTR Win32VazezozeProp::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            CCheckListBox* list = item != nullptr ? ListLogic(item->CtlID) : nullptr;
            if (list == nullptr) {
                return FALSE;
            }
            Win32CheckListCanvas canvas(item->hDC, item->hwndItem);
            const Rect rect{item->rcItem.left, item->rcItem.top, item->rcItem.right,
                            item->rcItem.bottom};
            list->DrawLine(static_cast<int>(item->itemID), rect, item->itemState, metrics_, canvas);
            return TRUE;
        }
        case WM_COMMAND: {
            const UINT id = LOWORD(wParam);
            const UINT code = HIWORD(wParam);
            if (id == IDOK && code == BN_CLICKED) {
                logic_.OnOK();
                return TRUE;
            }
            if (id == IDCANCEL && code == BN_CLICKED) {
                logic_.OnCancel();
                return TRUE;
            }
            if (id == CVazezozeProp::kAskAgainId && code == BN_CLICKED) {
                logic_.OnAskAgain();
                return TRUE;
            }
            if (id == CVazezozeProp::kEntryListId && code == lbn::kSelChange) {
                logic_.OnEntrySelChange();
                return TRUE;
            }
            if (code == kCheckChangedNotification && ListControl(id) != nullptr) {
                const int line = ListControl(id)->LastChangedLine();
                if (id == CVazezozeProp::kEntryListId) {
                    logic_.OnEntryCheckChange(line);
                } else if (id == CVazezozeProp::kFileListId) {
                    logic_.OnFileCheckChange(line);
                } else {
                    logic_.OnDeviceCheckChange(line);
                }
                return TRUE;
            }
            return FALSE;
        }
        case WM_DESTROY:
            entries_.Detach();
            files_.Detach();
            devices_.Detach();
            dialog_.Attach(nullptr);
            return FALSE;
        default:
            return FALSE;
    }
}
