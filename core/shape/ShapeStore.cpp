/*
 * Keeps the five built-in shapes as a static list and stores two things in the settings: a
 * dictionary of the user's built-in instructions under instructionsKey, and the custom shapes as
 * JSON text in a data value under customShapesKey. allShapes merges both on every call, and shape
 * and instruction search that merged list. Each write reads the whole entry, changes it, writes it
 * back, and removes the key once nothing is left. deleteCustom also clears the ShapeResolver
 * overrides that point at the deleted id, through the same UserDefaults.
 */
#include "core/shape/ShapeStore.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "core/shape/ShapeResolver.hpp"
#include "core/util/Uuid.hpp"

namespace parlo {
namespace {

// The fallback for unknown ids in instruction(); it is among the ids in builtIns, so the optional
// looked up with it holds a value.
constexpr std::string_view genericID = "generic";

// Copies the plain map back into the settings' dictionary type, which defaults_.set receives in
// writeInstructions.
SettingsValue::Dictionary toSettings(const std::map<std::string, std::string>& entries) {
    SettingsValue::Dictionary dictionary;
    for (const auto& [key, value] : entries) {
        dictionary.emplace(key, value);
    }
    return dictionary;
}

}  // namespace

const std::vector<OutputShape>& ShapeStore::builtIns() {
    // A function-local static, built once on first use; this order is also the order allShapes
    // lists them in.
    static const std::vector<OutputShape> shapes{
        {"prompt", "Prompt",
         "Shape: a request to an AI assistant. Tidy up EXACTLY what was dictated into a clear, "
         "concise request — keep the user's own wording and meaning, and preserve technical terms "
         "verbatim (snake_case, file paths, code tokens). Do NOT add, invent, expand, answer, or "
         "generate any new content; do NOT produce code or Markdown code fences. Output only a "
         "cleaned-up version of what was actually said.",
         true},
        {"email", "Email",
         "Shape: email. If a recipient name appears, open with \"Hi <name>,\". Add a body "
         "paragraph break where natural. Close with a sign-off (\"Best,\") on a separate line.",
         true},
        {"message", "Message",
         "Shape: chat message. Casual, tight, no greeting/sign-off. Keep it short.", true},
        {"list", "List",
         "Shape: list. Output each item on its own line as a numbered or bulleted item, whichever "
         "the user's cadence implies.",
         true},
        {"generic", "Generic",
         "Shape: generic prose. Keep the user's own wording and meaning — clean it up but do NOT "
         "add, invent, embellish, or expand the content.",
         true},
    };
    return shapes;
}

const std::set<std::string, std::less<>>& ShapeStore::builtInIDs() {
    // Derived from builtIns so the two cannot disagree; std::less<> lets contains() take a
    // string_view without building a std::string.
    static const std::set<std::string, std::less<>> ids = [] {
        std::set<std::string, std::less<>> result;
        for (const OutputShape& shape : builtIns()) {
            result.insert(shape.id);
        }
        return result;
    }();
    return ids;
}

// Returns the unedited default, never the user's instruction; update uses a value here both to
// recognise a built-in id and to detect an edit equal to the default.
std::optional<std::string> ShapeStore::builtInDefaultInstruction(std::string_view id) {
    for (const OutputShape& shape : builtIns()) {
        if (shape.id == id) {
            return shape.instruction;
        }
    }
    return std::nullopt;
}

std::vector<OutputShape> ShapeStore::allShapes() const {
    // Edited instructions are overlaid by id, e.g. {"email": "Be formal."} replaces only Email's
    // instruction; entries whose id is not a built-in are ignored here.
    const auto instructions = defaults_.dictionary(instructionsKey);
    std::vector<OutputShape> shapes = builtIns();
    for (OutputShape& shape : shapes) {
        if (const auto edited = instructions.find(shape.id); edited != instructions.end()) {
            shape.instruction = edited->second;
        }
    }
    std::vector<OutputShape> custom = readCustomShapes();
    shapes.insert(shapes.end(), std::make_move_iterator(custom.begin()),
                  std::make_move_iterator(custom.end()));
    return shapes;
}

std::optional<OutputShape> ShapeStore::shape(std::string_view id) const {
    // The full list is rebuilt on each call, so a lookup sees the latest write; find_if takes the
    // first match, so a built-in wins over a stored custom shape with the same id.
    std::vector<OutputShape> shapes = allShapes();
    const auto found = std::find_if(shapes.begin(), shapes.end(),
                                    [id](const OutputShape& shape) { return shape.id == id; });
    if (found == shapes.end()) {
        return std::nullopt;
    }
    return std::move(*found);
}

std::string ShapeStore::instruction(std::string_view id) const {
    // The moved-from value is a local copy, so nothing stored changes.
    if (auto found = shape(id)) {
        return std::move(found->instruction);
    }
    return *builtInDefaultInstruction(genericID);
}

OutputShape ShapeStore::addCustom(std::string name, std::string instruction) {
    std::vector<OutputShape> shapes = readCustomShapes();
    // A copy goes into the list and the original is returned; if writeCustomShapes throws, the
    // exception leaves here before anything is stored.
    OutputShape added{"custom." + newUuidString(), std::move(name), std::move(instruction), false};
    shapes.push_back(added);
    writeCustomShapes(shapes);
    return added;
}

void ShapeStore::update(std::string_view id, std::optional<std::string> name,
                        std::optional<std::string> instruction) {
    // For a built-in the name argument is ignored and a missing instruction changes nothing.
    if (const auto builtInDefault = builtInDefaultInstruction(id)) {
        if (!instruction) {
            return;
        }
        auto instructions = defaults_.dictionary(instructionsKey);
        // Saving the default text removes the entry, so storage holds only real edits and
        // writeInstructions can drop the key when none remain.
        if (*instruction == *builtInDefault) {
            instructions.erase(std::string(id));
        } else {
            instructions[std::string(id)] = std::move(*instruction);
        }
        writeInstructions(instructions);
        return;
    }
    // Custom path: read the list, edit the match in place and rewrite the whole list; an unknown
    // id returns without writing.
    std::vector<OutputShape> shapes = readCustomShapes();
    const auto found = std::find_if(shapes.begin(), shapes.end(),
                                    [id](const OutputShape& shape) { return shape.id == id; });
    if (found == shapes.end()) {
        return;
    }
    if (name) {
        found->name = std::move(*name);
    }
    if (instruction) {
        found->instruction = std::move(*instruction);
    }
    writeCustomShapes(shapes);
}

void ShapeStore::resetInstruction(std::string_view id) {
    // Only built-ins have stored instructions, so any other id returns without touching the
    // settings.
    if (!builtInIDs().contains(id)) {
        return;
    }
    auto instructions = defaults_.dictionary(instructionsKey);
    instructions.erase(std::string(id));
    writeInstructions(instructions);
}

void ShapeStore::deleteCustom(std::string_view id) {
    if (builtInIDs().contains(id)) {
        return;
    }
    std::vector<OutputShape> shapes = readCustomShapes();
    std::erase_if(shapes, [id](const OutputShape& shape) { return shape.id == id; });
    // An id that matches no custom shape still rewrites the unchanged list and still clears
    // overrides naming it.
    writeCustomShapes(shapes);

    // Applications that used the shape fall back to their built-in mapping.
    ShapeResolver(defaults_).removeOverridesUsing(id);
}

std::vector<OutputShape> ShapeStore::readCustomShapes() const {
    const auto data = defaults_.data(customShapesKey);
    if (!data) {
        return {};
    }
    try {
        // from_json throws for a missing or wrong-typed key and parse throws on malformed text;
        // both are nlohmann::json::exception, so one bad entry makes the whole list read as empty.
        return nlohmann::json::parse(data->begin(), data->end()).get<std::vector<OutputShape>>();
    } catch (const nlohmann::json::exception&) {
        return {};  // not a list of shapes: read as none
    }
}

void ShapeStore::writeCustomShapes(const std::vector<OutputShape>& shapes) {
    // An empty list removes the key rather than storing "[]", so "no custom shapes" reads the same
    // as never having any.
    if (shapes.empty()) {
        defaults_.remove(customShapesKey);
        return;
    }
    std::string text;
    try {
        // dump() throws type_error for a string that is not valid UTF-8; turning it into
        // std::invalid_argument happens before set, so nothing is stored.
        text = nlohmann::json(shapes).dump();
    } catch (const nlohmann::json::type_error&) {
        throw std::invalid_argument("a shape's name or instruction is not UTF-8 text");
    }
    defaults_.set(customShapesKey, SettingsValue::Data(text.begin(), text.end()));
}

void ShapeStore::writeInstructions(const std::map<std::string, std::string>& instructions) {
    // Same rule as the custom list: no edits left means no key.
    if (instructions.empty()) {
        defaults_.remove(instructionsKey);
    } else {
        defaults_.set(instructionsKey, toSettings(instructions));
    }
}

}  // namespace parlo
