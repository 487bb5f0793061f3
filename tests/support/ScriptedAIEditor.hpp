#ifndef PARLO_TESTS_SUPPORT_SCRIPTEDAIEDITOR_HPP
#define PARLO_TESTS_SUPPORT_SCRIPTEDAIEDITOR_HPP

#include <atomic>
#include <functional>
#include <string>

#include "core/editor/AIEditor.hpp"

namespace parlo::test {

// A language model whose answers come from the test's functions; an operation without one
// throws AIEditorError::unavailable(), like a machine without a model server. Set the functions
// before the editor is used.
class ScriptedAIEditor final : public AIEditor {
  public:
    std::function<std::string(const Transcript&, const OutputShape&, const Personalization&)>
        onEdit;
    std::function<std::string(std::string_view, RewriteAction)> onRewrite;
    std::function<std::string(std::string_view, const OutputShape&)> onReshape;
    std::function<void()> onPrewarm;

    std::string edit(const Transcript& transcript, const OutputShape& shape,
                     const Personalization& personalization) override {
        ++edits_;
        if (!onEdit) {
            throw AIEditorError::unavailable();
        }
        return onEdit(transcript, shape, personalization);
    }
    std::string rewrite(std::string_view text, RewriteAction action) override {
        if (!onRewrite) {
            throw AIEditorError::unavailable();
        }
        return onRewrite(text, action);
    }
    std::string reshape(std::string_view text, const OutputShape& shape) override {
        if (!onReshape) {
            throw AIEditorError::unavailable();
        }
        return onReshape(text, shape);
    }
    void prewarm() override {
        ++prewarms_;
        if (onPrewarm) {
            onPrewarm();
        }
    }

    int edits() const { return edits_.load(); }
    int prewarms() const { return prewarms_.load(); }

  private:
    std::atomic<int> edits_{0};
    std::atomic<int> prewarms_{0};
};

}  // namespace parlo::test

#endif
