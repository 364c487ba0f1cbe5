// The real platform as the app sees it: the window, its input and drawing, the SDL services
// and the offscreen screenshot. Nothing here exposes an SDL type.
//
// Errors: a missing sprite file gives one line naming it and is left out of the picture; a
// missing font family gives one line naming its Debian package and the Latin family stands
// in. Only a missing Latin family, a window SDL cannot open or a broken renderer throw
// std::runtime_error; the app prints it and stops.
#pragma once

#include <memory>
#include <string>

#include "platform/desktop_settings.hpp"
#include "platform/services.hpp"
#include "platform/view.hpp"
#include "runtime/draw_list.hpp"
#include "runtime/input.hpp"
#include "runtime/sprites.hpp"

union SDL_Event;
struct SDL_KeyboardEvent;

namespace sumfall::platform::sdl {

// The desktop's hold on the sound beyond what the game asks: the player's mute and volume,
// and a pause while the window is away.
class DesktopSound : public Sound {
public:
    virtual void set_muted(bool muted) = 0;
    virtual bool muted() const = 0;
    virtual void set_volume(int percent) = 0;  // 0..100
    virtual int volume() const = 0;
    // Pauses every sound playing, and what starts while paused, until resumed.
    virtual void set_paused(bool paused) = 0;
};

// A rectangle of the desktop, in the window manager's units.
struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

// The smallest window: half the view each way, so buttons stay big enough to hit.
inline constexpr int min_window_width = view_width / 2;
inline constexpr int min_window_height = view_height / 2;

// A remembered place and size as the window opens on a display with this usable area: a size
// that does not fit (or lies under the minimum) becomes the largest at the view's proportions
// that fits, about 90% of the area's height (or the minimum), and the window is moved, as
// little as it takes, to lie inside the area.
WindowPlacement fit_to_display(WindowPlacement placement, Area usable);

// Shows a fatal error in a message box of its own, where a window can be shown at all (no box
// under the offscreen or dummy driver); returns once the player has closed it.
void show_error_box(const std::string& title, const std::string& text);

struct WindowSetup {
    std::string title = "Sumfall";
    WindowPlacement placement;  // none known: centred, about 90% of the display's height
    std::string icon_svg;       // "" or a missing file: no icon
    std::string cache_folder;   // rasterised sprites; "" for none
};

// The game window: resizable, portrait, high-DPI aware. The 480x800 view is scaled to fit the
// output and letterboxed; sprites and text are rasterised at the real pixel size, so they stay
// crisp at any window size, also in desktop fullscreen.
//
// The window answers the desktop's own keys itself: F11 and Alt+Enter toggle fullscreen, S
// toggles the sound's mute. Escape is the device's back key, beside Backspace.
class Window {
public:
    // Starts SDL video (and the image and font libraries), opens the window and its renderer.
    // Throws std::runtime_error when SDL cannot open a window, or when it could only open one
    // that nobody sees (no display: SDL's offscreen or dummy driver, unless asked for). `sprites` and `asset_dir`
    // (the folder holding sprites.txt and sprites/) must outlive the window. A remembered
    // placement that lies on no display now is dropped for the centred default.
    Window(const rt::SpriteSet& sprites, std::string asset_dir, WindowSetup setup = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The sound the mute key and the window's focus act on; null for none. Must outlive
    // the window or be detached.
    void attach_sound(DesktopSound* sound) { sound_ = sound; }

    // Reads every pending window event into `in` for the coming frame. The frame's edges
    // (pressed, released, key_pressed, key_released, wheel) are cleared first; held and the
    // pointer's position carry over; `online` is left alone. A press and a release that
    // arrive within one frame are spread over two frames, so the game always sees the press
    // first; moves that follow a press within its frame wait for the next one, so the press
    // is seen at its own point (see platform/pointer_frames.hpp).
    // Returns false once the window was asked to close.
    bool pump(rt::InputFrame& in);

    // Minimised or hidden: no frame should run and nothing is drawn.
    bool hidden() const;
    // Sleeps in SDL's event wait (no polling) until the window is back or asked to close;
    // the events that came meanwhile reach the next pump.
    void wait_until_shown();

    void toggle_fullscreen();
    // The screensaver may come while the player is not playing a level; held off otherwise.
    void allow_screensaver(bool allowed);
    // The windowed place and size (kept while fullscreen) and whether it is fullscreen now.
    WindowPlacement placement() const;

    // Draws the list (content units; the view offset is subtracted) over the background
    // colour and shows it. Background layers are expected in the list as sprite ops.
    // Presents with vsync when the driver has it; the caller keeps the 60 fps step itself.
    // A picture that is the same as the last one shown, in a window that was not resized or
    // uncovered since, is not drawn again: a still screen costs no drawing. Returns whether it
    // drew.
    bool present(const rt::DrawList& list, double view_x, double view_y);

private:
    // One event into the frame's input; false for a quit.
    bool handle(const SDL_Event& e, rt::InputFrame& in);
    void key_down(const SDL_KeyboardEvent& key, rt::InputFrame& in);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    DesktopSound* sound_ = nullptr;
};

// Plays the list through the same renderer code on an offscreen 480x800 surface scaled by
// `scale` and writes it as PNG to `png_path`. Needs no window (works under the dummy and
// offscreen video drivers). Returns false, with the reason in `error` when given, when the
// PNG cannot be written; throws like the window on a missing sprite or font.
bool save_screenshot(const rt::DrawList& list, double view_x, double view_y,
                     const rt::SpriteSet& sprites, const std::string& asset_dir,
                     const std::string& png_path, double scale = 1.0, std::string* error = nullptr);

// The SDL services. Each may be made with or without a window.
// Sound: SDL_mixer at 44100 Hz stereo, 16 effect channels (a new effect takes the
// lowest-priority channel when all are busy) and one music channel. Silent when no audio
// device opens, said in one line on stderr.
std::unique_ptr<DesktopSound> make_sound();
// Device: the OS kind from SDL and the display's width in pixels (480 with no display).
std::unique_ptr<Device> make_device();
// Network: connected while a non-loopback interface is up and a default route exists;
// re-checked once every 60 calls (a second of frames).
std::unique_ptr<Network> make_network();
// Links: opens http:// and https:// URLs in the browser; refuses every other kind of link.
std::unique_ptr<Links> make_links();

// The folder the running program lies in (ends with '/'); empty when unknown.
std::string program_folder();

}  // namespace sumfall::platform::sdl
