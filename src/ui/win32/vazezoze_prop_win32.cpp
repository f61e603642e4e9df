#include "ui/win32/vazezoze_prop_win32.h"

#include "ui/HandlerGuard.h"

using namespace platform;

namespace {

bool IsCheckListId(UINT id) {
    return id == CVazezozeProp::kEntryListId || id == CVazezozeProp::kFileListId ||
           id == CVazezozeProp::kDeviceListId;
}

}  // namespace

Win32VazezozeProp::Win32VazezozeProp(const CVazezozeData& config,
                                     const Win32VazezozePropPorts& ports)
    : messageBox_(ports.messageBox),
      logic_(config,
             VazezozePropPorts{dialog_, entries_, files_, devices_, languages_, ports.registry,
                               ports.profile, ports.autorun, ports.texts, ports.messageBox}) {}

INT_PTR Win32VazezozeProp::RunModal(HWND owner, HMODULE resources) {
    return ::DialogBoxParamW(resources, MAKEINTRESOURCEW(CVazezozeProp::kTemplateId), owner,
                             DialogProc, reinterpret_cast<LPARAM>(this));
}

void Win32VazezozeProp::Cancel() {
    if (dialog_.Handle() != nullptr) {
        RunGuarded(messageBox_, 0, [&] {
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

INT_PTR CALLBACK Win32VazezozeProp::DialogProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    if (message == WM_MEASUREITEM) {
        // Sent while the controls are created, before the dialog knows its object; the line
        // height depends only on the display and the dialog's font.
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (item == nullptr || !IsCheckListId(item->CtlID)) {
            return FALSE;
        }
        item->itemHeight = static_cast<UINT>(CheckListMetricsOf(window).rowHeight);
        return TRUE;
    }
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<Win32VazezozeProp*>(lParam);
        ::SetWindowLongPtrW(window, DWLP_USER, lParam);
        self->dialog_.Attach(window);
        self->metrics_ = CheckListMetricsOf(window);
        for (UINT id : {CVazezozeProp::kEntryListId, CVazezozeProp::kFileListId,
                        CVazezozeProp::kDeviceListId}) {
            self->ListControl(id)->Attach(::GetDlgItem(window, static_cast<int>(id)),
                                          *self->ListLogic(id), self->metrics_);
        }
        self->languages_.Attach(::GetDlgItem(window, CVazezozeProp::kLanguageComboId));
        return RunGuarded(self->messageBox_, INT_PTR{TRUE},
                          [&] { return INT_PTR{self->logic_.OnInitDialog()}; });
    }
    auto* self = reinterpret_cast<Win32VazezozeProp*>(::GetWindowLongPtrW(window, DWLP_USER));
    if (self == nullptr) {
        return FALSE;
    }
    return RunGuarded(self->messageBox_, INT_PTR{TRUE},
                      [&] { return self->Dispatch(message, wParam, lParam); });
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
