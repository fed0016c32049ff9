// The window host: the real-time host's front end on SDL2.
// - It shows the composed screen scaled by whole numbers with sharp pixels, or to fill the window,
//   or at 4:3, with the sharp-bilinear filter.
// - The English legend shows under it; F11 hides and shows it.
// - It feeds the window's keys, typed text and mouse to the machine as the user's input.
// - The desktop's pointer shows only where the program's does not stand for it.
// - It sounds the beep and saves F12 screenshots to the pictures folder.
// - It runs in real time: the machine's waits sleep until input or the deadline.
#include "host/window/window_host.h"

#include "host/realtime/realtime_host.h"

#include "common/icon.h"
#include "common/sjis.h"
#include "host/run/messages.h"
#include "host/window/audio.h"
#include "host/window/input_map.h"
#include "host/window_support/frame_scaling.h"
#include "host/window_support/legend.h"
#include "host/window_support/pictures_dir.h"
#include "host/window_support/window_geometry.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <time.h>
#include <utility>
#include <vector>

namespace host {
namespace {

constexpr uint64_t nsPerMs = 1000000;

// What handling one event did for the machine.
enum class Delivered {
    Nothing,
    Input,  // keys, text or pointer motion: more pending events may follow in the same batch
    Button, // a mouse button changed: the program must see it before the next event is taken
};

// How long the title shows where an F12 screenshot went.
constexpr Uint32 screenshotTitleMs = 2000;

// The starting scale, in drawable pixels for each pixel of the screen.
// - It is the one asked for, in window points, as --scale has always counted.
// - Else it is the largest whose window, legend included, fits the desktop's usable area. Each of
//   the desktop's points is pixelsPerPoint pixels.
// A scale asked for that does not fit is reduced with a warning.
int startScale(const Options& options, int legendHeight, double pixelsPerPoint) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        return options.scale > 0 ? static_cast<int>(options.scale * pixelsPerPoint) : 2;
    if (options.scale <= 0)
        return fittingScale(0, usable.w, usable.h, options.aspect, legendHeight, pixelsPerPoint);
    const int scale = fittingScale(options.scale, usable.w, usable.h, options.aspect, legendHeight);
    if (options.scale > scale)
        std::fprintf(stderr, "vilo: --scale %d does not fit the desktop; using %d\n", options.scale,
                     scale);
    return static_cast<int>(scale * pixelsPerPoint);
}

// Pushed by the screenshot title's timer, from the timer's thread. The title returns.
Uint32 restoreTitleLater(Uint32, void* eventType) {
    SDL_Event event{};
    event.type = static_cast<Uint32>(reinterpret_cast<uintptr_t>(eventType));
    SDL_PushEvent(&event);
    return 0;
}

// Whether the renderer draws on the processor. It does with SDL's software renderer. It does with
// OpenGL through a software rasteriser: Mesa's llvmpipe and softpipe, the ones of virtual machines
// and servers.
bool drawsInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    if (info.flags & SDL_RENDERER_SOFTWARE) return true;
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* name = getString ? getString(GL_RENDERER) : nullptr;
    if (!name) return false;
    const char* text = reinterpret_cast<const char*>(name);
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (std::strstr(text, soft)) return true;
    return false;
}

