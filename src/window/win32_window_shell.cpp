#include "window/win32_window_shell.h"

#include <windowsx.h>

#include <mutex>
#include <string>
#include <utility>

#include "system/utf16.h"
#include "window/win32_keys.h"
#include "window/win32_surface.h"

namespace orvella {

const WindowSystem WINDOW_SYSTEM = {"win32", false};

std::unique_ptr<PlatformWindow> PlatformWindow::open(const WindowOptions& options,
                                                     const HandlerFactory& build, std::string* error) {
    return Win32WindowShell::open(options, build, error);
}

namespace {

constexpr UINT_PTR TICK_TIMER = 1;

// The window class belongs to the module this code is linked into (the plug-in DLL or the program),
// under a name of its own, so that two copies of the plug-in in one host never share a window
// procedure. Registered while any of its windows exist.
std::mutex class_mutex;
int class_users = 0;

HINSTANCE this_module() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&this_module), &module);
    return module;
}

const std::wstring& class_name() {
    static const std::wstring name =
        L"ORVELLA.Window." + std::to_wstring(reinterpret_cast<std::uintptr_t>(this_module()));
    return name;
}

bool use_class(WNDPROC procedure) {
    const std::lock_guard lock(class_mutex);
    if (class_users == 0) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = procedure;
        wc.hInstance = this_module();
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.lpszClassName = class_name().c_str();
        // No CS_DBLCLKS: a second click is a press of its own, and no background brush: every pixel
        // is ours.
        if (RegisterClassExW(&wc) == 0) return false;
    }
    ++class_users;
    return true;
}

void release_class() {
    const std::lock_guard lock(class_mutex);
    if (--class_users == 0) UnregisterClassW(class_name().c_str(), this_module());
}

HWND hwnd_of(NativeHandle window) {
    return reinterpret_cast<HWND>(window);
}

NativeHandle handle_of(HWND window) {
    return reinterpret_cast<NativeHandle>(window);
}

bool is_down(int virtual_key) {
    return (GetKeyState(virtual_key) & 0x8000) != 0;
}

}  // namespace

std::unique_ptr<Win32WindowShell> Win32WindowShell::open(const WindowOptions& options,
                                                         const HandlerFactory& build, std::string* error) {
    std::unique_ptr<Win32WindowShell> shell(new Win32WindowShell());
    if (!shell->open_window(options, build, error)) return nullptr;
    return shell;
}

void Win32WindowShell::show() {
    ShowWindow(window_, SW_SHOW);
    SetTimer(window_, TICK_TIMER, static_cast<UINT>(TICK_INTERVAL.count()), nullptr);
    UpdateWindow(window_);  // the first frame at once
}

