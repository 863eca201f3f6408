#pragma once

// How long a test waits for an event its pass depends on (a signal, a window,
// a server's request). Long enough that only a hang reaches it, even on a
// machine loaded many times over; a wait for something that must NOT happen
// is a separate, short affair and never decides a pass on its own.
namespace HangDeadline {
constexpr int Milliseconds = 30000;
}