// The window system's icon for the window: our own drawing at 64 pixels.
void setIcon(SDL_Window* window) {
    constexpr int size = 64;
    static uint32_t pixels[size * size];
    drawIcon(size, pixels);
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels, size, size, 32, size * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

// The longest sleep between looks at the switch-off flag a signal sets.
constexpr uint64_t signalWakeMs = 100;

// After a press, the events behind it wait until the program has taken it: until it next waits
// for input and `pressLeastMs` have passed, or at most `pressHoldMs`. A click whose press and
// release come together (a touchpad's tap, a scripted click) would otherwise reach a program that
// looks at the buttons from time to time as no click at all.
constexpr uint64_t pressLeastMs = 50;
constexpr uint64_t pressHoldMs = 250;
// How often a wait looks whether the events behind a press may go.
constexpr uint64_t pressLookMs = 5;

void sleepNs(uint64_t ns) {
    timespec ts;
    ts.tv_sec = static_cast<time_t>(ns / 1000000000);
    ts.tv_nsec = static_cast<long>(ns % 1000000000);
    nanosleep(&ts, nullptr);
}

class WindowHost : public RealtimeHost {
  public:
    explicit WindowHost(const Options& options) : RealtimeHost(options) {}
    ~WindowHost() override { shutdown(); }

    bool open(std::string& error);

    uint64_t realNow() override;
    void sleepUntil(uint64_t deadline) override;
    void showFrame() override;
    void ring() override { beeper_.beep(SDL_GetTicks64()); }
    // The program waits for input. The sleep that follows may close a silent sound device.
    bool inputIdle() override {
        waitingForInput_ = true;
        if (pressHeld_) pressTaken_ = true;
        return RealtimeHost::inputIdle();
    }

  protected:
    void shutdown() override;

  private:
    // Whether the events behind a press still wait for the program to take it.
    bool holdsAfterPress();
    bool drainEvents();
    Delivered handleEvent(const SDL_Event& event);
    Delivered handleKey(const SDL_KeyboardEvent& key);
    Delivered handleText(const char* utf8);
    Delivered handleButton(const SDL_MouseButtonEvent& button);
    void moveMouse(int windowX, int windowY);
    void render();
    // Without a graphics card, the window's pixels are drawn here, only where the screen changed.
    bool openSurface();
    void drawOnSurface(const ScreenArea& area, bool bars);
    void warpPointer();
    void updateSystemCursor();
    void toggleFullscreen();
    void takeScreenshot();
    // Shift+F12: a clip starts, or the clip being recorded ends into the pictures folder.
    void toggleClip();
    std::string clipPath() const override;
    void clipFinished(const std::string& path) override;
    // Says for a while in the title where a screenshot or a clip went.
    void showSavedTitle(const std::string& what, const std::string& path);
    // The legend's height at scale 1 while it shows, else 0.
    int legendHeightShown() const { return legendShown_ ? legendHeight : 0; }
    // The legend for the message line as it reads now, drawn again when it changed.
    void updateLegend();
    // The legend's picture scaled onto the window's surface (locked), in its place.
    void drawLegendOnSurface(SDL_Surface* surface, const WindowGeometry& g);
    void toggleLegend();
    // The renderer draws the picture through a target texture, at the largest whole-number scale
    // within it. It then scales it with linear filtering to its place. False when that is not
    // possible here.
    bool renderSharp(const SDL_Rect& picture);
    // The window's and the drawable's sizes as they are now, and the picture's place.
    WindowGeometry geometry();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    // The sharp-bilinear filter's whole-number step, and its size.
    SDL_Texture* wholeScaled_ = nullptr;
    int wholeScaledW_ = 0, wholeScaledH_ = 0;
    // The event that restores the title after a screenshot's, and the timer that sends it.
    Uint32 restoreTitleEvent_ = 0;
    SDL_TimerID titleTimer_ = 0;
    Uint32 titleRestoreAt_ = 0; // in SDL ticks: an earlier screenshot's timer is too early

    // The window's surface is drawn on instead of a renderer's texture (no graphics card).
    bool onSurface_ = false;
    Beeper beeper_;
    bool waitingForInput_ = false; // since the program's last wait for input, until a sleep
    bool pressHeld_ = false;       // a press was delivered, and the events behind it wait
    bool pressTaken_ = false;      // the program has waited for input since that press
    uint64_t pressAtMs_ = 0;       // in SDL ticks
    bool started_ = false;         // SDL initialised
    bool fullscreen_ = false;
    int cursorShown_ = -1; // the system cursor's state as last set: -1 not yet
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    // The legend: whether it shows, what it says, its picture at scale 1 and the texture of it.
    bool legendShown_ = true;
    std::vector<uint32_t> legendPixels_ = std::vector<uint32_t>(legendWidth * legendHeight);
    SDL_Texture* legendTexture_ = nullptr;
    std::FILE* legendTrace_ = nullptr; // VILO_LEGEND_TRACE: each legend shown, for tests
};

// The window system takes the title and typed text in the character type of the C library's
// locale.
// - It is the user's. Only LC_CTYPE is taken: numbers keep the C format everywhere.
// - It is C.UTF-8 when the user's is not UTF-8. In the C locale X11 gets the title as Latin-1,
//   and no _NET_WM_NAME at all.
void useUtf8CharacterType() {
    if (std::setlocale(LC_CTYPE, "") && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
        if (std::setlocale(LC_CTYPE, name)) return;
}

// Standard error caught in a temporary file for a while. The display libraries write their
// complaints there while SDL looks for a display. One is libwayland-client's "XDG_RUNTIME_DIR is
// invalid or not set in the environment", as SDL tries for a Wayland display first.
// - When none is found, vilo's own message says so, and the complaints are dropped.
// - When one is found, what they wrote is passed on.
class StderrCatch {
  public:
    StderrCatch() {
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = file_ ? ::dup(STDERR_FILENO) : -1;
        if (saved_ >= 0) ::dup2(::fileno(file_), STDERR_FILENO);
    }
    StderrCatch(const StderrCatch&) = delete;
    StderrCatch& operator=(const StderrCatch&) = delete;
    // Standard error back. With `passOn`, what was caught is written to it.
    void end(bool passOn) {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
            saved_ = -1;
            if (passOn) {
                std::rewind(file_);
                char buffer[512];
                for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;)
                    std::fwrite(buffer, 1, n, stderr);
            }
        }
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }
    ~StderrCatch() { end(false); }

  private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

// Whether SDL can show a window here. Without a display server named in the environment, SDL
// would fall back to a driver that draws nowhere. The program would then run unseen. A driver
// chosen with SDL_VIDEODRIVER is taken as asked.
bool displayReachable() {
    const bool chosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
#if defined(__linux__)
    if (!chosen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
#endif
    useUtf8CharacterType();
    // main catches SIGINT, SIGTERM and SIGHUP itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    StderrCatch complaints;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    if (!chosen && (name == "offscreen" || name == "dummy" || name == "evdev")) {
        SDL_Quit();
        return false;
    }
    complaints.end(true);
    return true;
}

bool WindowHost::open(std::string& error) {
    if (!displayReachable()) {
        error = "no display available; run with --headless to work without a window";
        return false;
    }
    started_ = true;
    // Without sound the beep is silent. That is no reason not to run.
    // Without a sound device the audio libraries write their complaints to standard error. No
    // sound device is not an error here. So they are kept quiet while the device is probed.
    int savedStderr = ::dup(STDERR_FILENO);
    int devNull = ::open("/dev/null", O_WRONLY);
    if (savedStderr >= 0 && devNull >= 0) ::dup2(devNull, STDERR_FILENO);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) beeper_.open();
    if (savedStderr >= 0) {
        ::dup2(savedStderr, STDERR_FILENO);
        ::close(savedStderr);
    }
    if (devNull >= 0) ::close(devNull);

    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // Without a graphics card, OpenGL is Mesa's software rasteriser, which by default wakes a
    // thread per processor for every frame. A frame here is one scaled picture: two threads
    // draw it as fast, for a fifth less processor time. A setting of the user's stands.
    ::setenv("LP_NUM_THREADS", "2", 0);
    legendShown_ = options_.legend < 0 ? !japaneseLocale() : options_.legend == 1;
    if (const char* trace = std::getenv("VILO_LEGEND_TRACE"); trace && *trace)
        legendTrace_ = std::fopen(trace, "w");
    // The window's points are taken for pixels until the drawable says how many pixels a point
    // has. The size is then made again from that.
    int scale = startScale(options_, legendHeightShown(), 1.0);
    fullscreen_ = options_.fullscreen;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int startW = 0;
    int startH = 0;
    windowSizeFor(scale, options_.aspect, legendHeightShown(), 1.0, startW, startH);
    window_ = SDL_CreateWindow(windowTitle(options_).c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, startW, startH, flags);
    if (window_) setIcon(window_);
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    // Drawn in software, a renderer scales and sends the whole window for every frame. That costs
    // a good part of a processor while the rubber band follows the mouse. Drawing the changed part
    // only, on the window's own surface, costs little. A renderer chosen with SDL_RENDER_DRIVER is
    // used as asked.
    if (renderer_ && !std::getenv("SDL_RENDER_DRIVER") && drawsInSoftware(renderer_)) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        if (!openSurface()) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    }
    if (renderer_)
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     pc98::screenWidth, pc98::screenHeight);
    if (texture_ && options_.filter == Filter::Linear)
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    if (renderer_)
        legendTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                           SDL_TEXTUREACCESS_STREAMING, legendWidth, legendHeight);
    if ((!texture_ || !legendTexture_) && !onSurface_) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        shutdown();
        return false;
    }
    // On a HiDPI desktop a point is more than a pixel. The default scale is counted in pixels.
    // A scale asked for stays in points, as the window was made.
    if (!fullscreen_) {
        const WindowGeometry g = geometry();
        const double pixelsPerPoint = g.windowW > 0 && g.drawableW > g.windowW
                                          ? static_cast<double>(g.drawableW) / g.windowW
                                          : 1.0;
        if (pixelsPerPoint > 1.0 && options_.scale <= 0) {
            scale = startScale(options_, legendHeightShown(), pixelsPerPoint);
            windowSizeFor(scale, options_.aspect, legendHeightShown(), pixelsPerPoint, startW,
                          startH);
            SDL_SetWindowSize(window_, startW, startH);
            SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
    }
    // Never smaller than the picture (and the legend) at scale 1. Set once the renderer is made.
    // Making an OpenGL renderer makes the window anew, without the limit.
    SDL_SetWindowMinimumSize(window_, pc98::screenWidth,
                             pictureHeight(options_.aspect) + legendHeightShown());
    SDL_ShowWindow(window_);
    if (SDL_InitSubSystem(SDL_INIT_TIMER) == 0) restoreTitleEvent_ = SDL_RegisterEvents(1);
    SDL_StartTextInput();
    // A black picture until the machine presents its first frame.
    if (texture_) SDL_UpdateTexture(texture_, nullptr, shownFrame().pixels, pc98::screenWidth * 4);
    drawLegend(legend(), legendPixels_.data());
    if (legendTexture_)
        SDL_UpdateTexture(legendTexture_, nullptr, legendPixels_.data(), legendWidth * 4);
    render();
    // The machine's time begins now, as it is switched on. The window's first drawing (some
    // milliseconds without a graphics card) is not the machine's.
    start_ = std::chrono::steady_clock::now();
    return true;
}