bool Win32WindowShell::create(const WindowOptions& options, std::string& error) {
    const bool embedded = options.parent.kind == WindowParent::Kind::Embedded;
    if (embedded) {
        parent_ = hwnd_of(options.parent.handle);
        if (!IsWindow(parent_)) {
            error = "the parent window does not exist";
            return false;
        }
    }
    if (!use_class(window_proc)) {
        error = "the window class could not be registered";
        return false;
    }
    class_registered_ = true;

    // A top-level window has a fixed client area: a caption and a close box, no sizing border.
    const DWORD style = embedded ? WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN
                                 : WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    RECT frame{0, 0, static_cast<LONG>(physical_width_), static_cast<LONG>(physical_height_)};
    int x = 0, y = 0;
    if (!embedded) {
        AdjustWindowRectEx(&frame, style, FALSE, 0);
        x = y = CW_USEDEFAULT;
    }
    const std::wstring title = to_utf16(options.title);
    const HWND created =
        CreateWindowExW(0, class_name().c_str(), title.c_str(), style, x, y, frame.right - frame.left,
                        frame.bottom - frame.top, parent_, nullptr, this_module(), this);
    if (created == nullptr) {
        error = "CreateWindowExW failed (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    window_ = created;
    open_ = true;
    return true;
}

Win32WindowShell::~Win32WindowShell() {
    close();
    handler_.reset();
    if (class_registered_) release_class();
}

NativeHandle Win32WindowShell::native_handle() const {
    return open_ ? handle_of(window_) : 0;
}

void Win32WindowShell::set_visible(bool visible) {
    check_thread();
    if (open_) ShowWindow(window_, visible ? SW_SHOW : SW_HIDE);
}

void Win32WindowShell::end_window(bool window_gone) {
    if (!window_gone) {
        KillTimer(window_, TICK_TIMER);
        DestroyWindow(window_);
    }
}

void Win32WindowShell::dispatch() {
    check_thread();
    if (!open_) return;
    if (close_if_asked()) return;
    MSG message;
    while (open_ && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Not ours to take: leave it for the loop that asked for it.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Win32WindowShell::tick() {
    dispatch();
    if (!open_) return;
    frame_tick();
    finish_requests();
}

void Win32WindowShell::run(const std::function<void()>& after_tick) {
    check_thread();
    const std::function<void()>* outer_duty = run_duty_;
    run_duty_ = after_tick ? &after_tick : nullptr;
    HANDLE wake = wake_->handle();
    while (open_) {
        const DWORD woke = MsgWaitForMultipleObjectsEx(1, &wake, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke == WAIT_OBJECT_0 && close_if_asked()) break;
        MSG message;
        while (open_ && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                close();
                break;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    run_duty_ = outer_duty;
}

void Win32WindowShell::on_timer() {
    if (close_if_asked()) return;
    // A hidden window (or one whose host window is hidden) is not drawn; the host's duty still runs.
    if (IsWindowVisible(window_)) frame_tick();
    finish_requests();
    const std::function<void()>& duty = run_duty_ != nullptr ? *run_duty_ : after_tick_;
    if (open_ && duty) duty();
}

LRESULT CALLBACK Win32WindowShell::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* shell =
            static_cast<Win32WindowShell*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(shell));
        shell->window_ = window;
    }
    auto* shell = reinterpret_cast<Win32WindowShell*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    if (shell == nullptr) return DefWindowProcW(window, message, wparam, lparam);
    return shell->handle(message, wparam, lparam);
}

LRESULT Win32WindowShell::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_TIMER:
            if (wparam != TICK_TIMER) break;
            if (open_) on_timer();
            return 0;
        case WM_PAINT:
            if (open_) deliver(RepaintRequest{});
            // Whatever was drawn, the region is done; a frame without pixels waits for the next tick.
            ValidateRect(window_, nullptr);
            finish_requests();
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_SIZE:
            if (wparam != SIZE_MINIMIZED) report_size(LOWORD(lparam), HIWORD(lparam));
            return 0;
        case WM_MOUSEMOVE:
            pointer_at(lparam);
            finish_requests();
            return 0;
        case WM_MOUSELEAVE:
            tracking_leave_ = false;
            deliver(PointerLeave{});
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            button(lparam, MouseButton::Left, message == WM_LBUTTONDOWN);
            return 0;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
            button(lparam, MouseButton::Middle, message == WM_MBUTTONDOWN);
            return 0;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            button(lparam, MouseButton::Right, message == WM_RBUTTONDOWN);
            return 0;
        case WM_XBUTTONDOWN:
        case WM_XBUTTONUP:
            button(lparam, GET_XBUTTON_WPARAM(wparam) == XBUTTON1 ? MouseButton::Back : MouseButton::Forward,
                   message == WM_XBUTTONDOWN);
            return TRUE;
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL: {
            // 120 units a line (WHEEL_DELTA); positive is away from the user, or to the right.
            const float lines = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wparam)) / WHEEL_DELTA;
            WheelTurn turn{WheelTurn::Unit::Lines, 0.0f, 0.0f, current_modifiers()};
            (message == WM_MOUSEWHEEL ? turn.y : turn.x) = lines;
            deliver(turn);
            finish_requests();
            return 0;
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP:
            return handle_key(message, wparam, lparam);
        case WM_CHAR:
        case WM_SYSCHAR:
        case WM_DEADCHAR:
        case WM_SYSDEADCHAR:
            // Characters are taken with the press that made them; strays are ours only while every
            // key is.
            if (wants_all_keys_) return 0;
            return pass_key_on(message, wparam, lparam);
        case WM_GETDLGCODE:
            // A dialog host leaves Enter, Escape and Tab to us while the window claims every key.
            if (wants_all_keys_) return DLGC_WANTALLKEYS;
            break;
        case WM_SETFOCUS:
            deliver(FocusGain{});
            return 0;
        case WM_KILLFOCUS:
            deliver(FocusLoss{});
            return 0;
        case WM_CLOSE:
            close();
            return 0;
        case WM_DESTROY:
            // The host destroyed its window and ours with it (or close() is under way).
            shut_down(true);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wparam, lparam);
}

void Win32WindowShell::pointer_at(LPARAM lparam) {
    const int x = GET_X_LPARAM(lparam), y = GET_Y_LPARAM(lparam);
    if (!tracking_leave_) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window_, 0};
        tracking_leave_ = TrackMouseEvent(&track) != FALSE;
        deliver(PointerEnter{});
        if (!open_) return;
    }
    report_pointer_if_moved(x, y, current_modifiers());
}

