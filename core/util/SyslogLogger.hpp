#ifndef PARLO_CORE_UTIL_SYSLOGLOGGER_HPP
#define PARLO_CORE_UTIL_SYSLOGLOGGER_HPP

#include "core/util/Logger.hpp"

namespace parlo {

// Writes each line to the system log (journald) under the ident "Parlo".
class SyslogLogger final : public Logger {
  public:
    SyslogLogger();
    ~SyslogLogger() override;
    SyslogLogger(const SyslogLogger&) = delete;
    SyslogLogger& operator=(const SyslogLogger&) = delete;

    void log(std::string_view line) override;
};

}  // namespace parlo

#endif
