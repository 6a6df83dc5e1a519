#pragma once

#include <QStringList>
#include <functional>
#include <map>
#include <string>

// Commands of the peer program. Each *_cmds.cpp file of this folder registers
// its own with QB_PEER_COMMAND; a command gets the arguments after its name,
// prints its results on standard output and returns the exit code.
// Commands that wait read a line from standard input (the test writes one to
// let them go on) so a test controls exactly when the peer moves.
namespace qb::peer {

using Command = std::function<int(const QStringList& args)>;
std::map<std::string, Command>& commands();

struct Registration {
    Registration(const char* name, Command c) { commands()[name] = std::move(c); }
};

// Prints a line on standard output and flushes it.
void say(const QString& line);
// Waits for one line on standard input.
QString waitForLine();

} // namespace qb::peer

#define QB_PEER_CONCAT2(a, b) a##b
#define QB_PEER_CONCAT(a, b) QB_PEER_CONCAT2(a, b)
#define QB_PEER_COMMAND(name)                                                                      \
    static int QB_PEER_CONCAT(peerCommand_, __LINE__)(const QStringList& args);                    \
    static ::qb::peer::Registration QB_PEER_CONCAT(peerRegistration_, __LINE__)(                   \
        name, QB_PEER_CONCAT(peerCommand_, __LINE__));                                             \
    static int QB_PEER_CONCAT(peerCommand_, __LINE__)([[maybe_unused]] const QStringList& args)
