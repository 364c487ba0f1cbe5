// What the game needs from the platform, as small interfaces with a headless and a real side.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace sumfall::platform {

class Sound {
public:
    virtual ~Sound() = default;
    // An effect; a higher priority wins a channel when all are busy.
    virtual void play(std::string_view name, int priority, bool loop) = 0;
    // The music channel plays one sound at a time: a new one replaces the current one.
    virtual void play_music(std::string_view name, bool loop) = 0;
};

// INI storage in the game's private folder: open, read and write numbers, close.
class IniStorage {
public:
    virtual ~IniStorage() = default;
    // Opens `file` (a bare file name such as "data.ini") in the save folder. A missing or
    // unreadable file opens empty.
    virtual void open(std::string_view file) = 0;
    virtual double read_real(std::string_view section, std::string_view key, double fallback) = 0;
    virtual void write_real(std::string_view section, std::string_view key, double value) = 0;
    // Stores what was written, if anything. Returns false when storing failed; the old file
    // is then left whole.
    virtual bool close() = 0;
    // Why the latest close() failed, in a few words (no path): for the trace and the log.
    virtual std::string error() const { return "the file could not be stored"; }
    // Why the file of the latest open() exists but could not be read, now or at an earlier
    // open; empty when it could. Such a file is never stored over: close() fails.
    virtual std::string read_error() const { return {}; }
};

class Device {
public:
    virtual ~Device() = default;
    virtual std::string os_kind() const = 0;  // "iOS", "Android", "Linux", "Windows", ...
    virtual int display_width_px() const = 0;
};

class Network {
public:
    virtual ~Network() = default;
    virtual bool connected() = 0;
};

class AdService {
public:
    virtual ~AdService() = default;
    virtual void init(std::string_view interstitial_unit_id) = 0;
    virtual void add_banner(std::string_view banner_unit_id, int banner_type) = 0;
    virtual int banner_width() = 0;  // display pixels
    virtual void move_banner(int x, int y) = 0;
    virtual void remove_banner() = 0;
    virtual void load_interstitial() = 0;
    virtual std::string interstitial_status() = 0;  // "Ready" once one can be shown
    virtual void show_interstitial() = 0;
    // Called once at the start of every frame with the frame's number.
    virtual void tick(unsigned long /*frame*/) {}
};

class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void event(std::string_view name) = 0;
};

class Links {
public:
    virtual ~Links() = default;
    virtual void open(std::string_view url) = 0;
};

// The services game code reaches through the Game; the loop owns the rest (window, input).
struct Services {
    std::unique_ptr<Sound> sound;
    std::unique_ptr<IniStorage> ini;
    std::unique_ptr<Device> device;
    std::unique_ptr<AdService> ads;
    std::unique_ptr<Analytics> analytics;
    std::unique_ptr<Links> links;
};

}  // namespace sumfall::platform
