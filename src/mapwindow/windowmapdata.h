// The map tool window: the six pages from which every map conversion, crop, expansion,
// transposition and join starts, and the state its engines share.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "common/textops.h"
#include "mapdata/mapdatafile.h"
#include "mapdata/mapfilecheck.h"
#include "mapdata/mapwindowstate.h"
#include "platform/ui/window.h"

namespace wendrake {

class WindowMapData : public ui::Window {
 public:
  static constexpr const char* kClassName = "WindowMapData";
  static WindowMapData* instance() { return shared<WindowMapData>(); }
  WindowMapData() : Window(kClassName) {}

  // The twelve properties the window shares with its engines.
  MapWindowState& state() { return state_; }

  // Header indicator and text operations, as the engines and the plain map generator use them.
  int32_t DetermineHeaderIndicator(const std::string& line) const { return wendrake::DetermineHeaderIndicator(line); }
  std::string GetMapDataHeaderIndicator(int32_t code) const { return wendrake::GetMapDataHeaderIndicator(code); }
  std::string Wort(const std::string& line, int32_t n) const { return wendrake::Wort(line, n); }
  std::string RestOfLine(const std::string& line, const std::string& sep) const {
    return wendrake::RestOfLine(line, sep);
  }
  std::string Spalte(const std::string& line, int32_t n) const { return wendrake::Spalte(line, n); }

  // Convert/Shrink page: the map data file check and the kept rectangle.
  void PushButton1_Action();
  void PopupMenuLeft_Change();
  void PopupMenuRight_Change();
  void PopupMenuTop_Change();
  void PopupMenuBottom_Change();
  void PopupMenuDeployX_Change();
  void PopupMenuDeployY_Change();

  // Expand page: its check and the new size.
  void PushButtonExpSelect_Action();
  void ComboBoxExpTop_TextChanged() { CheckExpandingValues(); }
  void ComboBoxExpBot_TextChanged() { CheckExpandingValues(); }
  void ComboBoxExpLeft_TextChanged() { CheckExpandingValues(); }
  void ComboBoxExpRight_TextChanged() { CheckExpandingValues(); }
  void CheckExpandingValues();
  void PushButtonExpLorn_Action();

  // Rotate page: its check of the map data file.
  void PushButtonRotateData_Action();

  // Convert/Shrink and Single Actions: each handler gathers its arguments and calls one engine.
  void PushButton4_Action();
  void PushButton5_Action();
  void PushButton8_Action();
  void PushButton9_Action();
  void PopupMenuOutputFormat_Change();
  void PushButton20_Action();
  void PushButton22_Action();
  void PushButton23_Action();
  void PushButton24_Action();
  void PushButton25_Action();
  void PushButtonHelpRoof_Action();

  // Roof and bridge files: the crop and conversion buttons and their engine.
  void PushButton6_Action();
  void PushButton7_Action();
  void PushButton21_Action();
  void RoofConvertShrink(const std::string& kind, int32_t inFormat, int32_t outFormat, int32_t left, int32_t right,
                         int32_t top, int32_t bottom);

  // Roof and bridge files on the Expand, Rotate, Join and Single Actions pages: expansion,
  // transposition, joining, painting into a background map and the empty roof file, and their
  // engines. JoinOffsetPixels is the Join page's offset in pixels, for the picture and roof joins.
  void PushButtonExpRFM_Action();
  void PushButtonExpBridg_Action();
  void PushButtonRotateRoof_Action();
  void PushButtonRotateBridg_Action();
  void PushButtonJoinRFM_Action();
  void PushButtonJoinRFMplain_Action();
  void PushButtonPasteExt_Action();
  void PushButtonPasteInt_Action();
  void PushButtonGnerateEmptyRoof_Action();
  std::array<int32_t, 2> JoinOffsetPixels() const;
  void RoofExpand(const std::string& kind, int32_t inFormat, int32_t outFormat, int32_t left, int32_t right,
                  int32_t top, int32_t bottom);
  void RoofRotateAndFlip(const std::string& kind);
  void RoofJoin(const std::string& kind, int32_t left, int32_t top);
  void JoinBGMapWithRoofGraphics(bool interior);
  void GenerateEmptyRoofFile(int32_t format);

  // Line-of-sight and background map images: "Shrink LOS...", "Expand BGM...", "BGMap-/BGM-file
  // Rotate and Flip" and "Join two BGMap-/BGM-files", and the engines they call.
  void PushButton13_Action();
  void PushButtonExpBGM_Action();
  void PushButtonRotateBGM_Action();
  void PushButtonJoinBGM_Action();
  void LOSShrink(int32_t widthPx, int32_t heightPx, int32_t left, int32_t right, int32_t top, int32_t bottom);
  void BGMapExpand(int32_t inKind, int32_t outFormat, int32_t left, int32_t right, int32_t top, int32_t bottom);
  void BGMapRotateAndFlip();
  void BGMapJoin(int32_t left, int32_t top);

