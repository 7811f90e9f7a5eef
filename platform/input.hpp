#pragma once
// Touches, the pointer and held keys as sampled at the start of a frame. Every fixed step of one frame
// sees the same touches and phases.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/math.hpp"

namespace tessaro {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;
};

class Input {
  public:
    static constexpr int kMaxTouches = 10;
    int touchCount() const { return touchCount_; }
    const Touch& getTouch(int i) const { return touches_[static_cast<size_t>(i)]; }
    Vec2 mousePosition() const { return mouse_; }
    // Keys by name: "q", "d", "g", "left", "right", "escape", "return", "f11"...
    bool getKey(std::string_view name) const;
    bool getKeyDown(std::string_view name) const;
    // Text typed this frame (for text input fields).
    std::string_view typedText() const { return {typed_.data(), typedSize_}; }

    // Fed by an input source at each frame start.
    void setTouches(const Touch* touches, int count);
    void setMouse(Vec2 p) { mouse_ = p; }
    void setKey(std::string_view name, bool held);
    void clearFrameEvents();
    void addTypedText(std::string_view text);
    void setScreenSize(int w, int h) {
        screenW_ = w;
        screenH_ = h;
    }
    int screenWidth() const { return screenW_; }
    int screenHeight() const { return screenH_; }

  private:
    struct Key {
        char name[16] = {};
        bool held = false, down = false;
    };
    Key* find(std::string_view name);
    const Key* find(std::string_view name) const;
    std::array<Touch, kMaxTouches> touches_{};
    int touchCount_ = 0;
    Vec2 mouse_;
    std::array<Key, 32> keys_{};
    std::array<char, 256> typed_{};
    size_t typedSize_ = 0;
    int screenW_ = 1920, screenH_ = 1080;
};

// Something that fills the input state at the start of each frame (scripted file, autopilot, window events).
class InputSource {
  public:
    virtual ~InputSource() = default;
    virtual void beginFrame(int64_t frame, Input& input) = 0;
};

} // namespace tessaro
