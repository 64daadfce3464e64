#pragma once
// The one background thread that runs feed refreshes, one at a time, in the
// order they were asked for. Started on first use; at exit, jobs that have
// not started are dropped and the running one is waited for (its transfer
// ends within the request's time-outs), so no refresh outlives the process
// state it uses.

#include "Platform/SerialQueue.h"

namespace KindredKit::Detail {

Platform::SerialQueue& refreshQueue();

}  // namespace KindredKit::Detail
