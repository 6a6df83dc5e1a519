#pragma once

class QKeyEvent;

namespace qb {

// What a key pressed in a record box does to the box.
enum class CardKeyKind {
    Enter,      // Return or Enter
    Tab,        // Tab or Shift+Tab
    Escape,     // Escape
    Edit,       // changes the text: a character, Backspace, Delete, paste, cut, undo ...
    Navigation, // leaves the text as it is: arrows, Home, End, copy, select all ...
};

struct CardKey {
    CardKeyKind kind;
    // The key code handed to the claim: 13 Enter, 9 Tab, 27 Escape, 8
    // Backspace, 127 Delete and the deleting shortcuts, 22 paste, 24 cut,
    // 26 undo, 25 redo, the character's code for a character; 0 otherwise.
    int code;
};

CardKey classifyCardKey(const QKeyEvent& event);

// The interface through which the record boxes ask before a key or an edit
// reaches them. The main window implements it: box-specific keys, then the
// claim of the shown record.
class CardKeyGate {
public:
    virtual ~CardKeyGate() = default;
    // A key press in record box `index` (index into cardFields()); false
    // swallows the key.
    virtual bool cardKeyPress(int index, QKeyEvent* event) = 0;
    // An edit that does not come from a key press (the context menu, a
    // middle-click paste, an input method) with the key code it stands for;
    // false refuses it.
    virtual bool cardEdit(int index, int keyCode) = 0;
};

} // namespace qb
