/*
 * Shows the roof conversion help in a resizable window holding one static text. Layout sets the
 * window's title and 549 by 320 size, _CreateControls0 adds the label with the text from helpText,
 * and Event_Resized stretches the label with the window. helpText is static, so the text can be
 * had without opening the window.
 */
#include "mapwindow/windowhelproofconvert.h"

namespace wendrake {

std::string WindowHelpRoofConvert::helpText() {
  // The two "\r" characters split the text into its two paragraphs.
  return "Roof files (CC2: \"Roof###\" out of the folder \"Graphics/Maps\"; CC3-CC5: *.rfm files). Remember the roof "
         "graphics differences: I solved the white space problem around the CC3-CC5 roof graphics by pasting in the "
         "terrain graphics from the original background graphic file (*.bgm). If the program will not find this "
         "file, it will ask for it in a seperate dialog. This pasting in will occur always when: converting from "
         "CC3-CC5 to CC2 and when some of the roof graphics must be cut-off during shrinking (so I avoided a "
         "recalculating of the vertices). Best way to avoid the seperate dialog box: keep all incoming CC3-CC5 map "
         "files in one folder."
         "\r\r"
         "Special problem: CC3-RtB roofs are in most cases no rectangles. After converting a CC3-RtB roof file into "
         "CC2 format you will get its images always as rectangles, which might intersect each other. Using the "
         "\"Roof\" button in the \"Convert/Shrink\" section will load the additional graphics needed for this "
         "conversion from the *.bgm file residing in the same folder where the *.rfm file is located. If the roof "
         "images have intersections, you will get strange results with exterior graphics pasted over interior "
         "areas. To avoid this, do the following: prior to converting to CC2 you must create a seperate new *.bgm "
         "file with interior roof graphics pasted over the *.bgm file using the new introduced button in the "
         "\"Join\" section. Give this file the filename extension *.intbgm and rename the original *.bgm into "
         "*.extbgm. Then the converting routine will detetct these files automatically (if they are in the same "
         "folder as the *.rfm file) and will take the correct graphics for interior areas out of the *.intbgm and "
         "for exterior areas out of the *.extbgm file even for intersections.";
}

void WindowHelpRoofConvert::Layout() {
  auto a = ui::WindowAttributes::resizableDocument("Help for Roof-Conversions", 549, 320);
  applyAttributes(a);
}

void WindowHelpRoofConvert::_CreateControls0() {
  // The name "StaticText1" must match the lookup in Event_Resized, or the resize finds no label.
  add<ui::StaticText>("StaticText1", 0, ui::Rect{4, 6, 538, 303}, helpText(), true);
}

void WindowHelpRoofConvert::Event_Resized() {
  auto* label = control<ui::StaticText>("StaticText1");
  // The left and top insets are used again as the right and bottom margins: with left 4 and a
  // content width of 549 the label becomes 541 wide.
  label->setWidth(contentWidth() - 2 * label->bounds().left);
  label->setHeight(contentHeight() - 2 * label->bounds().top);
}

}  // namespace wendrake
