#pragma once

namespace qb {

// The thirteen toolbar buttons, left to right. The record commands and the
// list logic name a button by it when they show or hide its held-down
// picture.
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
