/*
 * Opens the system log when constructed, closes it when destroyed, and sends each line as a
 * notice.
 */
#include "core/util/SyslogLogger.hpp"

#include <string>

#include <syslog.h>

namespace parlo {

SyslogLogger::SyslogLogger() {
    openlog("Parlo", LOG_PID, LOG_USER);
}

SyslogLogger::~SyslogLogger() {
    closelog();
}

void SyslogLogger::log(std::string_view line) {
    const std::string text(line);
    // Passed through "%s", so a percent sign in the line is printed as text.
    syslog(LOG_NOTICE, "%s", text.c_str());
}

}  // namespace parlo
