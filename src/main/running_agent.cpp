#include "main/running_agent.h"

#include "platform/win32/modules_win32.h"

using namespace platform;

RunningAgent::RunningAgent(HINSTANCE ownModule, IModules& modules, IRegistry& registry,
                           ITextLoader& texts, const AgentContext& context,
                           IMessageBox* mainWindowBoxes)
    : resources_(win32::ResourceInstance()),
      window_(resources_),
      ownedBoxes_(window_),
      boxes_(window_, mainWindowBoxes != nullptr ? *mainWindowBoxes : ownedBoxes_),
      tray_(window_, ownModule),
      menus_(window_, resources_),
      timers_(window_),
      lateControls_(ownModule, window_, listView_, CSteckwartDlg::kListControlId),
      notifications_(window_),
      windowClasses_(ownModule, resources_),
      workerServices_(std::make_shared<WorkerServices>(registry)),
      worker_(window_, steps::kWorkerDone),
      starts_(window_, steps::kWorkerDone),
      callOff_(worker_.StopToken(), CallOffDeviceRequests{workerServices_}),
      launcher_(LauncherPorts{targetWindows_, starts_, processes_, atoms_, timers_, clock_, boxes_,
                              texts, startFiles_}),
      // The view is constructed below; the core only keeps the reference until it starts.
      core_(AgentCorePorts{dialog_, window_, registry, volumes_, notifications_, clock_, worker_,
                           workerServices_, launcher_, chooserRows_, boxes_, texts, timers_,
                           context.stopSignal, &starts_}),
      dialogBoxes_(window_),
      dialogs_(
          window_, resources_,
          Win32VazezozePropPorts{core_, context.profile, context.autorun, texts,
                                 mainWindowBoxes != nullptr ? *mainWindowBoxes : dialogBoxes_}),
      dialog_(SteckwartPorts{window_, tray_, menus_, timers_, lateList_, chooserRows_, modules,
                             texts, boxes_, dialogs_, core_}),
      host_(ownModule, resources_, dialog_, core_, window_, lateControls_, boxes_) {
    // Once per process; a failed registration is tried again by the next run.
    MainWindowClass().Register(windowClasses_);
}

INT_PTR RunningAgent::RunModal() {
    // The core starts once its window exists: the system's notifications go to that window.
    return host_.RunModal([this] { core_.Start(); });
}

void UnregisterMainWindowClass(HINSTANCE ownModule) {
    Win32WindowClasses classes(ownModule, win32::ResourceInstance());
    MainWindowClass().Unregister(classes);
}
