// Peer commands about the program itself.
#include "app/SingleInstance.h"
#include "peer/PeerCommands.h"

using namespace qb::peer;

// Holds the one-instance lock of this user until a line arrives.
QB_PEER_COMMAND("hold-instance") {
    qb::SingleInstance instance;
    if (!instance.acquire()) {
        say("busy");
        return 1;
    }
    say("ready");
    waitForLine();
    return 0;
}