// The window's surface in the native 32-bit format of the window system. It is not one that SDL
// would itself draw with a renderer.
bool WindowHost::openSurface() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return false;
    const Uint32 format = surface->format->format;
    if (format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888) return false;
    onSurface_ = true;
    return true;
}

// Scales the area of the shown frame into the window's surface and sends those pixels.
// When asked, the black bars around the picture go first.
void WindowHost::drawOnSurface(const ScreenArea& area, bool bars) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || SDL_LockSurface(surface) != 0) return;
    const WindowGeometry g = geometry();
    const PictureRect picture = g.picture;
    if (bars) SDL_FillRect(surface, nullptr, 0);
    const PictureRect target = windowArea(picture, area, options_.filter);
    scaleInto(shownFrame().pixels, picture, target, static_cast<uint32_t*>(surface->pixels),
              surface->pitch / 4, options_.filter);
    if (bars) drawLegendOnSurface(surface, g);
    SDL_UnlockSurface(surface);
    if (bars) {
        SDL_UpdateWindowSurface(window_);
    } else if (target.w > 0 && target.h > 0) {
        const SDL_Rect rect{target.x, target.y, target.w, target.h};
        SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
    }
}

void WindowHost::shutdown() {
    // A clip still being recorded ends with the run.
    finishClip();
    beeper_.close();
    if (titleTimer_) SDL_RemoveTimer(titleTimer_);
    titleTimer_ = 0;
    if (wholeScaled_) SDL_DestroyTexture(wholeScaled_);
    wholeScaled_ = nullptr;
    if (legendTexture_) SDL_DestroyTexture(legendTexture_);
    legendTexture_ = nullptr;
    if (legendTrace_) std::fclose(legendTrace_);
    legendTrace_ = nullptr;
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    if (started_) SDL_Quit();
    started_ = false;
}

