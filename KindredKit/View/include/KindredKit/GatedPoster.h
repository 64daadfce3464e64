#pragma once
// Hands tasks from any thread to the GUI thread through a gate.
//
// A feed refresh ends on the library's background thread, which lives until
// after main() has returned, so its result can arrive when the view, or even
// the application object, is gone. The gate is a lock and a receiver object
// on the GUI thread: a task passes only while the gate is open, and the gate
// is closed, under its lock, before the receiver is destroyed and at the
// start of the application object's destruction. A task that meets a closed
// gate is dropped, on the thread that posted it.

#include "KindredKit/KindredList.h"

namespace KindredKit::GatedPoster {

// The poster of the running application: one gate per application object,
// made on first use. Call on the GUI thread, with the application object
// alive; without one the poster drops every task.
MainThreadPoster standard();

// Whether the current gate is open (tests).
bool isOpen();

}  // namespace KindredKit::GatedPoster
