#pragma once

#include <functional>

namespace qb {

// The wait pointer during long operations. The window layer installs the
// hooks that change the pointer; in the core they do nothing.
class Hourglass {
public:
    Hourglass() { set(true); }
    ~Hourglass() { set(false); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

    // Shows (true) or removes (false) the wait pointer; nests.
    static void set(bool on) {
        if (hook())
            hook()(on);
    }
    static std::function<void(bool)>& hook() {
        static std::function<void(bool)> h;
        return h;
    }
};

} // namespace qb
