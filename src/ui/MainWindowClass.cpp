/*
 * Registers and removes one window class, using the atom as the record: zero means not registered,
 * so Register can be tried again after a failure.
 */
#include "ui/MainWindowClass.h"

#include "lang/NameDll.h"

bool CMainWindowClass::Register(platform::IWindowClasses& classes) {
    if (atom_ == 0) {
        platform::DialogClassSpec spec;
        spec.name = GetNameDll().GetWindowClassName();
        spec.style = platform::cs::kVRedraw | platform::cs::kHRedraw | platform::cs::kDblClks;
        spec.windowExtraBytes = platform::kDialogWindowExtra;
        spec.iconResource = 100;
        // The system takes a class background colour as its colour index plus one.
        spec.background = platform::kColorWindow + 1;
        atom_ = classes.RegisterDialogClass(spec);
    }
    return atom_ != 0;
}

void CMainWindowClass::Unregister(platform::IWindowClasses& classes) {
    if (atom_ != 0) {
        classes.UnregisterByName(GetNameDll().GetWindowClassName());
        atom_ = 0;
    }
}

CMainWindowClass& MainWindowClass() {
    static CMainWindowClass state;
    return state;
}
