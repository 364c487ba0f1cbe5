// The game window: letterboxed drawing at the output's pixel size, SDL events turned into the
// frame's input, the desktop's own keys, and the window's place remembered between runs.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "platform/pointer_frames.hpp"
#include "platform/sdl/painter.hpp"
#include "platform/sdl/sdl_platform.hpp"

namespace sumfall::platform::sdl {

namespace {

// Our device keys on the keyboard (and the Android keys, where SDL has them).
int key_index(SDL_Keycode key) {
    switch (key) {
        case SDLK_h:
        case SDLK_AC_HOME:
            return static_cast<int>(rt::Key::home);
        case SDLK_m:
        case SDLK_MENU:
            return static_cast<int>(rt::Key::menu);
        case SDLK_BACKSPACE:
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return static_cast<int>(rt::Key::back);
        case SDLK_F1:
            return static_cast<int>(rt::Key::f1);
        case SDLK_F2:
            return static_cast<int>(rt::Key::f2);
        default:
            return -1;
    }
}

// The window's class (X11) and app id (Wayland): the desktop entry's StartupWMClass, by which
// a desktop ties the window to its launcher and icon.
constexpr const char* window_class = "sumfall";

// One notch of the wheel moves the world list as far as a drag of this many view units.
constexpr double wheel_notch = 60;
constexpr int icon_side = 64;
// A remembered window must show at least this much of itself on some display.
constexpr int min_visible = 64;

bool shows_on_a_display(const WindowPlacement& p) {
    const int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) {
        SDL_Rect b;
        if (SDL_GetDisplayUsableBounds(i, &b) != 0 && SDL_GetDisplayBounds(i, &b) != 0) continue;
        const int w = std::min(p.x + p.width, b.x + b.w) - std::max(p.x, b.x);
        const int h = std::min(p.y + p.height, b.y + b.h) - std::max(p.y, b.y);
        if (w >= std::min(min_visible, p.width) && h >= std::min(min_visible, p.height))
            return true;
    }
    return false;
}

// An OpenGL that rasterises on the CPU (llvmpipe, softpipe: a virtual display, a machine
// without a GPU) compiles a shader for every new draw state, which made the first frame cost
// several times a bare window's. SDL's own software renderer draws the same picture without.
bool cpu_rasterised_gl(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !std::strstr(info.name, "opengl"))
        return false;
    using GetString = const unsigned char* (*)(unsigned);
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned gl_renderer = 0x1F01;  // GL_RENDERER
    const auto* name =
        get_string ? reinterpret_cast<const char*>(get_string(gl_renderer)) : nullptr;
    if (!name) return false;
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer"})
        if (std::strstr(name, software)) return true;
    return false;
}

// Without a GPU device node any OpenGL would be rasterised on the CPU: go to the software
// renderer straight away rather than find out by making a GL context first.
bool has_gpu_device() {
#ifdef __linux__
    std::error_code ec;
    if (std::filesystem::exists("/dev/nvidia0", ec)) return true;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().starts_with("renderD")) return true;
    return false;
#else
    return true;
#endif
}

// Whether the environment names a display at all, X11's or Wayland's.
bool display_named() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// SDL falls back to drivers that show nothing when there is no display; a player would get a
// game running unseen. They serve only when asked for by name (SDL_VIDEODRIVER: the tests).
bool shows_windows(const char* driver) {
    if (!driver) return false;
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (asked && *asked) return true;
    return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

// The usable area of the display a placement lies on most (else the first display's).
Area usable_area_of(const WindowPlacement& p) {
    Area best;
    long best_overlap = -1;
    const int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) {
        SDL_Rect b;
        if (SDL_GetDisplayUsableBounds(i, &b) != 0 && SDL_GetDisplayBounds(i, &b) != 0) continue;
        const long w = std::min(p.x + p.width, b.x + b.w) - std::max(p.x, b.x);
        const long h = std::min(p.y + p.height, b.y + b.h) - std::max(p.y, b.y);
        const long overlap = w > 0 && h > 0 ? w * h : 0;
        if (overlap > best_overlap) {
            best_overlap = overlap;
            best = {b.x, b.y, b.w, b.h};
        }
    }
    return best;
}

