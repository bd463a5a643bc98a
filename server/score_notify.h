// Telling a service manager how the server stands: READY=1 once it listens,
// STOPPING=1 when it begins to stop, as one datagram each to the socket
// that $NOTIFY_SOCKET names (a path, or "@" and an abstract name). Without
// that variable nothing is sent.
#pragma once

// Sends `state`; false when the variable is set and the datagram could not be sent.
bool NotifyServiceManager(const char* state);
