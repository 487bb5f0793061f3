#ifndef PARLO_CORE_PERMISSIONS_PERMISSION_HPP
#define PARLO_CORE_PERMISSIONS_PERMISSION_HPP

namespace parlo {

// The three things Parlo needs from the desktop: a microphone to record, the system speech
// engine's model, and a way to type into other applications.
enum class Permission { microphone, speechRecognition, accessibility };

}  // namespace parlo

#endif