uint64_t WindowHost::realNow() {
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
}

void WindowHost::sleepUntil(uint64_t deadline) {
    struct EndsTheInputWait {
        bool& waiting;
        ~EndsTheInputWait() { waiting = false; }
    } endsTheInputWait{waitingForInput_};
    for (;;) {
        if (drainEvents() || pc98::switchedOff()) return;
        const uint64_t t = realNow();
        if (t >= deadline) return;
        const uint64_t rest = deadline - t;
        if (rest < nsPerMs) {
            sleepNs(rest);
            return;
        }
        if (holdsAfterPress()) { // the events stay queued, in their order
            sleepNs(std::min(rest, pressLookMs * nsPerMs));
            continue;
        }
        // A beep that ends during the sleep pauses the sound device when it ends. A device
        // silent for a second is closed while the program waits for input.
        uint64_t timeoutMs = rest / nsPerMs;
        const int64_t toneMs = beeper_.settle(SDL_GetTicks64(), waitingForInput_);
        if (toneMs >= 0) timeoutMs = std::min(timeoutMs, static_cast<uint64_t>(toneMs) + 1);
        // A signal only sets the switch-off flag. The loop sees it within this time.
        timeoutMs = std::min(timeoutMs, signalWakeMs);
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, static_cast<int>(timeoutMs))) continue;
        const Delivered d = handleEvent(event);
        endInputBatch();
        if (d != Delivered::Nothing) return;
    }
}