void Win32WindowShell::button(LPARAM lparam, MouseButton which, bool pressed) {
    // Presses carry no position of their own for the handler; make sure it has this one.
    pointer_at(lparam);
    if (!open_) return;
    const std::uint32_t modifiers = current_modifiers();
    if (pressed) {
        // The pointer stays with us until the last button is released, wherever it goes.
        if (GetCapture() != window_) SetCapture(window_);
        deliver(ButtonDown{which, modifiers});
    } else {
        deliver(ButtonUp{which, modifiers});
        if (open_ && !any_button_down() && GetCapture() == window_) ReleaseCapture();
    }
    finish_requests();
}

LRESULT Win32WindowShell::handle_key(UINT message, WPARAM wparam, LPARAM lparam) {
    // Keys are ours only while the handler wants all of them; otherwise they go on to the host's
    // window, as if we had never had the focus.
    if (!wants_all_keys_ || !open_) return pass_key_on(message, wparam, lparam);
    const bool pressed = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    const auto scan_code = static_cast<unsigned>((lparam >> 16) & 0xFF);
    const bool extended = ((lparam >> 24) & 1) != 0;
    LogicalKey key;
    if (std::string name = named_virtual_key(static_cast<unsigned>(wparam)); !name.empty())
        key = {LogicalKey::Kind::Named, std::move(name)};
    if (pressed) {
        // The characters the message loop's TranslateMessage made of this press wait in the queue:
        // they are the text it types (control characters included, as on X11). A named key's
        // character (Enter's carriage return, ...) is taken too, so that it arrives nowhere else.
        std::wstring typed;
        MSG character;
        while (typed.size() < 2 &&
               (PeekMessageW(&character, window_, WM_CHAR, WM_DEADCHAR, PM_REMOVE) ||
                PeekMessageW(&character, window_, WM_SYSCHAR, WM_SYSDEADCHAR, PM_REMOVE))) {
            if (character.message == WM_DEADCHAR || character.message == WM_SYSDEADCHAR) break;
            typed.push_back(static_cast<wchar_t>(character.wParam));
            if (!IS_HIGH_SURROGATE(typed.back())) break;
        }
        if (key.kind != LogicalKey::Kind::Named && !typed.empty())
            key = {LogicalKey::Kind::Text, to_utf8(typed)};
    }
    if (key.kind == LogicalKey::Kind::Unidentified) key.value = "Unidentified";
    std::string code = scan_code_name(scan_code, extended);
    const std::uint32_t modifiers = current_modifiers();
    if (pressed) {
        deliver(KeyPress{std::move(key), std::move(code), modifiers});
    } else {
        deliver(KeyRelease{std::move(key), std::move(code), modifiers});
    }
    finish_requests();
    return 0;
}

LRESULT Win32WindowShell::pass_key_on(UINT message, WPARAM wparam, LPARAM lparam) {
    if (parent_ != nullptr && IsWindow(parent_)) return SendMessageW(parent_, message, wparam, lparam);
    return DefWindowProcW(window_, message, wparam, lparam);
}

bool Win32WindowShell::has_capture() const {
    return open_ && GetCapture() == window_;
}

bool Win32WindowShell::any_button_down() const {
    return is_down(VK_LBUTTON) || is_down(VK_RBUTTON) || is_down(VK_MBUTTON) || is_down(VK_XBUTTON1) ||
           is_down(VK_XBUTTON2);
}

void Win32WindowShell::release_capture() {
    ReleaseCapture();
}

KeyboardFocus Win32WindowShell::keyboard_focus() {
    return KeyboardFocus::on(handle_of(GetFocus()));
}

void Win32WindowShell::set_keyboard_focus(const KeyboardFocus& focus) {
    if (focus.kind == KeyboardFocus::Kind::Window && focus.window != 0) SetFocus(hwnd_of(focus.window));
}

bool Win32WindowShell::window_exists(NativeHandle window) {
    return window != 0 && IsWindow(hwnd_of(window));
}

NativeHandle Win32WindowShell::parent_of(NativeHandle window) {
    return window != 0 ? handle_of(GetParent(hwnd_of(window))) : 0;
}

std::unique_ptr<PresenterSurface> Win32WindowShell::bind_surface() {
    if (!open_) return nullptr;
    // A window without a device context cannot be presented to ("Device Context is null").
    HDC dc = GetDC(window_);
    if (dc == nullptr) return nullptr;
    ReleaseDC(window_, dc);
    return std::make_unique<Win32Surface>(window_);
}

}  // namespace orvella
