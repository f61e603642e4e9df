#include "main/running_agent.h"

#include "platform/win32/modules_win32.h"

using namespace platform;

RunningAgent::RunningAgent(HINSTANCE ownModule, IModules& modules, IRegistry& registry,
                           ITextLoader& texts, IMessageBox& messageBox, const AgentContext& context)
    : resources_(win32::ResourceInstance()),
      window_(resources_),
      tray_(window_, ownModule),
      menus_(window_, resources_),
      timers_(window_),
      notifications_(window_),
      windowClasses_(ownModule, resources_),
      setupApi_(deviceSetup_),
      usbLookup_(setupApi_, deviceIo_),
      devices_(usbLookup_, texts),
      launcher_(LauncherPorts{targetWindows_, processes_, atoms_, timers_, clock_, messageBox,
                              texts, files_}),
      dialogs_(
          window_, resources_,
          Win32VazezozePropPorts{registry, context.profile, context.autorun, texts, messageBox}),
      dialog_(SteckwartPorts{window_, tray_, menus_, timers_, listView_, notifications_, modules,
                             registry, volumes_, texts, windowClasses_, MainWindowClass(),
                             context.stopSignal, clock_, files_, devices_, launcher_, messageBox,
                             dialogs_}),
      host_(ownModule, resources_, dialog_, window_, listView_, messageBox) {}

void UnregisterMainWindowClass(HINSTANCE ownModule) {
    Win32WindowClasses classes(ownModule, win32::ResourceInstance());
    CSteckwartDlg::UnregisterMainWindowClass(classes);
}