// Only a frame that differs from the one shown is uploaded. A program may wait, or draw and remove
// the same line at every poll. It then costs a look at the bytes it wrote.
void WindowHost::showFrame() {
    const bool newFrame = takeNewFrame();
    updateLegend();
    if (newFrame) {
        if (onSurface_) {
            drawOnSurface(changedArea(previousFrame().pixels, shownFrame().pixels), false);
        } else {
            SDL_UpdateTexture(texture_, nullptr, shownFrame().pixels, pc98::screenWidth * 4);
            render();
        }
    }
    drainEvents();
    beeper_.settle(SDL_GetTicks64(), false);
    warpPointer();
    updateSystemCursor();
}

bool WindowHost::holdsAfterPress() {
    if (!pressHeld_) return false;
    const uint64_t held = SDL_GetTicks64() - pressAtMs_;
    if ((pressTaken_ && held >= pressLeastMs) || held >= pressHoldMs) pressHeld_ = false;
    return pressHeld_;
}

// Handles the pending events without waiting. Stops after a mouse button. So a click's press and
// release reach the program one at a time. After a press, nothing more is handled until the
// program has taken it. True when input was delivered.
bool WindowHost::drainEvents() {
    if (holdsAfterPress()) return false;
    bool delivered = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        const Delivered d = handleEvent(event);
        if (d != Delivered::Nothing) delivered = true;
        if (d == Delivered::Button) break;
    }
    endInputBatch();
    return delivered;
}

Delivered WindowHost::handleEvent(const SDL_Event& event) {
    if (restoreTitleEvent_ != 0 && event.type == restoreTitleEvent_) {
        if (!SDL_TICKS_PASSED(SDL_GetTicks(), titleRestoreAt_)) return Delivered::Nothing;
        titleTimer_ = 0;
        SDL_SetWindowTitle(window_, windowTitle(options_, playing()).c_str());
        return Delivered::Nothing;
    }
    switch (event.type) {
    case SDL_QUIT: deliverClose(); return Delivered::Input;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            render();
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_ENTER)
            updateSystemCursor();
        return Delivered::Nothing;
    case SDL_KEYDOWN: return handleKey(event.key);
    case SDL_TEXTINPUT: return handleText(event.text.text);
    case SDL_MOUSEMOTION:
        moveMouse(event.motion.x, event.motion.y);
        updateSystemCursor();
        return Delivered::Input;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return handleButton(event.button);
    default: return Delivered::Nothing;
    }
}

