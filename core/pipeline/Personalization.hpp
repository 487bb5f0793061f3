#ifndef PARLO_CORE_PIPELINE_PERSONALIZATION_HPP
#define PARLO_CORE_PIPELINE_PERSONALIZATION_HPP

#include <map>
#include <string>
#include <vector>

namespace parlo {

// The user's glossary and snippets as handed to an editor for one dictation.
struct Personalization {
    std::vector<std::string> dictionary;          // glossary terms, ascending
    std::map<std::string, std::string> snippets;  // spoken cue → body

    static const Personalization& empty() {
        static const Personalization none;
        return none;
    }

    friend bool operator==(const Personalization&, const Personalization&) = default;
};

}  // namespace parlo

#endif
