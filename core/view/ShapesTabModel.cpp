/*
 * Backs the Shapes tab with cached copies of the stored shapes and the per-application overrides.
 * Every mutator writes through ShapeStore or ShapeResolver, then calls refresh(), which reloads
 * both caches and repairs the selection. The selection is held as an id rather than a copy, so it
 * survives reloads and is looked up again by selected(). Mapping rows merge the built-in defaults
 * with the overrides, and application names come from installed entries before the known-names
 * table.
 */
#include "core/view/ShapesTabModel.hpp"

#include <algorithm>
#include <set>

#include "core/shape/KnownApplicationNames.hpp"

namespace parlo {

ShapesTabModel::ShapesTabModel(UserDefaults& settings, const ApplicationNames& installed)
    : installed_(installed), store_(settings), resolver_(settings) {
    // Loads the caches and picks a selection before any getter can run.
    refresh();
}

void ShapesTabModel::refresh() {
    shapes_ = store_.allShapes();
    overrides_ = resolver_.allOverrides();
    const bool selectionExists =
        selectedId_ && std::any_of(shapes_.begin(), shapes_.end(),
                                   [this](const OutputShape& s) { return s.id == *selectedId_; });
    if (!selectionExists) {
        // A missing or vanished selection falls back to the first shape; with no shapes there is
        // no selection.
        selectedId_ = shapes_.empty() ? std::nullopt : std::optional(shapes_.front().id);
    }
}

std::optional<OutputShape> ShapesTabModel::selected() const {
    if (!selectedId_) {
        return std::nullopt;
    }
    const auto found = std::find_if(shapes_.begin(), shapes_.end(),
                                    [this](const OutputShape& s) { return s.id == *selectedId_; });
    if (found == shapes_.end()) {
        return std::nullopt;
    }
    return *found;
}

void ShapesTabModel::select(std::string_view id) {
    if (std::any_of(shapes_.begin(), shapes_.end(),
                    [id](const OutputShape& s) { return s.id == id; })) {
        selectedId_ = std::string(id);
    }
}

void ShapesTabModel::saveSelected(std::string_view draftName, std::string_view draftInstruction) {
    const auto shape = selected();
    if (!shape) {
        return;
    }
    std::optional<std::string> name;
    if (!shape->isBuiltIn) {
        // Built-ins pass nullopt, so their name is not written; an empty draft keeps a custom
        // shape's current name.
        name = draftName.empty() ? shape->name : std::string(draftName);
    }
    store_.update(shape->id, std::move(name), std::string(draftInstruction));
    refresh();
}

void ShapesTabModel::resetSelected() {
    if (const auto shape = selected()) {
        store_.resetInstruction(shape->id);
    }
    refresh();
}

void ShapesTabModel::deleteSelected() {
    if (const auto shape = selected(); shape && !shape->isBuiltIn) {
        store_.deleteCustom(shape->id);
    }
    // Cleared before refresh() so that it falls back to the first shape, even when the delete was
    // refused for a built-in.
    selectedId_.reset();
    refresh();
}

void ShapesTabModel::addCustom() {
    const OutputShape added =
        store_.addCustom(std::string(newShapeName), std::string(newShapeInstruction));
    refresh();
    // Selected only after refresh(), since the new id is in shapes_ only once it has been
    // reloaded.
    select(added.id);
}

std::vector<ShapesTabModel::MappingRow> ShapesTabModel::mappingRows() const {
    const auto& defaults = ShapeResolver::allDefaults();
    // A std::set gives the union of both id lists, without duplicates and in byte order.
    std::set<std::string> ids;
    for (const auto& [id, _] : defaults) {
        ids.insert(id);
    }
    for (const auto& [id, _] : overrides_) {
        ids.insert(id);
    }
    std::vector<MappingRow> rows;
    rows.reserve(ids.size());
    for (const std::string& id : ids) {
        // A default with an override gets reset, a default alone gets none, and an override
        // without a default gets remove.
        RowAction action = RowAction::remove;
        if (defaults.contains(id)) {
            action = overrides_.contains(id) ? RowAction::reset : RowAction::none;
        }
        rows.push_back({id, applicationName(id), currentShapeId(id), action});
    }
    return rows;
}

std::string ShapesTabModel::currentShapeId(std::string_view applicationId) const {
    if (const auto chosen = overrides_.find(std::string(applicationId));
        chosen != overrides_.end()) {
        return chosen->second;
    }
    const auto& defaults = ShapeResolver::allDefaults();
    if (const auto known = defaults.find(applicationId); known != defaults.end()) {
        return known->second;
    }
    return std::string(newMappingShapeId);
}

void ShapesTabModel::chooseShape(std::string_view applicationId, std::string_view shapeId) {
    const auto& defaults = ShapeResolver::allDefaults();
    // Choosing the default clears the override, so nothing is stored that equals the built-in
    // entry.
    if (const auto known = defaults.find(applicationId);
        known != defaults.end() && known->second == shapeId) {
        resolver_.removeOverride(applicationId);
    } else {
        resolver_.setOverride(shapeId, applicationId);
    }
    refresh();
}

void ShapesTabModel::removeOverride(std::string_view applicationId) {
    resolver_.removeOverride(applicationId);
    refresh();
}

bool ShapesTabModel::addMapping(std::string_view typedId, std::string_view shapeId) {
    const std::string id = trimmedApplicationId(typedId);
    if (id.empty()) {
        return false;
    }
    resolver_.setOverride(shapeId, id);
    refresh();
    return true;
}

std::string ShapesTabModel::trimmedApplicationId(std::string_view typed) {
    constexpr std::string_view blanks = " \t";
    const auto first = typed.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = typed.find_last_not_of(blanks);
    // For "  kate \t", first is 2 and last is 5, so substr(2, 4) gives "kate".
    return std::string(typed.substr(first, last - first + 1));
}

std::optional<std::string> ShapesTabModel::desktopFileId(const std::filesystem::path& file) {
    if (file.extension() != ".desktop" || file.stem().empty()) {
        return std::nullopt;
    }
    // Entries in subfolders of an applications folder are named with their folder, as the
    // desktop does ("kde4/kate.desktop" is "kde4-kate").
    std::string id = file.stem().string();
    // Walks up the parent folders until it reaches the root or an empty path; without an
    // applications folder, the bare stem is kept.
    for (std::filesystem::path folder = file.parent_path();
         !folder.empty() && folder != folder.root_path(); folder = folder.parent_path()) {
        if (folder.filename() == "applications") {
            // For /usr/share/applications/kde4/kate.desktop, the relative path kde4/kate.desktop
            // loses its extension and becomes kde4-kate.
            id = file.lexically_relative(folder).replace_extension().string();
            std::replace(id.begin(), id.end(), '/', '-');
            break;
        }
    }
    return id;
}

std::optional<std::string> ShapesTabModel::applicationName(std::string_view applicationId) const {
    // The installed name wins; the known-names table is consulted only when nothing is installed
    // under that id.
    if (auto name = installed_.installedName(applicationId)) {
        return name;
    }
    return KnownApplicationNames::name(applicationId);
}

}  // namespace parlo
