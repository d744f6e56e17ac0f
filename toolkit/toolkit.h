// Start-up and shut-down of the window toolkit, and the resources that every skinned window shares:
// fonts, colours and control classes from the theme's "global.xml", texts from the language's
// "gdstrings.ini". UI thread.
//
// global.xml:
//   <Global>
//     <Font id="system_14" name="WenQuanYi Micro Hei" size="14" bold="false"/>   size in pixels
//     <TextColor name="btn_hot_red" value="#FFE03C3C"/>                         #AARRGGBB or #RRGGBB
//     <Class name="btn_wnd_min" width="30" height="30" text="-" normalcolor="white"/>
//   </Global>
// A Class holds layout attributes that a control with class="btn_wnd_min" gets before its own.
// gdstrings.ini: "key=text" lines (sections ignored), for the textid attribute.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/graphics/drawing.h"
#include "platform/graphics/text_layout.h"

namespace zel::ui {

struct StartupOptions {
  std::string resource_path = "resources/";  // folder of the skin inside the archive
  std::string theme = "themes/default";      // under resource_path, holds global.xml and the window folders
  std::string language = "lang/zh_CN";       // under resource_path, holds gdstrings.ini
};

// Reads global.xml (required) and gdstrings.ini (optional) from the open skin archive.
bool Startup(const StartupOptions& options);
// Destroys the toolkit windows of the calling thread that are still open and forgets the resources.
void Shutdown();

// Archive path of a file of the theme ("Updater/Updater.xml" -> "resources/themes/default/Updater/Updater.xml").
std::string ThemePath(const std::wstring& relative);

// The font of that id; the default font (system sans-serif, 12 pixels) when unknown.
FontSpec GetFont(const std::wstring& id);
// A colour name of global.xml, "#AARRGGBB" or "#RRGGBB"; nothing when neither.
std::optional<Color> ParseColor(const std::wstring& value);
// The text of gdstrings.ini for `id`; empty when missing.
std::wstring GetLanguageText(const std::wstring& id);
// A PNG of the skin archive, decoded once and kept until Shutdown; null when missing or not a PNG.
cairo_surface_t* GetSkinImage(const std::string& archive_path);
// Applies the attributes of a global.xml class to `apply(name, value)`; false when unknown.
bool ForEachClassAttribute(const std::wstring& class_name,
                           const std::function<void(const std::wstring&, const std::wstring&)>& apply);

}  // namespace zel::ui