void set_icon(SDL_Window* window, const std::string& svg) {
    if (svg.empty()) return;
    SDL_RWops* file = SDL_RWFromFile(svg.c_str(), "rb");
    SDL_Surface* icon = file ? IMG_LoadSizedSVG_RW(file, icon_side, icon_side) : nullptr;
    if (file) SDL_RWclose(file);
    if (!icon) {
        std::cerr << "sumfall: missing window icon " << svg << "; the window has none\n";
        return;
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace

WindowPlacement fit_to_display(WindowPlacement p, Area usable) {
    if (usable.width <= 0 || usable.height <= 0) return p;
    if (p.width > usable.width || p.height > usable.height) {
        const int h = std::min(static_cast<int>(usable.height * 0.9),
                               usable.width * view_height / view_width);
        p.height = std::max(h, min_window_height);
        p.width = p.height * view_width / view_height;
    }
    p.width = std::max(p.width, min_window_width);
    p.height = std::max(p.height, min_window_height);
    p.x = std::clamp(p.x, usable.x, std::max(usable.x, usable.x + usable.width - p.width));
    p.y = std::clamp(p.y, usable.y, std::max(usable.y, usable.y + usable.height - p.height));
    return p;
}

void show_error_box(const std::string& title, const std::string& text) {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (asked && (std::strstr(asked, "dummy") || std::strstr(asked, "offscreen"))) return;
    if (!display_named()) return;  // nowhere to show it
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
}

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<Painter> painter;
    bool video_started = false;
    std::string icon_svg;  // set once the first picture is up: no player waits for it
    // The picture on the screen now, and its view: a copy with texts of its own, since the
    // game's next list reuses the storage of this one's texts.
    rt::DrawList shown;
    double shown_x = 0, shown_y = 0;
    bool must_redraw = true;  // resized, uncovered or never drawn
    bool hidden = false, focused = true, fullscreen = false;
    bool screensaver_allowed = true;
    // The place and size last seen in a plain window. The place is the frame's (the window
    // manager's decorations included), which is what a new window is placed by; SDL reports
    // and moves the inside, so the frame's size last seen converts between the two.
    mutable WindowPlacement windowed;
    mutable int frame_left = 0, frame_top = 0;
    std::deque<SDL_Event> early;       // events taken while waiting, for the next pump

    PointerFrames frames;                               // a press is seen at its own point
    PointerAction last{PointerKind::release, 0, 0, 0};  // the newest action seen
    bool down = false;                                  // as of the newest action seen
    bool finger_down = false;
    SDL_FingerID finger = 0;

    ~Impl() {
        painter.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (video_started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    Geometry geometry() const {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        return Geometry::fit(w, h);
    }

    // Window units -> view units, through the output pixels (they differ on high-DPI screens).
    PointerAction at(PointerKind kind, double wx, double wy) const {
        int ww = 1, wh = 1, ow = 1, oh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        const Geometry g = geometry();
        const double pxx = wx * ow / std::max(ww, 1), pxy = wy * oh / std::max(wh, 1);
        return {kind, (pxx - g.left) / g.scale, (pxy - g.top) / g.scale, wy};
    }

    void pointer(const PointerAction& a, rt::InputFrame& in) {
        // Keep strict press / release turns (a release after we let go, mouse and finger).
        if ((a.kind == PointerKind::press && down) || (a.kind == PointerKind::release && !down))
            return;
        last = a;
        if (a.kind != PointerKind::move) down = a.kind == PointerKind::press;
        frames.add(a, in);
    }

    // Place and size are remembered only as the player left them in a plain window.
    void note_placement() const {
        const Uint32 flags = SDL_GetWindowFlags(window);
        if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED |
                     SDL_WINDOW_HIDDEN))
            return;
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0) {
            frame_left = left;
            frame_top = top;
        }
        SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
        windowed.x -= frame_left;
        windowed.y -= frame_top;
        SDL_GetWindowSize(window, &windowed.width, &windowed.height);
    }

    void note_visibility(DesktopSound* sound) {
        hidden = (SDL_GetWindowFlags(window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
        if (sound) sound->set_paused(hidden || !focused);
    }

    bool next_event(SDL_Event& e) {
        if (!early.empty()) {
            e = early.front();
            early.pop_front();
            return true;
        }
        return SDL_PollEvent(&e) != 0;
    }

    void window_event(Uint8 event, rt::InputFrame& in) {
        switch (event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
                let_go(in);
                focused = false;
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                focused = true;
                break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
                must_redraw = true;
                break;
            default:
                break;
        }
    }

    // Touches also arrive as mouse events marked SDL_TOUCH_MOUSEID; the finger events stand
    // for them.
    void mouse(const SDL_Event& e, rt::InputFrame& in) {
        if (e.type == SDL_MOUSEMOTION) {
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                pointer(at(PointerKind::move, e.motion.x, e.motion.y), in);
            return;
        }
        if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) return;
        const PointerKind kind =
            e.type == SDL_MOUSEBUTTONDOWN ? PointerKind::press : PointerKind::release;
        pointer(at(kind, e.button.x, e.button.y), in);
    }

    // One finger drives the pointer; others are ignored until it lifts.
    void finger_event(Uint32 type, const SDL_TouchFingerEvent& f, rt::InputFrame& in) {
        if (type == SDL_FINGERDOWN && !finger_down) {
            finger_down = true;
            finger = f.fingerId;
        } else if (!finger_down || f.fingerId != finger) {
            return;
        }
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        const PointerKind kind = type == SDL_FINGERDOWN ? PointerKind::press
                                 : type == SDL_FINGERUP ? PointerKind::release
                                                        : PointerKind::move;
        if (kind == PointerKind::release) finger_down = false;
        pointer(at(kind, f.x * ww, f.y * wh), in);
    }

    // Window units per view unit, so a drag in window units can be turned into view units.
    double window_scale() const {
        int ww = 1, wh = 1, ow = 1, oh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        return geometry().scale * ww / std::max(ow, 1);
    }

    // A window that loses focus mid-drag never hears the button go up: let go for it.
    void let_go(rt::InputFrame& in) {
        if (!down) return;
        finger_down = false;
        pointer({PointerKind::release, last.x, last.y, last.window_y}, in);
    }
};

Window::Window(const rt::SpriteSet& sprites, std::string asset_dir, WindowSetup setup)
    : impl_(std::make_unique<Impl>()) {
    SDL_SetHint("SDL_VIDEO_X11_WMCLASS", window_class);  // the environment's, when set, wins
    SDL_SetHint("SDL_VIDEO_WAYLAND_WMCLASS", window_class);
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool no_display = !display_named() && !(asked && *asked);
    // Without a display SDL's drivers would only try and fail (some with lines of their own).
    if (!no_display && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) impl_->video_started = true;
    if (!impl_->video_started || !shows_windows(SDL_GetCurrentVideoDriver())) {
        // SDL's own error says why a driver failed; one that started but shows nothing has
        // only leftovers of the drivers it tried first.
        const std::string why = no_display || impl_->video_started ? "" : SDL_GetError();
        throw std::runtime_error(
            "no display to show the window on" +
            (no_display ? std::string(" (DISPLAY and WAYLAND_DISPLAY are unset)")
                        : why.empty() ? std::string() : ": " + why) +
            "; --headless runs the game without one");
    }
    // SDL holds the screensaver off from here; the game lets it come but in a level.
    SDL_EnableScreenSaver();

    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = 0, h = 800;
    if (const WindowPlacement& p = setup.placement; p.known() && shows_on_a_display(p)) {
        const WindowPlacement fitted = fit_to_display(p, usable_area_of(p));
        x = fitted.x;
        y = fitted.y;
        w = fitted.width;
        h = fitted.height;
    } else {
        // About 90% of the usable display height, at the view's 480:800.
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0)
            h = std::max(200, static_cast<int>(usable.h * 0.9));
        w = h * 480 / 800;
    }

    impl_->window = SDL_CreateWindow(setup.title.c_str(), x, y, w, h,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl_->window)
        throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(impl_->window, min_window_width, min_window_height);
    impl_->icon_svg = setup.icon_svg;
    impl_->note_placement();
    if (setup.placement.fullscreen) toggle_fullscreen();
    if (!SDL_GetHint(SDL_HINT_RENDER_DRIVER) && !has_gpu_device()) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        impl_->renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!impl_->renderer)
        impl_->renderer = SDL_CreateRenderer(impl_->window, -1,
                                             SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (impl_->renderer && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) &&
        cpu_rasterised_gl(impl_->renderer)) {
        SDL_DestroyRenderer(impl_->renderer);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        impl_->renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!impl_->renderer) impl_->renderer = SDL_CreateRenderer(impl_->window, -1, 0);
    if (!impl_->renderer)
        throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
    // A software renderer draws into the window's surface: turned sprites go there directly.
    Painter::TargetSurface target;
    if (SDL_RendererInfo info;
        SDL_GetRendererInfo(impl_->renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE))
        target = [window = impl_->window] { return SDL_GetWindowSurface(window); };
    impl_->painter = std::make_unique<Painter>(impl_->renderer, sprites, std::move(asset_dir),
                                               std::move(setup.cache_folder), std::move(target));
}

