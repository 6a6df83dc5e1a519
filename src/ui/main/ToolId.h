#pragma once

namespace qb {

// The thirteen toolbar buttons, left to right.
enum class ToolId {
    Save,
    Delete,
    New,
    First,
    Previous,
    Next,
    Last,
    Find,
    Print,
    Refresh,
    Details,
    List,
    Minimise
};
constexpr int ToolCount = 13;

} // namespace qb
