#pragma once

class BlockSelectorWindow;
class DocumentTabView;
class MenuBar;
class MapSpritesWindow;
class PaletteWindow;
class Preferences;
class ProjectWindow;
class SpriteWindow;
class TilePickerTool;
class TileWindow;
namespace MapEditor {
class ToolBar;
}

// The windows the main window hands to the document controller and the
// project actions; none is owned.
struct DocumentViews
{
    DocumentTabView* tabView = nullptr;
    ProjectWindow* projectWindow = nullptr;
    PaletteWindow* paletteWindow = nullptr;
    TileWindow* tileWindow = nullptr;
    SpriteWindow* spriteWindow = nullptr;
    TilePickerTool* tilePicker = nullptr;
    BlockSelectorWindow* blockSelector = nullptr;
    MapSpritesWindow* mapSprites = nullptr;
    MapEditor::ToolBar* mapToolBar = nullptr;
    MenuBar* menuBar = nullptr;
    const Preferences* preferences = nullptr;
};
