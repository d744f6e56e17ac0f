/*
 * Loads the theme's shared resources into one process-wide Resources and answers lookups from it.
 * Startup resets it, reads global.xml and then gdstrings.ini through ReadSkinFile, so the skin
 * archive must already be open. The lookups only read the maps; GetSkinImage fills images lazily.
 * Shutdown destroys the thread's windows before clearing everything, because GetSkinImage hands
 * out raw pointers owned by the images map.
 */
#include "toolkit/toolkit.h"

#include <SimpleIni.h>

#include <map>
#include <pugixml.hpp>

#include "platform/text/wide_text.h"
#include "toolkit/skin_archive.h"
#include "toolkit/window_base.h"

namespace zel::ui {

namespace {

const FontSpec kDefaultFont{L"", 12, false};

struct Resources {
  std::string theme_root;  // "resources/themes/default/"
  std::map<std::wstring, FontSpec> fonts;
  std::map<std::wstring, Color> colors;
  std::map<std::wstring, std::vector<std::pair<std::wstring, std::wstring>>> classes;
  std::map<std::wstring, std::wstring> texts;
  // Keyed by archive path. A null surface records a file that was missing or failed to decode, so
  // it is not read again.
  std::map<std::string, SurfacePtr> images;
};

// The UI thread's toolkit state.
Resources& TheResources() {
  static Resources resources;
  return resources;
}

std::wstring Attribute(const pugi::xml_node& node, const char* name) {
  return Utf8ToWide(node.attribute(name).as_string());
}

bool ParseHexColor(const std::wstring& value, Color& color) {
  // Seven characters are #RRGGBB and nine are #AARRGGBB. Any other length, or a missing '#', is
  // not a hex colour.
  if (value.size() != 7 && value.size() != 9) return false;
  if (value[0] != L'#') return false;
  uint32_t argb = 0;
  for (size_t i = 1; i < value.size(); ++i) {
    wchar_t c = value[i];
    int digit = c >= L'0' && c <= L'9'   ? c - L'0'
                : c >= L'a' && c <= L'f' ? c - L'a' + 10
                : c >= L'A' && c <= L'F' ? c - L'A' + 10
                                         : -1;
    if (digit < 0) return false;
    // Each hex digit shifts in four bits: eight digits fill all 32 bits, and six leave the alpha
    // byte zero.
    argb = argb << 4 | static_cast<uint32_t>(digit);
  }
  // #RRGGBB is made opaque: "#E03C3C" gives 0x00E03C3C, then 0xFFE03C3C.
  if (value.size() == 7) argb |= 0xFF000000;
  color = Color::FromArgb(argb);
  return true;
}

bool LoadGlobal(Resources& resources) {
  std::string bytes;
  if (!ReadSkinFile(resources.theme_root + "global.xml", bytes)) return false;
  pugi::xml_document document;
  if (!document.load_buffer(bytes.data(), bytes.size())) return false;
  pugi::xml_node global = document.child("Global");
  if (!global) return false;
  // Unknown tags are skipped. A repeated Font id or TextColor name keeps the last one, while a
  // repeated Class name appends its attributes to the earlier list.
  for (pugi::xml_node node : global.children()) {
    std::string tag = node.name();
    if (tag == "Font") {
      resources.fonts[Attribute(node, "id")] =
          FontSpec{Attribute(node, "name"), node.attribute("size").as_double(12), node.attribute("bold").as_bool()};
    } else if (tag == "TextColor") {
      Color color;
      if (ParseHexColor(Attribute(node, "value"), color)) resources.colors[Attribute(node, "name")] = color;
    } else if (tag == "Class") {
      auto& attributes = resources.classes[Attribute(node, "name")];
      for (pugi::xml_attribute attribute : node.attributes()) {
        if (std::string(attribute.name()) == "name") continue;
        attributes.emplace_back(Utf8ToWide(attribute.name()), Utf8ToWide(attribute.value()));
      }
    }
  }
  return true;
}

void LoadLanguage(Resources& resources, const std::string& path) {
  std::string bytes;
  if (!ReadSkinFile(path, bytes)) return;
  CSimpleIniA ini;
  // LoadData returns a negative error code on failure; the texts then stay empty, as when the file
  // is missing.
  if (ini.LoadData(bytes) < 0) return;
  CSimpleIniA::TNamesDepend sections;
  ini.GetAllSections(sections);
  for (const auto& section : sections) {
    CSimpleIniA::TNamesDepend keys;
    ini.GetAllKeys(section.pItem, keys);
    for (const auto& key : keys) {
      // Sections only group keys: a key present in several sections keeps the value of the last
      // one visited.
      resources.texts[Utf8ToWide(key.pItem)] = Utf8ToWide(ini.GetValue(section.pItem, key.pItem, ""));
    }
  }
}

std::string Folder(std::string path) {
  // An empty path stays empty, so it adds nothing when joined; "themes/default" becomes
  // "themes/default/".
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

}  // namespace

bool Startup(const StartupOptions& options) {
  Resources& resources = TheResources();
  // Cleared first so that a second Startup starts from nothing. It is cleared again on failure so
  // that no half-read theme is left behind.
  resources = Resources{};
  std::string root = Folder(options.resource_path);
  resources.theme_root = root + Folder(options.theme);
  if (!LoadGlobal(resources)) {
    resources = Resources{};
    return false;
  }
  LoadLanguage(resources, root + Folder(options.language) + "gdstrings.ini");
  return true;
}

void Shutdown() {
  DestroyToolkitWindows();
  TheResources() = Resources{};
}

std::string ThemePath(const std::wstring& relative) { return TheResources().theme_root + WideToUtf8(relative); }

FontSpec GetFont(const std::wstring& id) {
  const auto& fonts = TheResources().fonts;
  auto found = fonts.find(id);
  return found == fonts.end() ? kDefaultFont : found->second;
}

std::optional<Color> ParseColor(const std::wstring& value) {
  Color color;
  // Hex wins: a value that parses as a colour is never looked up as a name.
  if (ParseHexColor(value, color)) return color;
  const auto& colors = TheResources().colors;
  auto found = colors.find(value);
  if (found == colors.end()) return std::nullopt;
  return found->second;
}

std::wstring GetLanguageText(const std::wstring& id) {
  const auto& texts = TheResources().texts;
  auto found = texts.find(id);
  return found == texts.end() ? std::wstring() : found->second;
}

cairo_surface_t* GetSkinImage(const std::string& archive_path) {
  auto& images = TheResources().images;
  auto found = images.find(archive_path);
  if (found != images.end()) return found->second.get();
  std::string bytes;
  SurfacePtr image = ReadSkinFile(archive_path, bytes) ? LoadPngFromMemory(bytes) : nullptr;
  // The result is stored even when null, so later calls for the same path return null without
  // reading the archive again.
  return images.emplace(archive_path, std::move(image)).first->second.get();
}

bool ForEachClassAttribute(const std::wstring& class_name,
                           const std::function<void(const std::wstring&, const std::wstring&)>& apply) {
  const auto& classes = TheResources().classes;
  auto found = classes.find(class_name);
  if (found == classes.end()) return false;
  for (const auto& [name, value] : found->second) apply(name, value);
  return true;
}

}  // namespace zel::ui
