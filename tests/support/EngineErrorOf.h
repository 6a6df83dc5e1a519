#pragma once

#include "engine/EngineError.h"

#include <QString>

namespace qb::test {

// The number of the EngineError that f throws, or 0 when it throws none;
// its description into *description.
template <typename F> int engineErrorOf(F&& f, QString* description = nullptr) {
    try {
        f();
    } catch (const EngineError& e) {
        if (description)
            *description = e.description();
        return e.number();
    }
    return 0;
}

} // namespace qb::test
