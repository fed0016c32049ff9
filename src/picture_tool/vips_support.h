// libvips for the tool:
// - starting it with only the loaders that libvips fuzzes (the ones it does not mark untrusted);
// - its error text as one line;
// - an owned image reference.
#pragma once

#include <vips/vips.h>

#include <string>

namespace tool {

// Starts libvips; false with a message when it cannot.
bool startVips(const char* argv0, std::string& error);
void stopVips();

// libvips' error text as one line, cleared. Without one, the warnings since the last call.
// "" when there is none.
std::string vipsMessage();

// An image reference released when it goes.
class VipsRef {
  public:
    VipsRef() = default;
    VipsRef(const VipsRef&) = delete;
    VipsRef& operator=(const VipsRef&) = delete;
    ~VipsRef() { reset(); }
    void reset(VipsImage* image = nullptr) {
        if (image_) g_object_unref(image_);
        image_ = image;
    }
    VipsImage* get() const { return image_; }
    // For the output argument of a vips operation; releases what was held.
    VipsImage** out() {
        reset();
        return &image_;
    }

  private:
    VipsImage* image_ = nullptr;
};

} // namespace tool
