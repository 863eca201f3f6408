#pragma once

// The kind of editor a document tab holds, stored as an int in the tab
// widget's "document_type" property; the saved open-documents list and the
// activation signals depend on these values.
enum class DocumentType : int {
    MapEditor = 0,
    ScratchEditor = 1,
    ImageEditor = 2,
    SpriteEditor = 3,
    BlockEditor = 4
};

namespace DocumentProperty {
inline constexpr char Type[] = "document_type";
inline constexpr char Id[] = "document_id";
} // namespace DocumentProperty