// A press over the bars around the picture is not the program's. A release reaches the machine
// wherever the pointer is, for a button it has down.
Delivered WindowHost::handleButton(const SDL_MouseButtonEvent& event) {
    if (event.button != SDL_BUTTON_LEFT && event.button != SDL_BUTTON_RIGHT)
        return Delivered::Nothing;
    const pc98::MouseButton button =
        event.button == SDL_BUTTON_LEFT ? pc98::MouseButton::Left : pc98::MouseButton::Right;
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    if (down && !screenPointAt(geometry(), event.x, event.y).inside) return Delivered::Nothing;
    if (!buttonReaches(button, down)) return Delivered::Nothing;
    moveMouse(event.x, event.y);
    userButton(button, down);
    if (down) {
        pressHeld_ = true;
        pressTaken_ = false;
        pressAtMs_ = SDL_GetTicks64();
    }
    return Delivered::Button;
}

Delivered WindowHost::handleKey(const SDL_KeyboardEvent& key) {
    const KeyAction action = mapKey(key.keysym.sym, key.keysym.mod);
    switch (action.kind) {
    case KeyAction::Kind::None: return Delivered::Nothing;
    case KeyAction::Kind::Key: userKey(action.key); return Delivered::Input;
    case KeyAction::Kind::Ctrl: userCtrl(action.letter, action.shift); return Delivered::Input;
    case KeyAction::Kind::Break: userKey(pc98::Key::Stop); return Delivered::Input;
    case KeyAction::Kind::Screenshot:
        if (!key.repeat) takeScreenshot();
        return Delivered::Nothing;
    case KeyAction::Kind::Clip:
        if (!key.repeat) toggleClip();
        return Delivered::Nothing;
    case KeyAction::Kind::Fullscreen:
        if (!key.repeat) toggleFullscreen();
        return Delivered::Nothing;
    case KeyAction::Kind::Legend:
        if (!key.repeat) toggleLegend();
        return Delivered::Nothing;
    }
    return Delivered::Nothing;
}

// Typed text (an input method's too), one key press for each character.
Delivered WindowHost::handleText(const char* utf8) {
    int unencodable = 0;
    const std::vector<std::string> characters = pc98::sjis::charactersFromUtf8(utf8, unencodable);
    return userText(characters) ? Delivered::Input : Delivered::Nothing;
}

WindowGeometry WindowHost::geometry() {
    int windowW = 0;
    int windowH = 0;
    int drawableW = 0;
    int drawableH = 0;
    SDL_GetWindowSize(window_, &windowW, &windowH);
    if (onSurface_) {
        const SDL_Surface* surface = SDL_GetWindowSurface(window_);
        drawableW = surface ? surface->w : windowW;
        drawableH = surface ? surface->h : windowH;
    } else {
        SDL_GetRendererOutputSize(renderer_, &drawableW, &drawableH);
    }
    return windowGeometry(windowW, windowH, drawableW, drawableH, options_.aspect, options_.fill,
                          legendHeightShown());
}

// Off the picture the machine's pointer stays at the nearest edge.
void WindowHost::moveMouse(int windowX, int windowY) {
    const WindowGeometry g = geometry();
    if (g.windowW <= 0 || g.windowH <= 0 || g.picture.w <= 0 || g.picture.h <= 0) return;
    const ScreenPoint at = screenPointAt(g, windowX, windowY);
    deliverMove(at.x, at.y);
}

