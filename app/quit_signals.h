// SIGTERM, SIGINT and SIGHUP as the system's quit request: the application
// gets systemRequestedQuit on the message thread, so the shutdown sequence
// runs (the stream closes, the library terminates) and the process exits 0,
// as when the window is closed.
#pragma once

class QuitSignals
{
public:
    // Installs the handlers and starts watching for them on the message
    // thread. Call on the message thread, once the framework runs.
    QuitSignals();
    // Stops watching. The handlers stay: a signal that arrives while the
    // program is already shutting down changes nothing.
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;
};
