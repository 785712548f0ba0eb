#pragma once
// The tests' own Win32 windows and helpers: a host-like parent window that records the keys it is
// sent, the thread's message loop pumped for a while or until something holds, the messages a window
// was given, and a window's pixels read back through its device context.

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvella::test {

// The private X server has no window manager, and wine waits two seconds at every top-level window
// it destroys or hides for one to withdraw it. Wine's own setting for this program (in the wine
// prefix's registry, under the program's name) lets it skip that; it is read when the program opens
// its first window.
inline bool no_window_manager_here() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring program(path);
    program.erase(0, program.find_last_of(L"\\/") + 1);
    const std::wstring key = L"Software\\Wine\\AppDefaults\\" + program + L"\\X11 Driver";
    static const wchar_t NO[] = L"N";
    return RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"Managed", REG_SZ, NO, sizeof NO) ==
           ERROR_SUCCESS;
}
inline const bool WINE_WITHOUT_WINDOW_MANAGER = no_window_manager_here();

// A top-level popup window of the test's own, standing for a host's window.
class TestParentWindow {
  public:
    TestParentWindow(int width, int height, int x = 0, int y = 0) {
        static const ATOM CLASS = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = procedure;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
            wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
            wc.lpszClassName = L"ORVELLA test parent";
            return RegisterClassExW(&wc);
        }();
        window_ = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(CLASS)),
                                  L"test host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, x, y, width, height,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), this);
        if (window_ == nullptr) throw std::runtime_error("the test's parent window was not created");
    }
    ~TestParentWindow() {
        if (IsWindow(window_)) DestroyWindow(window_);
    }
    TestParentWindow(const TestParentWindow&) = delete;
    TestParentWindow& operator=(const TestParentWindow&) = delete;

    HWND hwnd() const { return window_; }
    void destroy() { DestroyWindow(window_); }

    // The child windows right below this one.
    std::vector<HWND> children() const {
        std::vector<HWND> found;
        for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT))
            found.push_back(child);
        return found;
    }

    // Key messages that reached this window (virtual keys of WM_KEYDOWN and WM_KEYUP).
    std::vector<WPARAM> keys;

  private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == WM_NCCREATE)
            SetWindowLongPtrW(
                window, GWLP_USERDATA,
                reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
        auto* self = reinterpret_cast<TestParentWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self != nullptr && (message == WM_KEYDOWN || message == WM_KEYUP)) {
            self->keys.push_back(wparam);
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    HWND window_ = nullptr;
};

// Runs this thread's message loop, as a host does, until `done` holds or `limit` passes.
inline bool pump_messages_until(const std::function<bool()>& done,
                                std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

inline void pump_messages_for(std::chrono::milliseconds span) {
    pump_messages_until([] { return false; }, span);
}

// The messages this thread takes from its queue for one window, while this lives, seen through a message
// hook: a test waits until its input has reached the window, never for a while in the hope that it has.
class TakenMessages {
  public:
    explicit TakenMessages(HWND window) : window_(window) {
        current() = this;
        hook_ = SetWindowsHookExW(WH_GETMESSAGE, &seen, nullptr, GetCurrentThreadId());
        if (hook_ == nullptr) throw std::runtime_error("no message hook");
    }
    ~TakenMessages() {
        UnhookWindowsHookEx(hook_);
        current() = nullptr;
    }
    TakenMessages(const TakenMessages&) = delete;
    TakenMessages& operator=(const TakenMessages&) = delete;

    // How many `message`s were taken; with `lparam`, only those that carried it.
    std::size_t count(UINT message, std::optional<LPARAM> lparam = std::nullopt) const {
        std::size_t n = 0;
        for (const MSG& m : taken_) n += m.message == message && (!lparam || m.lParam == *lparam) ? 1 : 0;
        return n;
    }

  private:
    static TakenMessages*& current() {
        static TakenMessages* instance = nullptr;
        return instance;
    }
    static LRESULT CALLBACK seen(int code, WPARAM removed, LPARAM lparam) {
        const MSG& message = *reinterpret_cast<const MSG*>(lparam);
        TakenMessages* self = current();
        if (code == HC_ACTION && removed == PM_REMOVE && self != nullptr && message.hwnd == self->window_)
            self->taken_.push_back(message);
        return CallNextHookEx(nullptr, code, removed, lparam);
    }

    HWND window_;
    HHOOK hook_ = nullptr;
    std::vector<MSG> taken_;
};

// The window's client area as 0x00RRGGBB words, rows top to bottom.
inline std::vector<std::uint32_t> window_pixels(HWND window, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(window);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    std::vector<std::uint32_t> words(
        static_cast<const std::uint32_t*>(bits),
        static_cast<const std::uint32_t*>(bits) + static_cast<std::size_t>(width) * height);
    for (auto& w : words) w &= 0xFFFFFFu;
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    ReleaseDC(window, screen);
    return words;
}

// The client size of a window.
inline std::pair<int, int> client_size(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return {r.right - r.left, r.bottom - r.top};
}

}  // namespace orvella::test
