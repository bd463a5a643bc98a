// Termination signals. SIGINT, SIGTERM and SIGHUP (Ctrl+C, a session's
// shutdown, a closed terminal) must not kill the program mid-frame, nor leave
// it waiting for a key: the handler only notes the signal, and the frame
// routine ends the program its own way, saving what it holds.
#include "media/media_internal.h"

#include <csignal>

namespace {

// The one piece of the media layer's state outside its record: a signal
// handler may touch nothing but a volatile sig_atomic_t of static storage.
volatile std::sig_atomic_t TerminationSignal = 0;

void NoteTermination(int signal) { TerminationSignal = signal; }

}  // namespace

void CatchTerminationSignals() {
    struct sigaction action = {};
    action.sa_handler = NoteTermination;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool TerminationRequested() { return TerminationSignal != 0; }

void ForgetTermination() { TerminationSignal = 0; }