Window::~Window() = default;

bool Window::hidden() const { return impl_->hidden; }

void Window::wait_until_shown() {
    Impl& m = *impl_;
    while (m.hidden) {
        SDL_Event e;
        if (!SDL_WaitEvent(&e)) {
            m.hidden = false;  // no way to wait: better run on than spin here
            return;
        }
        m.early.push_back(e);
        if (e.type == SDL_QUIT) {
            m.hidden = false;  // so the next pump comes and hears it
            return;
        }
        if (e.type == SDL_WINDOWEVENT) m.note_visibility(nullptr);
    }
}

void Window::toggle_fullscreen() {
    Impl& m = *impl_;
    if (!m.fullscreen) m.note_placement();
    const Uint32 mode = m.fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (SDL_SetWindowFullscreen(m.window, mode) != 0) {
        std::cerr << "sumfall: cannot change to " << (mode ? "fullscreen" : "a window") << ": "
                  << SDL_GetError() << "\n";
        return;
    }
    m.fullscreen = !m.fullscreen;
    m.must_redraw = true;
    // Not every window manager gives the old place and size back (nor does a display without
    // one); ask for them.
    if (!m.fullscreen && m.windowed.known()) {
        SDL_SetWindowSize(m.window, m.windowed.width, m.windowed.height);
        SDL_SetWindowPosition(m.window, m.windowed.x + m.frame_left, m.windowed.y + m.frame_top);
    }
}

