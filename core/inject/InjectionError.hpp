/*
 * Defines the kinds of injection failure and one named factory for each kind. Each factory pairs
 * its kind with a message that spells the kind's own name. The inherited constructor is private,
 * so a factory is the only way to build an InjectionError, and the kind and message always agree.
 */
#ifndef PARLO_CORE_INJECT_INJECTIONERROR_HPP
#define PARLO_CORE_INJECT_INJECTIONERROR_HPP

#include "core/util/CaseError.hpp"

namespace parlo {

enum class InjectionErrorKind {
    allStrategiesFailed,
    pasteboardWriteFailed,
    keystrokeFailed,
    noFocusedElement,
    attributeWriteFailed,
};

// Text could not be put at the cursor.
class InjectionError final : public CaseError<InjectionErrorKind> {
  public:
    using Kind = InjectionErrorKind;

    static InjectionError allStrategiesFailed() {
        return {Kind::allStrategiesFailed, "allStrategiesFailed"};
    }
    static InjectionError pasteboardWriteFailed() {
        return {Kind::pasteboardWriteFailed, "pasteboardWriteFailed"};
    }
    static InjectionError keystrokeFailed() { return {Kind::keystrokeFailed, "keystrokeFailed"}; }
    static InjectionError noFocusedElement() {
        return {Kind::noFocusedElement, "noFocusedElement"};
    }
    static InjectionError attributeWriteFailed() {
        return {Kind::attributeWriteFailed, "attributeWriteFailed"};
    }

  private:
    using CaseError::CaseError;
};

}  // namespace parlo

#endif
