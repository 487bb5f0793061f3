#ifndef PARLO_CORE_VIEW_SHAPESTABMODEL_HPP
#define PARLO_CORE_VIEW_SHAPESTABMODEL_HPP

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/UserDefaults.hpp"
#include "core/shape/ApplicationNames.hpp"
#include "core/shape/OutputShape.hpp"
#include "core/shape/ShapeResolver.hpp"
#include "core/shape/ShapeStore.hpp"

namespace parlo {

// What the Shapes tab shows and does, without a window: the shapes with the one being edited,
// the application → shape rows, and every change, written at once through ShapeStore and
// ShapeResolver. It keeps a copy of what is stored as of the last refresh(), so the tab shows
// one consistent picture; every action writes, then refreshes.
class ShapesTabModel {
  public:
    // What the slot at the end of a mapping row holds.
    enum class RowAction {
        none,    // an application of the built-in table on its default shape
        reset,   // one of the built-in table with the user's choice: back to the default
        remove,  // one the user added: forget it (the row goes away)
    };

    struct MappingRow {
        std::string applicationId;
        std::optional<std::string> name;  // installed name, else a known one
        std::string shapeId;              // the shape the application gets now
        RowAction action = RowAction::none;

        friend bool operator==(const MappingRow&, const MappingRow&) = default;
    };

    static constexpr std::string_view newShapeName = "New Shape";
    static constexpr std::string_view newShapeInstruction = "Shape: describe the desired format.";
    // The shape first offered for an application the user adds.
    static constexpr std::string_view newMappingShapeId = "generic";

    // Reads the stores at once.
    ShapesTabModel(UserDefaults& settings, const ApplicationNames& installed);

    // Reads the stores again. The selection stays while its shape exists; otherwise the first
    // shape (Prompt) is selected.
    void refresh();

    const std::vector<OutputShape>& shapes() const { return shapes_; }
    std::optional<OutputShape> selected() const;
    // An id that names no shape is ignored.
    void select(std::string_view id);

    // A built-in keeps its name (and an instruction equal to its default stores nothing); a
    // custom shape keeps its name when `draftName` is empty.
    void saveSelected(std::string_view draftName, std::string_view draftInstruction);
    void resetSelected();
    // Applications that used the shape go back to their built-in shape or Generic; Prompt is
    // selected.
    void deleteSelected();
    // Adds "New Shape" and selects it.
    void addCustom();

    // The built-in table's applications and those the user added, by id in plain byte order.
    std::vector<MappingRow> mappingRows() const;
    // The user's choice, else the built-in table's, else Generic.
    std::string currentShapeId(std::string_view applicationId) const;
    // Choosing an application's built-in shape removes the user's choice instead of storing it.
    void chooseShape(std::string_view applicationId, std::string_view shapeId);
    // The row's Reset or trash button.
    void removeOverride(std::string_view applicationId);
    // Adds (or replaces) the user's choice for a typed or picked id, stored as chosen even when
    // it equals the built-in one. False, storing nothing, when the trimmed id is empty.
    bool addMapping(std::string_view typedId, std::string_view shapeId);

    // Spaces and tabs off both ends, line breaks kept.
    static std::string trimmedApplicationId(std::string_view typed);
    // The id an application gets from its desktop entry file: the path below the nearest
    // "applications" folder with '-' for '/', or the file name, without ".desktop". Nullopt for
    // any other kind of file.
    static std::optional<std::string> desktopFileId(const std::filesystem::path& file);

  private:
    std::optional<std::string> applicationName(std::string_view applicationId) const;

    const ApplicationNames& installed_;
    ShapeStore store_;
    ShapeResolver resolver_;
    std::vector<OutputShape> shapes_;
    std::map<std::string, std::string> overrides_;
    std::optional<std::string> selectedId_;
};

}  // namespace parlo

#endif
