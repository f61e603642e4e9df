/* A sample program for the agent to launch, built with the target-program kit. It shows every
   command it receives in its window and appends each, as UTF-8, one line per command, to a log
   file.

     prg517u_sample.exe [/class NAME] [/log FILE]

   NAME is the window class, which must equal the key of the launcher entry that names this
   program (default "FlinkwerkSample"). */
#ifndef UNICODE
#define UNICODE
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shellapi.h>

#include "prg517u_target.h"

#define SAMPLE_LIST_ID 100

static const wchar_t* g_logPath = NULL;
static HWND g_list = NULL;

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

static LRESULT CALLBACK SampleProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    RECT client;
    switch (message) {
        case WM_CREATE:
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
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show) {
    const wchar_t* className = L"FlinkwerkSample";
    wchar_t title[300];
    int argc = 0;
    int i;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    HWND window;
    MSG msg;
    (void)previous;
    (void)commandLine;
    for (i = 1; argv != NULL && i + 1 < argc; ++i) {
        if (lstrcmpiW(argv[i], L"/class") == 0) {
            className = argv[++i];
        } else if (lstrcmpiW(argv[i], L"/log") == 0) {
            g_logPath = argv[++i];
        }
    }
    if (!prg517u_register_class(instance, className, SampleProc, NULL)) {
        return 1;
    }
    lstrcpynW(title, L"Flinkwerk sample target - ", 100);
    lstrcatW(title, className);
    window = CreateWindowExW(0, className, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                             520, 240, NULL, NULL, instance, NULL);
    if (window == NULL) {
        return 1;
    }
    ShowWindow(window, show);
    UpdateWindow(window);
    while (GetMessageW(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    LocalFree(argv);
    return (int)msg.wParam;
}
