// Input through the X server itself, for the window tests on the virtual display: a click and
// a key press go to the X server through its test extension, which sends them to the window
// under the pointer and the window holding the keyboard focus, as a real mouse and keyboard
// would. Qt's own test events do not pass the window system, so they cannot show where the
// server sends the keys. The libraries are loaded at run time; without them (or without an
// X display) the input is not available.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyCombination>
#include <QPoint>

#include <dlfcn.h>

#include <array>
#include <utility>

namespace trevix::test {

class XInput {
public:
    XInput() {
        x11_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        xtst_ = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (x11_ == nullptr || xtst_ == nullptr)
            return;
        open_ = reinterpret_cast<OpenDisplay>(dlsym(x11_, "XOpenDisplay"));
        close_ = reinterpret_cast<CloseDisplay>(dlsym(x11_, "XCloseDisplay"));
        sync_ = reinterpret_cast<Sync>(dlsym(x11_, "XSync"));
        keycode_ = reinterpret_cast<KeysymToKeycode>(dlsym(x11_, "XKeysymToKeycode"));
        motion_ = reinterpret_cast<FakeMotion>(dlsym(xtst_, "XTestFakeMotionEvent"));
        button_ = reinterpret_cast<FakeButton>(dlsym(xtst_, "XTestFakeButtonEvent"));
        key_ = reinterpret_cast<FakeKey>(dlsym(xtst_, "XTestFakeKeyEvent"));
        if (open_ && close_ && sync_ && keycode_ && motion_ && button_ && key_)
            display_ = open_(nullptr);
    }
    ~XInput() {
        if (display_ != nullptr)
            close_(display_);
        // The libraries stay loaded: Qt's own connection may share them.
    }
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    bool Available() const { return display_ != nullptr; }

    // A left click at a point of the screen (global coordinates).
    void Click(QPoint global) {
        motion_(display_, -1, global.x(), global.y(), 0);
        button_(display_, 1, 1, 0);
        button_(display_, 1, 0, 0);
        Deliver();
    }

    // Presses and releases a key with its modifiers; false for a key this helper cannot name.
    bool Press(QKeyCombination keys) {
        const unsigned long symbol = KeySymbol(keys.key());
        if (symbol == 0)
            return false;
        std::array<unsigned long, 3> modifiers{};
        std::size_t count = 0;
        if (keys.keyboardModifiers() & Qt::ControlModifier)
            modifiers[count++] = 0xffe3; // Control_L
        if (keys.keyboardModifiers() & Qt::ShiftModifier)
            modifiers[count++] = 0xffe1; // Shift_L
        if (keys.keyboardModifiers() & Qt::AltModifier)
            modifiers[count++] = 0xffe9; // Alt_L
        for (std::size_t i = 0; i < count; ++i)
            key_(display_, keycode_(display_, modifiers[i]), 1, 0);
        const unsigned code = keycode_(display_, symbol);
        key_(display_, code, 1, 0);
        key_(display_, code, 0, 0);
        for (std::size_t i = count; i > 0; --i)
            key_(display_, keycode_(display_, modifiers[i - 1]), 0, 0);
        Deliver();
        return code != 0;
    }

private:
    using Display = void;
    using OpenDisplay = Display* (*)(const char*);
    using CloseDisplay = int (*)(Display*);
    using Sync = int (*)(Display*, int);
    using KeysymToKeycode = unsigned char (*)(Display*, unsigned long);
    using FakeMotion = int (*)(Display*, int, int, int, unsigned long);
    using FakeButton = int (*)(Display*, unsigned, int, unsigned long);
    using FakeKey = int (*)(Display*, unsigned, int, unsigned long);

    static unsigned long KeySymbol(Qt::Key key) {
        if ((key >= Qt::Key_A && key <= Qt::Key_Z))
            return static_cast<unsigned long>(key) + 0x20; // lower-case letters
        if ((key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Space)
            return static_cast<unsigned long>(key);
        static constexpr std::array<std::pair<Qt::Key, unsigned long>, 5> kNamed = {{
            {Qt::Key_Left, 0xff51},
            {Qt::Key_Right, 0xff53},
            {Qt::Key_Return, 0xff0d},
            {Qt::Key_Enter, 0xff8d},
            {Qt::Key_F1, 0xffbe},
        }};
        for (const auto& [named, symbol] : kNamed)
            if (named == key)
                return symbol;
        return 0;
    }

    // Waits until the server has taken the input, then lets Qt read and deliver it.
    void Deliver() {
        sync_(display_, 0);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    void* x11_ = nullptr;
    void* xtst_ = nullptr;
    Display* display_ = nullptr;
    OpenDisplay open_ = nullptr;
    CloseDisplay close_ = nullptr;
    Sync sync_ = nullptr;
    KeysymToKeycode keycode_ = nullptr;
    FakeMotion motion_ = nullptr;
    FakeButton button_ = nullptr;
    FakeKey key_ = nullptr;
};

} // namespace trevix::test
