#include "app/AppMain.h"

#include "combib/mcl/MclError.h"
#include "lang/NameDll.h"

int RunApplication(const std::function<std::unique_ptr<CSteckwartApp>()>& makeApp,
                   platform::IMessageBox& messageBox) {
    try {
        std::unique_ptr<CSteckwartApp> app = makeApp();
        app->InitInstance();
        return app->ExitInstance();
    } catch (const CMclError& error) {
        // Nothing of the program runs without its event; the user learns why before it ends.
        messageBox.Show(error.Text(), product::kTitle,
                        platform::mbstyle::kOk | platform::mbstyle::kIconError);
        return steckwart::kExitKernelObjectError;
    }
}
