#pragma once

#include <functional>

// Waits for a condition that the events already under way must bring about:
// the application's events are delivered round after round, the condition
// asked before each, until it holds or a round delivers no event at all (the
// loop has run out of work: nothing more will change). Decides as soon as
// the events are done, so a condition that will never hold fails at once
// rather than at the hang deadline, which stops only a loop that never runs
// out of events.
//
// For changes whose every consequence is an event posted at once (an
// update, a queued call, a zero timer), not for ones that wait on a clock.
namespace SettledWait {

// Whether the condition held.
bool until(const std::function<bool()>& condition);

} // namespace SettledWait
