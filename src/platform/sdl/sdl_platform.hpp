// The real platform as the app sees it: the window, its input and drawing, the SDL services
// and the offscreen screenshot. Nothing here exposes an SDL type.
//
// Errors: a missing sprite file or font throws std::runtime_error whose message names the
// file (and, for a font, the Debian package that brings it); the app prints it and stops.
#pragma once

#include <memory>
#include <string>

#include "platform/services.hpp"
#include "runtime/draw_list.hpp"
#include "runtime/input.hpp"
#include "runtime/sprites.hpp"

namespace sumfall::platform::sdl {

inline constexpr int view_width = 480;
inline constexpr int view_height = 800;

// The game window: resizable, portrait, high-DPI aware, sized to about 90% of the display's
// height. The 480x800 view is scaled to fit the output and letterboxed; sprites and text are
// rasterised at the real pixel size, so they stay crisp at any window size.
class Window {
public:
    // Starts SDL video (and the image and font libraries), opens the window and its renderer.
    // Throws std::runtime_error when SDL cannot open a window. `sprites` and `asset_dir`
    // (the folder holding sprites.txt and sprites/) must outlive the window.
    Window(const rt::SpriteSet& sprites, std::string asset_dir,
           const std::string& title = "Sumfall");
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Reads every pending window event into `in` for the coming frame. The frame's edges
    // (pressed, released, key_pressed, key_released) are cleared first; held and the pointer's
    // position carry over; `online` is left alone. A press and a release that arrive within
    // one frame are spread over two frames, so the game always sees the press first; moves
    // that follow a press within its frame wait for the next one, so the press is seen at its
    // own point (see platform/pointer_frames.hpp).
    // Returns false once the window was asked to close.
    bool pump(rt::InputFrame& in);

    // Draws the list (content units; the view offset is subtracted) over the background
    // colour and shows it. Background layers are expected in the list as sprite ops.
    // Presents with vsync when the driver has it; the caller keeps the 60 fps step itself.
    // A picture that is the same as the last one shown, in a window that was not resized or
    // uncovered since, is not drawn again: a still screen costs no drawing. Returns whether it
    // drew.
    bool present(const rt::DrawList& list, double view_x, double view_y);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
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
// device opens.
std::unique_ptr<Sound> make_sound();
// Device: the OS kind from SDL and the display's width in pixels (480 with no display).
std::unique_ptr<Device> make_device();
// Network: connected while a non-loopback interface is up and a default route exists;
// re-checked once every 60 calls (a second of frames).
std::unique_ptr<Network> make_network();
// Links: opens http:// and https:// URLs in the browser; refuses every other kind of link.
std::unique_ptr<Links> make_links();

// The per-user folder SDL gives the game for its files (ends with '/'), created when
// missing; empty when there is none.
std::string user_folder();

}  // namespace sumfall::platform::sdl
