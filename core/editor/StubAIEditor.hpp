#ifndef PARLO_CORE_EDITOR_STUBAIEDITOR_HPP
#define PARLO_CORE_EDITOR_STUBAIEDITOR_HPP

#include <functional>
#include <utility>

#include "core/editor/AIEditor.hpp"

namespace parlo {

// A scripted editor: edit() returns what the handler computes; rewrite and reshape are unavailable.
class StubAIEditor final : public AIEditor {
  public:
    using Handler =
        std::function<std::string(const Transcript&, const OutputShape&, const Personalization&)>;

    explicit StubAIEditor(Handler handler) : handler_(std::move(handler)) {}

    std::string edit(const Transcript& transcript, const OutputShape& shape,
                     const Personalization& personalization) override {
        return handler_(transcript, shape, personalization);
    }

  private:
    Handler handler_;
};

}  // namespace parlo

#endif