void WindowHost::render() {
    if (onSurface_) {
        drawOnSurface(wholeScreen(), true);
        return;
    }
    const WindowGeometry g = geometry();
    const SDL_Rect picture{g.picture.x, g.picture.y, g.picture.w, g.picture.h};
    // The black bars around the picture. A picture that fills the window draws every pixel.
    if (picture.x > 0 || picture.y > 0 || picture.w < g.drawableW || picture.h < g.drawableH) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    if (options_.filter != Filter::Sharp ||
        (picture.w % pc98::screenWidth == 0 && picture.h % pc98::screenHeight == 0) ||
        !renderSharp(picture))
        SDL_RenderCopy(renderer_, texture_, nullptr, &picture);
    if (g.legend.h > 0) {
        const SDL_Rect legend{g.legend.x, g.legend.y, g.legend.w, g.legend.h};
        SDL_RenderCopy(renderer_, legendTexture_, nullptr, &legend);
    }
    SDL_RenderPresent(renderer_);
}

bool WindowHost::renderSharp(const SDL_Rect& picture) {
    const int w = pc98::screenWidth * wholeScaleWithin(picture.w, pc98::screenWidth);
    const int h = pc98::screenHeight * wholeScaleWithin(picture.h, pc98::screenHeight);
    if (!wholeScaled_ || w != wholeScaledW_ || h != wholeScaledH_) {
        if (wholeScaled_) SDL_DestroyTexture(wholeScaled_);
        wholeScaled_ = nullptr;
        if (!SDL_RenderTargetSupported(renderer_)) return false;
        wholeScaled_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!wholeScaled_) return false;
        SDL_SetTextureScaleMode(wholeScaled_, SDL_ScaleModeLinear);
        wholeScaledW_ = w;
        wholeScaledH_ = h;
    }
    if (SDL_SetRenderTarget(renderer_, wholeScaled_) != 0) return false;
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, wholeScaled_, nullptr, &picture);
    return true;
}

// The program set the pointer's position. The system pointer follows while it is over the window.
void WindowHost::warpPointer() {
    int x = 0;
    int y = 0;
    if (!pc98::takePointerWarp(x, y) || SDL_GetMouseFocus() != window_) return;
    const WindowGeometry g = geometry();
    if (g.drawableW <= 0 || g.drawableH <= 0) return;
    int windowX = 0;
    int windowY = 0;
    windowPointOf(g, x, y, windowX, windowY);
    SDL_WarpMouseInWindow(window_, windowX, windowY);
}

// Over the picture, a program that uses the mouse driver has its own pointer, drawn when it shows
// it. So the desktop's pointer hides there. Over the bars, and for a program without the driver,
// it shows.
void WindowHost::updateSystemCursor() {
    bool overPicture = false;
    if (SDL_GetMouseFocus() == window_) {
        int x = 0;
        int y = 0;
        SDL_GetMouseState(&x, &y);
        overPicture = screenPointAt(geometry(), x, y).inside;
    }
    const int wanted = overPicture && pc98::mouseDriverInUse() ? SDL_DISABLE : SDL_ENABLE;
    if (wanted == cursorShown_) return;
    SDL_ShowCursor(wanted);
    cursorShown_ = wanted;
}

// The legend is drawn again when it changed. Each legend that shows is written to the file
// VILO_LEGEND_TRACE names (for tests), its lines joined by " | ".
void WindowHost::updateLegend() {
    const bool changed = followLegend();
    // The title follows the script being played. A screenshot's title stays until its time is up.
    if (takePlayingChange() && !titleTimer_)
        SDL_SetWindowTitle(window_, windowTitle(options_, playing()).c_str());
    if (!changed) return;
    drawLegend(legend(), legendPixels_.data());
    if (legendTrace_) {
        std::string line;
        for (const std::string& l : legend().lines) line += (line.empty() ? "" : " | ") + l;
        std::fprintf(legendTrace_, "%s\n", line.c_str());
        std::fflush(legendTrace_);
    }
    if (legendTexture_)
        SDL_UpdateTexture(legendTexture_, nullptr, legendPixels_.data(), legendWidth * 4);
    if (!legendShown_) return;
    if (onSurface_) {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface || SDL_LockSurface(surface) != 0) return;
        const WindowGeometry g = geometry();
        drawLegendOnSurface(surface, g);
        SDL_UnlockSurface(surface);
        if (g.legend.h > 0) {
            const SDL_Rect rect{g.legend.x, g.legend.y, g.legend.w, g.legend.h};
            SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
        }
        return;
    }
    render();
}

