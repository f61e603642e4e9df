/* The target-program kit: what a program that the agent launches needs to receive its command.
   C or C++, Windows only; include it after <windows.h>.

   How it goes:
   1. The program registers a window class named as its launcher entry's key and creates its
      main window of that class (prg517u_register_class). The agent finds it by that class.
   2. The agent posts message PRG517U_MSG_COMMAND (0x0401) to that window: wParam is the agent's
      window, lParam a global atom whose name is the command.
   3. The program reads the command (prg517u_receive_command), which also gives the atom back to
      the agent with PRG517U_MSG_ACK (0x0402) and brings the program's window to the front: the
      agent allowed it to take the foreground, which the system may refuse the agent itself.
      Any program can post 0x0401 to the window, though: the kit acts only on a message whose
      wParam is a window of the agent's class and whose lParam is a string atom
      (prg517u_is_agent_command). So the program must not use WM_USER + 1 for anything else.
   4. The program splits the command (prg517u_parse_command, in prg517u_command.h) and acts.

   Everything is inline; there is nothing to link beyond user32 and kernel32. */
#ifndef PRG517U_TARGET_H
#define PRG517U_TARGET_H

#include <windows.h>

#include "prg517u_command.h"

#ifdef __cplusplus
extern "C" {
#endif

#define PRG517U_MSG_COMMAND 0x0401              /* WM_USER + 1: agent to program */
#define PRG517U_MSG_ACK 0x0402                  /* WM_USER + 2: program to agent */
#define PRG517U_MAX_COMMAND 255                 /* characters; the longest atom name */
#define PRG517U_AGENT_CLASS L"PRG_517_WNDCLASS" /* the window class of the agent's window */

/* Whether a PRG517U_MSG_COMMAND comes from the agent: wParam is a window of the agent's class
   and lParam a string atom (0xC000 to 0xFFFF; smaller numbers are integer atoms, which hold no
   text). Any program can post the message with any parameters; one that fails this test is not
   read, not given back and does not bring the window to the front. */
static inline int prg517u_is_agent_command(WPARAM wParam, LPARAM lParam) {
    static const wchar_t agentClass[] = PRG517U_AGENT_CLASS;
    wchar_t name[sizeof agentClass / sizeof agentClass[0] + 1];
    int length;
    int i;
    if ((ULONG_PTR)lParam < 0xC000 || (ULONG_PTR)lParam > 0xFFFF || wParam == 0) {
        return 0;
    }
    length = GetClassNameW((HWND)wParam, name, (int)(sizeof name / sizeof name[0]));
    if (length != (int)(sizeof agentClass / sizeof agentClass[0]) - 1) {
        return 0;
    }
    for (i = 0; i < length; ++i) {
        if (name[i] != agentClass[i]) {
            return 0;
        }
    }
    return 1;
}

/* Registers the window class that the agent looks for. `className` is the entry's key. */
static inline ATOM prg517u_register_class(HINSTANCE instance, const wchar_t* className,
                                          WNDPROC procedure, HICON icon) {
    WNDCLASSEXW wc;
    ZeroMemory(&wc, sizeof wc);
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hIcon = icon;
    wc.hCursor = LoadCursorW(NULL, MAKEINTRESOURCEW(32512)); /* IDC_ARROW */
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = className;
    return RegisterClassExW(&wc);
}

/* Brings the window to the front; a minimised window is restored first. */
static inline void prg517u_bring_to_front(HWND window) {
    if (IsIconic(window)) {
        ShowWindow(window, SW_RESTORE);
    }
    SetForegroundWindow(window);
    BringWindowToTop(window);
}

/* Handles PRG517U_MSG_COMMAND in the window procedure of `self`: copies the command into
   `buffer` (capacity in characters, at least PRG517U_MAX_COMMAND + 1; always terminated), gives
   the atom back to the agent and brings `self` to the front. Answers the command's length, 0
   when the atom held nothing (it is given back all the same) and 0 with an empty buffer for a
   message that is not the agent's (prg517u_is_agent_command), which is left alone. */
static inline UINT prg517u_receive_command(HWND self, WPARAM wParam, LPARAM lParam, wchar_t* buffer,
                                           UINT capacity) {
    const ATOM atom = (ATOM)(lParam & 0xFFFF);
    UINT length = 0;
    if (capacity > 0) {
        buffer[0] = L'\0';
    }
    if (!prg517u_is_agent_command(wParam, lParam)) {
        return 0;
    }
    if (capacity > 0) {
        length = GlobalGetAtomNameW(atom, buffer, (int)capacity);
        buffer[length < capacity ? length : capacity - 1] = L'\0';
    }
    /* The agent deletes the atom when it comes back, so it is read first. */
    PostMessageW((HWND)wParam, PRG517U_MSG_ACK, (WPARAM)self, (LPARAM)atom);
    prg517u_bring_to_front(self);
    return length;
}

/* prg517u_parse_command over a buffer that prg517u_receive_command filled. */
static inline int prg517u_parse_received(const wchar_t* buffer, UINT length,
                                         prg517u_command* command) {
    return prg517u_parse_command((const prg517u_char*)(const void*)buffer, length, command);
}

#ifdef __cplusplus
}
#endif

#endif
