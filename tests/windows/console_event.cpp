// Sends a console control event to every running process of one program, the way the console does it:
// by starting kernel32's CtrlRoutine on a new thread in each of them. Under wine, where the console of a
// program started from a Unix shell delivers no Ctrl-Break, this is how the tests press it.
//
// Usage: console_event.exe c|break PROGRAM   exits 0 when at least one process was reached. PROGRAM is a
// file name (every process of that name) or a full path (only processes of that very file).

#include <windows.h>
//
#include <tlhelp32.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3 || (std::wcscmp(argv[1], L"c") != 0 && std::wcscmp(argv[1], L"break") != 0)) {
        std::fputs("usage: console_event.exe c|break PROGRAM.exe\n", stderr);
        return 2;
    }
    const DWORD event = std::wcscmp(argv[1], L"c") == 0 ? CTRL_C_EVENT : CTRL_BREAK_EVENT;
    const auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CtrlRoutine")));
    if (routine == nullptr) {
        std::fputs("console_event: kernel32 has no CtrlRoutine\n", stderr);
        return 1;
    }
    const bool by_path = std::wcschr(argv[2], L'\\') != nullptr;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    int reached = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (!by_path && _wcsicmp(entry.szExeFile, argv[2]) != 0) continue;
        HANDLE process = OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION |
                                         PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_VM_READ,
                                     FALSE, entry.th32ProcessID);
        if (process == nullptr) continue;
        wchar_t image[MAX_PATH];
        DWORD length = MAX_PATH;
        if (by_path &&
            (!QueryFullProcessImageNameW(process, 0, image, &length) || _wcsicmp(image, argv[2]) != 0)) {
            CloseHandle(process);
            continue;
        }
        HANDLE thread = CreateRemoteThread(
            process, nullptr, 0, routine, reinterpret_cast<void*>(static_cast<ULONG_PTR>(event)), 0, nullptr);
        if (thread != nullptr) {
            ++reached;
            CloseHandle(thread);
        }
        CloseHandle(process);
    }
    CloseHandle(snapshot);
    return reached > 0 ? 0 : 1;
}