void Window::allow_screensaver(bool allowed) {
    if (allowed == impl_->screensaver_allowed) return;
    impl_->screensaver_allowed = allowed;
    if (allowed)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

WindowPlacement Window::placement() const {
    // Read now rather than followed through events: those lag behind a fullscreen toggle.
    if (!impl_->fullscreen) impl_->note_placement();
    WindowPlacement p = impl_->windowed;
    p.fullscreen = impl_->fullscreen;
    return p;
}

bool Window::pump(rt::InputFrame& in) {
    in.key_pressed.fill(false);
    in.key_released.fill(false);
    in.wheel = 0;
    Impl& m = *impl_;
    m.frames.start_frame(in);
    bool open = true;
    SDL_Event e;
    while (m.next_event(e)) open = handle(e, in) && open;
    in.window_scale = m.window_scale();
    return open;
}

bool Window::handle(const SDL_Event& e, rt::InputFrame& in) {
    Impl& m = *impl_;
    switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            m.window_event(e.window.event, in);
            m.note_visibility(sound_);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            m.must_redraw = true;
            break;
        case SDL_KEYDOWN:
            key_down(e.key, in);
            break;
        case SDL_KEYUP:
            if (int k = key_index(e.key.keysym.sym); k >= 0)
                in.key_released[static_cast<std::size_t>(k)] = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
            m.mouse(e, in);
            break;
        case SDL_MOUSEWHEEL: {
            // Turned away from the player the wheel pulls the content down, as a drag down.
            const double notches =
                e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY;
            in.wheel += notches * wheel_notch;
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            m.finger_event(e.type, e.tfinger, in);
            break;
        default:
            break;
    }
    return true;
}

void Window::key_down(const SDL_KeyboardEvent& key, rt::InputFrame& in) {
    const SDL_Keycode sym = key.keysym.sym;
    const Uint16 mod = key.keysym.mod;
    if (key.repeat) return;
    if (sym == SDLK_F11 || ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT))) {
        toggle_fullscreen();
    } else if (sym == SDLK_s && !(mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI))) {
        if (sound_) sound_->set_muted(!sound_->muted());
    } else if (int k = key_index(sym); k >= 0) {
        in.key_pressed[static_cast<std::size_t>(k)] = true;
    }
}