  // The element translation table.
  void PopupMenuTranslation_Open();
  void PopupMenuTranslation_Change();
  void PushButtonOpen_Action();
  void PushButtonSave_Action();

  // The engines, run for this window.
  void DataConvertShrink(int32_t inFormat, int32_t outFormat, int32_t left, int32_t right, int32_t top,
                         int32_t bottom);
  bool ReadTranslationTable(const FileItem* f);
  void BGMapConvertShrink(int32_t inKind, int32_t outFormat, int32_t left, int32_t right, int32_t top,
                          int32_t bottom);
  void MMMapOVMapGenerateFromBGMap(const std::string& kind, int32_t inKind, int32_t outFormat, int32_t left,
                                   int32_t right, int32_t top, int32_t bottom, int32_t target);
  void SaveTranslationTable();

  // Scenario and battle conversion: the five scenario buttons of the Convert/Shrink page, the
  // battle button of the Single Actions page, and their engines.
  void PushButtonShrinkScenario_Action();
  void PushButtonScenarioConvert3to2_Action();
  void PushButtonScenarioConvert4to2_Action();
  void PushButtonShrinkBTD_Action();
  void PushButtonScenarioConvert2to6_Action();
  void PushButton26_Action();
  void ScenarioConvertShrink(int32_t inFormat, int32_t outFormat, int32_t left, int32_t right, int32_t top,
                             int32_t bottom);
  void BattleConvertCC2();

 private:
  // Stores the kept rectangle and converts with the output format of the chosen output row; a row
  // whose format is 0 makes no call.
  void ScenarioButton(int32_t inFormat, const std::array<int32_t, 4>& outFormatByRow);

 public:

  // Expand, Rotate and Join pages: the map data file's expansion, transposition and join, and the
  // Single Actions page's way to the plain map generator.
  struct Margins {
    int32_t left, right, top, bottom;
  };
  // The Expand page's margins in elevation tiles: each box's leading number made whole and kept to
  // the rows the boxes offer, 0 to kMaxExpandMargin. The new size, its multiple-of-3 check and every
  // expand button use these same values.
  static constexpr int32_t kMaxExpandMargin = 255;
  Margins ExpandMargins() const;
  // Stores them in the edge properties x1, x2, y1, y2, as every expand button does first.
  void StoreExpandMargins();
  void PushButtonExpand_Action();
  void PushButtonJoinTXT_Action();
  void PushButtonGeneratePlain_Action();
  void DataExpand(int32_t unused, int32_t format, int32_t left, int32_t right, int32_t top, int32_t bottom,
                  const std::string& element, int32_t height);
  std::string GenerateLine(const std::string& element, int32_t height, const std::string& sep, int32_t format) const;
  void DataRotateAndFlip();
  void DataJoin(int32_t left, int32_t top);

 protected:
  void Layout() override;
  void CreateControls() override;
  void Event_Open() override;

 private:
  // The controls of the pages, in three parts: Convert/Shrink; Conversion Table and Single Actions;
  // Expand, Rotate and Join.
  void _CreateControls0();
  void _CreateControls1();
  void _CreateControls2();

  struct CheckLabels {
    const char* title;
    const char* prompt;
    const char* fileLabel;
    const char* statusLabel;
    bool blackFileLabel;
  };
  // The map data file check shared by three pages; returns the check when a file was chosen.
  std::optional<MapFileCheck> RunMapDataFileCheck(const CheckLabels& labels);
  void FillKeptRectangleLists();
  // The output format code of the chosen output row: -1, 2, 3, 3; nothing without a row.
  std::optional<int32_t> OutputFormatCode() const;
  // Stores the kept rectangle's edges in x1..y2.
  void StoreKeptRectangle();
  // The kept rectangle as inclusive pixel bounds: left, right, top, bottom.
  std::array<int32_t, 4> KeptPixels() const;
  // Loads a translation table chosen by the user. Whatever came of it (a table loaded or refused, the
  // dialog cancelled, an empty file), the drop-down then shows what is in use: the table, or "<none>".
  void LoadTranslationTable();
  void EdgeChanged(const char* nearList, const char* farList, const char* deployList, bool nearMoved);
  void DeployChanged(const char* deployList, const char* nearList, const char* farList);

  ui::StaticText* text(const char* name) const { return control<ui::StaticText>(name); }
  ui::PopupMenu* popup(const char* name) const { return control<ui::PopupMenu>(name); }
  ui::ComboBox* combo(const char* name) const { return control<ui::ComboBox>(name); }
  ui::PushButton* button(const char* name) const { return control<ui::PushButton>(name); }

  MapWindowState state_;
};

}  // namespace wendrake
