// The page's side of the web platform: functions of library.js, imported into the wasm.
#pragma once

#include <cstdint>

extern "C" {
// Painting on the canvas, in device pixels. A sprite whose image has not loaded yet is left
// out and sumfall_js_sprite returns 0, so the picture is painted again later.
void sumfall_js_begin(int canvas_w, int canvas_h, int left, int top, int width, int height);
// The sprite's frame is rasterised at raster_w x raster_h pixels once, then drawn into the
// box (x, y, w, h) flipped inside it and turned about (cx, cy) in it; tint multiplies it.
int sumfall_js_sprite(const char* name, int frame, int raster_w, int raster_h, double x, double y,
                      double w, double h, double angle, double cx, double cy, int flip_x,
                      int flip_y, double alpha, int tint_rgb);
void sumfall_js_text(const char* text, const char* family, int weight, double size, double x,
                     double y, int r, int g, int b, double alpha);
void sumfall_js_rect(double x, double y, double w, double h, int r, int g, int b, double alpha);
void sumfall_js_end();

// Local storage: the item's text (malloc'd, the caller frees it) or null; storing reports
// whether the browser took it.
char* sumfall_js_storage_get(const char* key);
int sumfall_js_storage_set(const char* key, const char* text);

// Web Audio: the clips are made here and handed over once, by name.
int sumfall_js_audio_rate();
int sumfall_js_sound_known(const char* name);
void sumfall_js_sound_define(const char* name, const std::int16_t* samples, int count, int rate);
void sumfall_js_sound_play(const char* name, int loop, int music);

void sumfall_js_open_link(const char* url);
char* sumfall_js_os_kind();  // malloc'd
int sumfall_js_display_width();
}
