// The browser platform: the services of the game through the page's canvas, Web Audio and
// local storage, and the painter of the draw list. Only the page (src/app/page.cpp) makes them;
// under Node the same wasm runs the headless services instead.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ini_file.hpp"
#include "platform/services.hpp"
#include "platform/view.hpp"
#include "runtime/draw_list.hpp"
#include "runtime/sprites.hpp"

namespace sumfall::platform::web {

// Plays a draw list on the canvas. A picture the same as the one shown, on a canvas of the
// same size, is not painted again, nor one whose images are all in place.
class CanvasPainter {
public:
    explicit CanvasPainter(const rt::SpriteSet& sprites) : sprites_(sprites) {}
    // Returns whether it painted.
    bool present(const rt::DrawList& list, int canvas_w, int canvas_h);
    void invalidate() { must_paint_ = true; }

private:
    void draw(const rt::SpriteOp& op);
    void draw(const rt::TextOp& op);
    void draw(const rt::RectOp& op);
    void draw(const rt::BarOp& op);
    void fill(double x1, double y1, double x2, double y2, rt::Color c, double alpha);
    double px(double x) const { return geo_.x(x, view_x_); }
    double py(double y) const { return geo_.y(y, view_y_); }

    const rt::SpriteSet& sprites_;
    Geometry geo_;
    double view_x_ = 0, view_y_ = 0;
    rt::DrawList shown_;
    int shown_w_ = 0, shown_h_ = 0;
    bool must_paint_ = true;
    bool missing_image_ = false;
};

// data.ini and its kin as local-storage items named "<folder>/<file>" (storage_files.hpp).
std::unique_ptr<FileSystem> local_storage_files();

std::unique_ptr<Sound> make_sound();
std::unique_ptr<Device> make_device();
// Opens http and https links in a new tab with noopener; refuses every other kind.
std::unique_ptr<Links> make_links();
// Each event as one analytics line in the local-storage item `key`, keeping the newest
// `bound` lines; with an empty key analytics are off.
std::unique_ptr<Analytics> make_analytics(std::string key, std::size_t bound = 200);

}  // namespace sumfall::platform::web
