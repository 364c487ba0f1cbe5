// The wasm's imports from the page: each call hands over to the page's host object
// (web/sumfall-page.js), which owns the canvas, the images, Web Audio and local storage.
// Under Node the game runs the headless services and calls none of these.
mergeInto(LibraryManager.library, {
  $sumfallHost: function () { return Module['host']; },
  $sumfallString__deps: ['malloc'],
  $sumfallString: function (text) {
    if (text === null || text === undefined) return 0;
    var size = lengthBytesUTF8(text) + 1;
    var ptr = _malloc(size);
    stringToUTF8(text, ptr, size);
    return ptr;
  },

  sumfall_js_begin__deps: ['$sumfallHost'],
  sumfall_js_begin: function (cw, ch, left, top, width, height) {
    sumfallHost().begin(cw, ch, left, top, width, height);
  },
  sumfall_js_sprite__deps: ['$sumfallHost'],
  sumfall_js_sprite: function (name, frame, rw, rh, x, y, w, h, angle, cx, cy, fx, fy, alpha, tint) {
    return sumfallHost().sprite(UTF8ToString(name), frame, rw, rh, x, y, w, h, angle, cx, cy, fx, fy, alpha, tint) ? 1 : 0;
  },
  sumfall_js_text__deps: ['$sumfallHost'],
  sumfall_js_text: function (text, family, weight, size, x, y, r, g, b, alpha) {
    sumfallHost().text(UTF8ToString(text), UTF8ToString(family), weight, size, x, y, r, g, b, alpha);
  },
  sumfall_js_rect__deps: ['$sumfallHost'],
  sumfall_js_rect: function (x, y, w, h, r, g, b, alpha) {
    sumfallHost().rect(x, y, w, h, r, g, b, alpha);
  },
  sumfall_js_end__deps: ['$sumfallHost'],
  sumfall_js_end: function () { sumfallHost().end(); },

  sumfall_js_storage_get__deps: ['$sumfallHost', '$sumfallString'],
  sumfall_js_storage_get: function (key) {
    return sumfallString(sumfallHost().storageGet(UTF8ToString(key)));
  },
  sumfall_js_storage_set__deps: ['$sumfallHost'],
  sumfall_js_storage_set: function (key, text) {
    return sumfallHost().storageSet(UTF8ToString(key), UTF8ToString(text)) ? 1 : 0;
  },

  sumfall_js_audio_rate__deps: ['$sumfallHost'],
  sumfall_js_audio_rate: function () { return sumfallHost().audioRate(); },
  sumfall_js_sound_known__deps: ['$sumfallHost'],
  sumfall_js_sound_known: function (name) {
    return sumfallHost().soundKnown(UTF8ToString(name)) ? 1 : 0;
  },
  sumfall_js_sound_define__deps: ['$sumfallHost'],
  sumfall_js_sound_define: function (name, samples, count, rate) {
    sumfallHost().soundDefine(UTF8ToString(name), HEAP16.subarray(samples >> 1, (samples >> 1) + count), rate);
  },
  sumfall_js_sound_play__deps: ['$sumfallHost'],
  sumfall_js_sound_play: function (name, loop, music) {
    sumfallHost().soundPlay(UTF8ToString(name), loop !== 0, music !== 0);
  },

  sumfall_js_open_link__deps: ['$sumfallHost'],
  sumfall_js_open_link: function (url) { sumfallHost().openLink(UTF8ToString(url)); },
  sumfall_js_os_kind__deps: ['$sumfallHost', '$sumfallString'],
  sumfall_js_os_kind: function () { return sumfallString(sumfallHost().osKind()); },
  sumfall_js_display_width__deps: ['$sumfallHost'],
  sumfall_js_display_width: function () { return sumfallHost().displayWidth(); },
});
