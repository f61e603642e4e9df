/* A sample program for the agent to launch, built with the target-program kit. It shows every
   command it receives in its window and appends each, as UTF-8, one line per command, to a log
   file.

     prg517u_sample.exe [/class NAME] [/log FILE] [/show-after SECONDS|never]

   NAME is the window class, which must equal the key of the launcher entry that names this
   program (default "FlinkwerkSample"). /show-after plays a program that is slow to come up: its
   window (the one the agent looks for) appears only after that many seconds, or never. Until
   then the program runs with a message-only window of the class NAME + " (coming up)", which
   nobody takes for the program's window and which ends the program on WM_CLOSE. */
#ifndef UNICODE
#define UNICODE
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shellapi.h>
#include <stdlib.h>

#include "prg517u_target.h"

#define SAMPLE_LIST_ID 100
#define SAMPLE_SHOW_TIMER 1

static const wchar_t* g_logPath = NULL;
static HWND g_list = NULL;
static HWND g_main = NULL;
static HINSTANCE g_instance = NULL;
static const wchar_t* g_className = L"FlinkwerkSample";
static wchar_t g_title[300];
static wchar_t g_pendingClass[300];

/* Appends one line to the log; a log that cannot be written is left out. */
static void AppendLog(const wchar_t* text, int length) {
    HANDLE file;
    char bytes[4 * (PRG517U_MAX_COMMAND + 1) + 2];
    int count;
    DWORD written = 0;
    if (g_logPath == NULL) {
        return;
    }
    count = WideCharToMultiByte(CP_UTF8, 0, text, length, bytes, (int)sizeof bytes - 2, NULL, NULL);
    bytes[count++] = '\r';
    bytes[count++] = '\n';
    file = CreateFileW(g_logPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    WriteFile(file, bytes, (DWORD)count, &written, NULL);
    CloseHandle(file);
}

static void ShowLine(const wchar_t* label, const prg517u_text* a, const prg517u_text* b) {
    wchar_t line[2 * (PRG517U_MAX_COMMAND + 1) + 64];
    int n = 0;
    size_t i;
    while (*label != L'\0') {
        line[n++] = *label++;
    }
    for (i = 0; i < a->length; ++i) {
        line[n++] = (wchar_t)a->chars[i];
    }
    if (b != NULL) {
        line[n++] = L' ';
        line[n++] = L'|';
        line[n++] = L' ';
        for (i = 0; i < b->length; ++i) {
            line[n++] = (wchar_t)b->chars[i];
        }
    }
    line[n] = L'\0';
    SendMessageW(g_list, LB_ADDSTRING, 0, (LPARAM)line);
}

static void OnCommand(HWND window, WPARAM wParam, LPARAM lParam) {
    wchar_t buffer[PRG517U_MAX_COMMAND + 1];
    prg517u_command command;
    prg517u_text raw;
    const UINT length =
        prg517u_receive_command(window, wParam, lParam, buffer, PRG517U_MAX_COMMAND + 1);
    AppendLog(buffer, (int)length);
    if (prg517u_parse_received(buffer, length, &command) && command.verb == PRG517U_VERB_OPEN) {
        ShowLine(L"open: ", &command.path, NULL);
    } else if (command.verb == PRG517U_VERB_USBCONNECT) {
        ShowLine(L"usbconnect: ", &command.deviceText, &command.path);
    } else {
        raw.chars = (const prg517u_char*)(const void*)buffer;
        raw.length = length;
        ShowLine(L"unknown: ", &raw, NULL);
    }
}

/* The window the agent looks for, with the list of the commands received. */
static HWND CreateMainWindow(int show) {
    HWND window = CreateWindowExW(0, g_className, g_title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 520, 240, NULL, NULL, g_instance, NULL);
    if (window != NULL) {
        ShowWindow(window, show);
        UpdateWindow(window);
    }
    return window;
}

static LRESULT CALLBACK SampleProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    RECT client;
    switch (message) {
        case WM_CREATE:
            if (((LPCREATESTRUCTW)lParam)->hwndParent == HWND_MESSAGE) {
                return 0; /* the stand-in of a program still coming up */
            }
            g_list = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                                     WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 0,
                                     0, 0, 0, window, (HMENU)(INT_PTR)SAMPLE_LIST_ID,
                                     ((LPCREATESTRUCTW)lParam)->hInstance, NULL);
            return g_list ? 0 : -1;
        case WM_SIZE:
            GetClientRect(window, &client);
            MoveWindow(g_list, 0, 0, client.right, client.bottom, TRUE);
            return 0;
        case PRG517U_MSG_COMMAND:
            /* A message of another sender is no command: nothing is shown or logged. */
            if (prg517u_is_agent_command(wParam, lParam)) {
                OnCommand(window, wParam, lParam);
            }
            return 0;
        case WM_TIMER:
            KillTimer(window, SAMPLE_SHOW_TIMER);
            if (g_main == NULL && (g_main = CreateMainWindow(SW_SHOWNORMAL)) == NULL) {
                PostQuitMessage(1);
            }
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show) {
    int argc = 0;
    int i;
    int showAfter = 0; /* seconds; -1: never */
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    MSG msg;
    (void)previous;
    (void)commandLine;
    g_instance = instance;
    for (i = 1; argv != NULL && i + 1 < argc; ++i) {
        if (lstrcmpiW(argv[i], L"/class") == 0) {
            g_className = argv[++i];
        } else if (lstrcmpiW(argv[i], L"/log") == 0) {
            g_logPath = argv[++i];
        } else if (lstrcmpiW(argv[i], L"/show-after") == 0) {
            ++i;
            showAfter = lstrcmpiW(argv[i], L"never") == 0 ? -1 : _wtoi(argv[i]);
        }
    }
    if (!prg517u_register_class(instance, g_className, SampleProc, NULL)) {
        return 1;
    }
    lstrcpynW(g_title, L"Flinkwerk sample target - ", 100);
    lstrcatW(g_title, g_className);
    if (showAfter == 0) {
        if ((g_main = CreateMainWindow(show)) == NULL) {
            return 1;
        }
    } else {
        WNDCLASSW pendingClass;
        HWND pending;
        lstrcpynW(g_pendingClass, g_className, 200);
        lstrcatW(g_pendingClass, L" (coming up)");
        ZeroMemory(&pendingClass, sizeof pendingClass);
        pendingClass.lpfnWndProc = SampleProc;
        pendingClass.hInstance = instance;
        pendingClass.lpszClassName = g_pendingClass;
        pending = RegisterClassW(&pendingClass)
                      ? CreateWindowExW(0, g_pendingClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL,
                                        instance, NULL)
                      : NULL;
        if (pending == NULL) {
            return 1;
        }
        if (showAfter > 0) {
            SetTimer(pending, SAMPLE_SHOW_TIMER, (UINT)showAfter * 1000u, NULL);
        }
    }
    while (GetMessageW(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    LocalFree(argv);
    return (int)msg.wParam;
}
