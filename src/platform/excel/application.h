#pragma once

#include <QString>

namespace platform::excel {

// The spreadsheet application as the program drives it by automation. Ours is always present and keeps its
// workbooks in memory, saving them as .xlsx files.
class Application
{
public:
    // The application's version text, major.minor.
    QString version() const;
    // Ends the application; later calls do nothing.
    void quit();
    bool running() const { return m_running; }

private:
    bool m_running = true;
};

} // namespace platform::excel