bool Window::present(const rt::DrawList& list, double view_x, double view_y) {
    Impl& m = *impl_;
    if (m.hidden) return false;
    if (!m.must_redraw && view_x == m.shown_x && view_y == m.shown_y && list.ops == m.shown.ops)
        return false;
    if (m.must_redraw) m.painter->repaint_all();
    m.painter->paint(list, view_x, view_y, m.geometry());
    SDL_RenderPresent(m.renderer);
    if (!m.icon_svg.empty()) {
        set_icon(m.window, m.icon_svg);
        m.icon_svg.clear();
    }
    m.shown = list;
    m.shown_x = view_x;
    m.shown_y = view_y;
    m.must_redraw = false;
    return true;
}

// --- the offscreen screenshot -------------------------------------------------------------

namespace {

// IMG_SavePNG reports success on a full disk, leaving an empty file: the file is ours, and
// its writing, flush and close are each checked.
bool write_png(SDL_Surface* surface, const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "cannot write '" + path + "': " + why;
        return false;
    };
    auto reason = [](int e) { return std::string(e ? std::strerror(e) : "write failed"); };
    errno = 0;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return fail(reason(errno));
    SDL_RWops* rw = SDL_RWFromFP(out, SDL_FALSE);
    if (!rw) {
        std::fclose(out);
        return fail(SDL_GetError());
    }
    const bool encoded = IMG_SavePNG_RW(surface, rw, 1) == 0;  // frees rw; `out` stays open
    const std::string encode_error = encoded ? "" : IMG_GetError();
    const bool flushed = std::fflush(out) == 0 && !std::ferror(out);
    const int write_errno = errno;
    const bool closed = std::fclose(out) == 0;
    const int close_errno = errno;
    if (encoded && flushed && closed) return true;
    // A torn picture is worth nothing; a device or other special file stays as it is.
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
    return fail(!flushed ? reason(write_errno) : !closed ? reason(close_errno) : encode_error);
}

}  // namespace

bool save_screenshot(const rt::DrawList& list, double view_x, double view_y,
                     const rt::SpriteSet& sprites, const std::string& asset_dir,
                     const std::string& png_path, double scale, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (!(scale > 0) || scale > 8) return fail("screenshot scale must be above 0 and at most 8");
    const int w = static_cast<int>(std::lround(view_width * scale));
    const int h = static_cast<int>(std::lround(view_height * scale));

    // The software renderer draws straight into a surface: no window, no video driver.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return fail(std::string("cannot make the screenshot surface: ") + SDL_GetError());
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        SDL_FreeSurface(surface);
        return fail(std::string("cannot make the screenshot renderer: ") + SDL_GetError());
    }
    bool saved = false;
    try {
        Painter painter(renderer, sprites, asset_dir, "", [surface] { return surface; });
        Geometry g;
        g.scale = scale;
        g.width = w;
        g.height = h;
        painter.paint(list, view_x, view_y, g);
        SDL_RenderPresent(renderer);  // flushes the batched drawing into the surface
        saved = write_png(surface, png_path, error);
    } catch (...) {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        throw;
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return saved;
}

}  // namespace sumfall::platform::sdl