// Each window pixel of the legend takes the legend pixel under its centre.
void WindowHost::drawLegendOnSurface(SDL_Surface* surface, const WindowGeometry& g) {
    const PictureRect& l = g.legend;
    if (l.w <= 0 || l.h <= 0) return;
    auto* pixels = static_cast<uint32_t*>(surface->pixels);
    const int pitch = surface->pitch / 4;
    for (int y = std::max(0, l.y); y < l.y + l.h && y < surface->h; ++y) {
        const int sy = (y - l.y) * legendHeight / l.h;
        for (int x = std::max(0, l.x); x < l.x + l.w && x < surface->w; ++x)
            pixels[y * pitch + x] = legendPixels_[sy * legendWidth + (x - l.x) * legendWidth / l.w];
    }
}

// The legend hidden or shown again. A window that is not fullscreen loses or gains its height at
// the scale the picture has. It may not be made smaller than the picture and what shows under it.
void WindowHost::toggleLegend() {
    const WindowGeometry before = geometry();
    legendShown_ = !legendShown_;
    SDL_SetWindowMinimumSize(window_, pc98::screenWidth,
                             pictureHeight(options_.aspect) + legendHeightShown());
    if (!fullscreen_ && before.drawableH > 0 && before.picture.h > 0) {
        const double scale = static_cast<double>(before.picture.w) / pc98::screenWidth;
        const double pixelsPerPoint = static_cast<double>(before.drawableH) / before.windowH;
        const int change = static_cast<int>(std::lround(legendHeight * scale / pixelsPerPoint));
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        SDL_SetWindowSize(window_, w, legendShown_ ? h + change : std::max(1, h - change));
    }
    render();
    updateSystemCursor();
}

void WindowHost::toggleFullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    render();
}

void WindowHost::takeScreenshot() {
    std::string dir;
    std::string error;
    if (!picturesDir(dir, error)) {
        std::fprintf(stderr, "vilo: screenshot not saved: %s\n", error.c_str());
        return;
    }
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    const std::string path = screenshotPath(dir, local);
    if (!saveScreenshot(path, error)) {
        std::fprintf(stderr, "vilo: screenshot not saved: %s\n", error.c_str());
        return;
    }
    showSavedTitle("screenshot", path);
}

void WindowHost::toggleClip() {
    if (clipping())
        finishClip();
    else
        startClip();
}

std::string WindowHost::clipPath() const {
    std::string dir;
    std::string error;
    if (!picturesDir(dir, error)) {
        std::fprintf(stderr, "vilo: clip not recorded: %s\n", error.c_str());
        return "";
    }
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return screenshotPath(dir, local, ".gif");
}

void WindowHost::clipFinished(const std::string& path) {
    showSavedTitle("clip", path);
}

void WindowHost::showSavedTitle(const std::string& what, const std::string& path) {
    std::printf("vilo: %s saved to %s\n", what.c_str(), path.c_str());
    std::fflush(stdout);
    // For a while the title says so too.
    if (restoreTitleEvent_ == 0 || window_ == nullptr) return;
    const std::string title = "vilo \xe2\x80\x94 " + what + " saved to " + path;
    SDL_SetWindowTitle(window_, title.c_str());
    if (titleTimer_) SDL_RemoveTimer(titleTimer_);
    titleRestoreAt_ = SDL_GetTicks() + screenshotTitleMs;
    titleTimer_ = SDL_AddTimer(screenshotTitleMs, restoreTitleLater,
                               reinterpret_cast<void*>(static_cast<uintptr_t>(restoreTitleEvent_)));
}

} // namespace

std::unique_ptr<RunHost> openWindow(const Options& options, std::string& error) {
    auto host = std::make_unique<WindowHost>(options);
    if (!host->open(error)) return nullptr;
    return host;
}

} // namespace host
